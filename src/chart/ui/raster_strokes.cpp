#include "chart/ui/raster_strokes.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <memory>
#include <vector>

namespace {

// x * a / 255 for each of the four 8-bit channels (a in 0..255), rounded.
inline uint32_t ByteMul(uint32_t x, uint32_t a) {
  uint32_t t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}

inline void BlendOver(uint32_t& dst, uint32_t src) {
  const uint32_t a = src >> 24;
  dst = a == 255 ? src : src + ByteMul(dst, 255 - a);
}

#if defined(__SSE2__)
// x * k / 255 in each 16-bit lane, rounded as ByteMul rounds.
inline __m128i MulLanes(__m128i x, __m128i k) {
  __m128i t = _mm_mullo_epi16(x, k);
  t = _mm_add_epi16(t, _mm_add_epi16(_mm_srli_epi16(t, 8), _mm_set1_epi16(0x80)));
  return _mm_srli_epi16(t, 8);
}

// BlendOver on four pixels, with 255 - alpha of each source pixel given in all four of its
// bytes: the same rounding, each channel in a 16-bit lane.
inline void BlendOver4(uint32_t* dst, const uint32_t* src, const uint32_t* inverse) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inverse));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i lo = MulLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
  const __m128i hi = MulLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_add_epi8(s, _mm_packus_epi16(lo, hi)));
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define SAIL_RASTER_AVX2 1
// The padded rows of a picture blended eight pixels at a time, on processors that have AVX2 (the
// same sums as BlendOver4, twice as wide).
__attribute__((target("avx2"))) void StampRowsAvx2(uint32_t* dst, size_t stride,
                                                   const TRasterPicture& aPicture) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(0x80);
  auto mul = [&](__m256i x, __m256i k) __attribute__((target("avx2"))) {
    __m256i t = _mm256_mullo_epi16(x, k);
    t = _mm256_add_epi16(t, _mm256_add_epi16(_mm256_srli_epi16(t, 8), half));
    return _mm256_srli_epi16(t, 8);
  };
  const uint32_t* src = aPicture.rows.data();
  const uint32_t* inv = aPicture.rowsInverse.data();
  const int w = aPicture.rowWidth;
  for (int row = 0; row < aPicture.inkHeight; ++row, dst += stride, src += w, inv += w)
    for (int i = 0; i < w; i += 8) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inv + i));
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      // The unpacks work within each 128-bit half, the same way for the pixel and its factor.
      const __m256i lo = mul(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(a, zero));
      const __m256i hi = mul(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(a, zero));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                          _mm256_add_epi8(s, _mm256_packus_epi16(lo, hi)));
    }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

TRasterTarget RasterTargetOf(QImage& aImage, const QRect& aClip, const std::vector<QRect>& aParts) {
  TRasterTarget t;
  if (aImage.format() != QImage::Format_ARGB32_Premultiplied || aImage.isNull()) return t;
  t.clip = aClip & aImage.rect();
  if (!aParts.empty()) {
    QRect bounds;
    for (const QRect& r : aParts)
      if (const QRect in = r & t.clip; !in.isEmpty()) {
        t.parts.push_back(in);
        bounds |= in;
      }
    t.clip = bounds;
    if (t.parts.size() == 1) t.parts.clear();
  }
  if (t.clip.isEmpty()) return t;
  t.bits = reinterpret_cast<uint32_t*>(aImage.bits());
  t.stride = int(aImage.bytesPerLine() / 4);
  return t;
}

namespace {

// A stroke's colour at each coverage 0..255 (ByteMul of it), made once per colour.
struct TShades {
  uint32_t color = 0;
  uint32_t at[256] = {};
  explicit TShades(uint32_t aColor) : color(aColor) {
    for (uint32_t c = 0; c < 256; ++c) at[c] = ByteMul(aColor, c);
  }
};

// The colour at coverage k (0 or less: nothing, 1 or more: all of it) blended over dst.
inline void BlendCover(uint32_t& dst, const TShades& shades, float k) {
  if (!(k > 0)) return;
  BlendOver(dst, k >= 1 ? shades.color : shades.at[int(k * 255.0f + 0.5f)]);
}

// Blends coverage straight into the target, inside its clip.
struct TCoverageWriter {
  const TRasterTarget& target;
  const TShades& shades;
  bool check = true;  // false while the pixels are known to be inside the target
  void Put(int x, int y, float k) {
    if (!(k > 0) || (check && !target.Contains(x, y))) return;
    BlendCover(target.bits[size_t(y) * size_t(target.stride) + size_t(x)], shades, k);
  }
};

// floor and ceil to int, inline (the library's are calls on plain x86-64); the callers keep the
// values well inside the int range.
inline int FloorInt(float v) {
  const int i = int(v);
  return i - int(v < float(i));
}
inline int CeilInt(float v) {
  const int i = int(v);
  return i + int(v > float(i));
}

// The length of [lo, hi] inside [a, a + 1].
inline float Overlap(float a, float lo, float hi) {
  return std::max(0.0f, std::min(a + 1, hi) - std::max(a, lo));
}

// One segment as a band across the pixel columns (u the major axis): each column whose centre
// lies in [au, bu) gets the band's exact cover of its pixels, the band being aWidth thick
// across the segment and so aWidth * secant thick along the column. Consecutive segments share
// no column, so a pixel is painted once. extA and extB lengthen the band past its ends (the
// square caps at the polyline's ends).
template <bool bXMajor>
void Band(TCoverageWriter& w, float au, float av, float bu, float bv, float hw, float extA,
          float extB, int uMin, int uMax) {
  const float slope = bu != au ? (bv - av) / (bu - au) : 0;
  const float h = hw * std::sqrt(1 + slope * slope);
  float lo = au, hi = bu;
  if (au <= bu) {
    lo -= extA;
    hi += extB;
  } else {
    std::swap(lo, hi);
    lo -= extB;
    hi += extA;
  }
  // Columns u with lo <= u + 0.5 < hi.
  const int u0 = std::max(uMin, CeilInt(lo - 0.5f));
  const int u1 = std::min(uMax, CeilInt(hi - 0.5f) - 1);
  if (u0 > u1) return;
  const TShades& shades = w.shades;
  const uint32_t color = shades.color;
  // Steps between neighbouring pixels of a column and between columns.
  const size_t stride = size_t(w.target.stride);
  const ptrdiff_t alongV = bXMajor ? ptrdiff_t(stride) : 1;
  for (int u = u0; u <= u1; ++u) {
    const float vc = av + (float(u) + 0.5f - au) * slope;
    const float top = vc - h, bottom = vc + h;
    const int v0 = FloorInt(top), v1 = FloorInt(bottom);
    if (w.check) {
      for (int v = v0; v <= v1; ++v) {
        const float k = Overlap(float(v), top, bottom);
        if (bXMajor)
          w.Put(u, v, k);
        else
          w.Put(v, u, k);
      }
      continue;
    }
    // Inside the target: the first and last pixels are partly covered, those between fully
    // (the same sums Overlap makes for them, so the same shades).
    uint32_t* p = bXMajor ? w.target.bits + size_t(v0) * stride + size_t(u)
                          : w.target.bits + size_t(u) * stride + size_t(v0);
    if (v0 == v1) {
      BlendCover(*p, shades, bottom - top);
      continue;
    }
    BlendCover(*p, shades, (float(v0) + 1) - top);
    p += alongV;
    for (int v = v0 + 1; v < v1; ++v, p += alongV) BlendOver(*p, color);
    BlendCover(*p, shades, bottom - float(v1));
  }
}

// A round dot of radius hw at a sharp turn, where the bands of the two segments leave a notch.
void Disc(TCoverageWriter& w, float cx, float cy, float hw) {
  const float outer = hw + 0.5f;
  w.check = true;
  for (int y = FloorInt(cy - outer); y <= FloorInt(cy + outer); ++y)
    for (int x = FloorInt(cx - outer); x <= FloorInt(cx + outer); ++x) {
      const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
      const float k = outer - std::sqrt(dx * dx + dy * dy);
      // Inside the bands already: only the notch's rim is added.
      if (k < 1) w.Put(x, y, k);
    }
}

// Drops the points that lie within kFlat of the straight line between the points kept around
// them (a smooth track's points two pixels apart come to a point every ten or twenty pixels):
// the pixels stay the same within a shade, the segments to cover are far fewer.
constexpr float kFlat = 0.2f;
constexpr int kMaxSkipped = 24;

void FlattenPolyline(const QPointF* aPoints, int aCount, std::vector<QPointF>& aOut) {
  aOut.clear();
  if (aCount <= 2) {
    aOut.assign(aPoints, aPoints + aCount);
    return;
  }
  aOut.push_back(aPoints[0]);
  int anchor = 0;
  for (int i = 2; i < aCount; ++i) {
    // Could the points between the anchor and i go?
    const QPointF& a = aPoints[anchor];
    const QPointF e = aPoints[i] - a;
    const double len2 = e.x() * e.x() + e.y() * e.y();
    bool flat = i - anchor - 1 <= kMaxSkipped && len2 > 0;
    for (int j = anchor + 1; flat && j < i; ++j) {
      const QPointF d = aPoints[j] - a;
      const double cross = d.x() * e.y() - d.y() * e.x();
      const double along = d.x() * e.x() + d.y() * e.y();
      flat = cross * cross <= double(kFlat * kFlat) * len2 && along >= 0 && along <= len2;
    }
    if (!flat) {
      anchor = i - 1;
      aOut.push_back(aPoints[anchor]);
    }
  }
  aOut.push_back(aPoints[aCount - 1]);
}

}  // namespace

void RasterPolyline(const TRasterTarget& aTarget, const QPointF* aPoints, int aCount,
                    float aWidth, uint32_t aColor) {
  if (!aTarget.bits || aCount < 1 || !(aWidth > 0)) return;
  const QRect& clip = aTarget.clip;
  // The last colour's shades are kept: a track's runs are drawn one after another.
  static thread_local std::unique_ptr<TShades> shades;
  if (!shades || shades->color != aColor) shades = std::make_unique<TShades>(aColor);
  TCoverageWriter w{aTarget, *shades};
  const float hw = aWidth / 2;
  const float margin = hw + 2;
  float lastEx = 0, lastEy = 0;  // the previous segment's direction (unit), 0 for none
  if (aCount == 1) {
    Disc(w, float(aPoints[0].x()), float(aPoints[0].y()), hw);
    return;
  }
  static thread_local std::vector<QPointF> flat;
  FlattenPolyline(aPoints, aCount, flat);
  aPoints = flat.data();
  aCount = int(flat.size());
  for (int s = 0; s + 1 < aCount; ++s) {
    const QPointF& a = aPoints[s];
    const QPointF& b = aPoints[s + 1];
    const float ax = float(a.x()), ay = float(a.y()), bx = float(b.x()), by = float(b.y());
    // Off the clip altogether, or not a number: nothing to cover.
    if (!(std::max(ax, bx) >= float(clip.left()) - margin &&
          std::min(ax, bx) <= float(clip.right()) + margin &&
          std::max(ay, by) >= float(clip.top()) - margin &&
          std::min(ay, by) <= float(clip.bottom()) + margin)) {
      lastEx = lastEy = 0;
      continue;
    }
    const float ex = bx - ax, ey = by - ay;
    const float len = std::sqrt(ex * ex + ey * ey);
    if (len == 0) continue;
    const float ux = ex / len, uy = ey / len;
    const bool xMajor = std::fabs(ex) >= std::fabs(ey);
    // A turn of more than about 40 degrees, or from across the columns to along them, gets a
    // round join.
    const bool prev = lastEx != 0 || lastEy != 0;
    if (prev && (ux * lastEx + uy * lastEy < 0.75f ||
                 xMajor != (std::fabs(lastEx) >= std::fabs(lastEy))))
      Disc(w, ax, ay, hw);
    lastEx = ux;
    lastEy = uy;
    const QRect box(QPoint(FloorInt(std::min(ax, bx) - margin), FloorInt(std::min(ay, by) - margin)),
                    QPoint(CeilInt(std::max(ax, bx) + margin), CeilInt(std::max(ay, by) + margin)));
    const int cover = aTarget.Cover(box);
    if (cover == 0) continue;
    w.check = cover == 2;
    // The caps reach hw past the ends, measured along the major axis.
    const float capA = s == 0 ? hw : 0, capB = s + 2 == aCount ? hw : 0;
    const float major = xMajor ? std::fabs(ux) : std::fabs(uy);
    if (xMajor)
      Band<true>(w, ax, ay, bx, by, hw, capA * major, capB * major, clip.left(), clip.right());
    else
      Band<false>(w, ay, ax, by, bx, hw, capA * major, capB * major, clip.top(), clip.bottom());
  }
}

TRasterPicture MakeRasterPicture(const QImage& aImage) {
  TRasterPicture p;
  const QImage img = aImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  p.width = img.width();
  p.height = img.height();
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (row[x]) p.pixels.push_back({int16_t(x), int16_t(y), row[x]});
  }
  if (p.pixels.empty()) return p;
  int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (const auto& px : p.pixels) {
    x0 = std::min(x0, int(px.dx));
    x1 = std::max(x1, int(px.dx));
    y0 = std::min(y0, int(px.dy));
    y1 = std::max(y1, int(px.dy));
  }
  p.inkX = x0;
  p.inkY = y0;
  p.inkHeight = y1 - y0 + 1;
  p.rowWidth = (x1 - x0 + 1 + 7) / 8 * 8;
  p.rows.assign(size_t(p.rowWidth) * size_t(p.inkHeight), 0u);
  for (const auto& px : p.pixels)
    p.rows[size_t(px.dy - y0) * size_t(p.rowWidth) + size_t(px.dx - x0)] = px.value;
  p.rowsInverse.resize(p.rows.size());
  for (size_t i = 0; i < p.rows.size(); ++i) p.rowsInverse[i] = 0x01010101u * (255 - (p.rows[i] >> 24));
  p.blockInked.assign(p.rows.size() / 4, 0);
  for (size_t i = 0; i < p.rows.size(); ++i)
    if (p.rows[i]) p.blockInked[i / 4] = 1;
  return p;
}

namespace {
TRasterBlendWidth gBlendWidth = TRasterBlendWidth::kWidest;
}

void SetRasterBlendWidth(TRasterBlendWidth aWidth) { gBlendWidth = aWidth; }

void RasterStamp(const TRasterTarget& aTarget, const TRasterPicture& aPicture, int x, int y) {
  if (!aTarget.bits) return;
  const size_t stride = size_t(aTarget.stride);
  if (aPicture.rowWidth > 0 && gBlendWidth != TRasterBlendWidth::kOne &&
      aTarget.Cover(QRect(x + aPicture.inkX, y + aPicture.inkY, aPicture.rowWidth,
                          aPicture.inkHeight)) == 1) {
    uint32_t* dst = aTarget.bits + size_t(y + aPicture.inkY) * stride + size_t(x + aPicture.inkX);
#if defined(SAIL_RASTER_AVX2)
    if (gBlendWidth == TRasterBlendWidth::kWidest && HasAvx2())
      return StampRowsAvx2(dst, stride, aPicture);
#endif
#if defined(__SSE2__)
    // Four pixels at a time, the transparent ones too (they leave the pixel as it is).
    const uint32_t* src = aPicture.rows.data();
    const uint32_t* inv = aPicture.rowsInverse.data();
    const uint8_t* inked = aPicture.blockInked.data();
    for (int row = 0; row < aPicture.inkHeight; ++row, dst += stride)
      for (int i = 0; i < aPicture.rowWidth; i += 4, ++inked, src += 4, inv += 4)
        if (*inked) BlendOver4(dst + i, src, inv);
    return;
#endif
  }
  const QRect r(x, y, aPicture.width, aPicture.height);
  const int cover = aTarget.Cover(r);
  if (cover == 0) return;
  if (cover == 1) {
    uint32_t* base = aTarget.bits + size_t(y) * stride + size_t(x);
    for (const auto& px : aPicture.pixels) BlendOver(base[size_t(px.dy) * stride + size_t(px.dx)], px.value);
    return;
  }
  if (aTarget.parts.empty() && aPicture.rowWidth > 0) {
    // Across the clip's edge: each row's span clipped once.
    const QRect& c = aTarget.clip;
    const int bx = x + aPicture.inkX, by = y + aPicture.inkY;
    const int x0 = std::max(bx, c.left()), x1 = std::min(bx + aPicture.rowWidth - 1, c.right());
    const int y0 = std::max(by, c.top()), y1 = std::min(by + aPicture.inkHeight - 1, c.bottom());
    for (int Y = y0; Y <= y1; ++Y) {
      uint32_t* dst = aTarget.bits + size_t(Y) * stride;
      const uint32_t* src = aPicture.rows.data() + size_t(Y - by) * size_t(aPicture.rowWidth) - bx;
      for (int X = x0; X <= x1; ++X)
        if (src[X]) BlendOver(dst[X], src[X]);
    }
    return;
  }
  for (const auto& px : aPicture.pixels) {
    const int X = x + px.dx, Y = y + px.dy;
    if (aTarget.Contains(X, Y)) BlendOver(aTarget.bits[size_t(Y) * stride + size_t(X)], px.value);
  }
}
