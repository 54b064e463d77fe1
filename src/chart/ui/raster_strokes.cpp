#include "chart/ui/raster_strokes.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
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
// BlendOver on four pixels: the same rounding, each channel in a 16-bit lane.
inline void BlendOver4(uint32_t* dst, const uint32_t* src) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  // 255 - alpha of each source pixel, in all four lanes of its pixel.
  __m128i a = _mm_srli_epi32(s, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
  a = _mm_andnot_si128(a, _mm_set1_epi32(-1));  // 255 - a per byte
  auto mul = [&](__m128i x, __m128i k) {
    __m128i t = _mm_mullo_epi16(x, k);
    t = _mm_add_epi16(t, _mm_add_epi16(_mm_srli_epi16(t, 8), _mm_set1_epi16(0x80)));
    return _mm_srli_epi16(t, 8);
  };
  const __m128i lo = mul(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero));
  const __m128i hi = mul(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero));
  const __m128i r = _mm_add_epi8(s, _mm_packus_epi16(lo, hi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), r);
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

// The colour at coverage k (0 or less: nothing, 1 or more: all of it) blended over dst.
inline void BlendCover(uint32_t& dst, uint32_t color, float k) {
  if (!(k > 0)) return;
  BlendOver(dst, k >= 1 ? color : ByteMul(color, uint32_t(int(k * 255.0f + 0.5f))));
}

// Blends coverage straight into the target, inside its clip.
struct TCoverageWriter {
  const TRasterTarget& target;
  uint32_t color;
  bool check = true;  // false while the pixels are known to be inside the target
  void Put(int x, int y, float k) {
    if (!(k > 0) || (check && !target.Contains(x, y))) return;
    BlendCover(target.bits[size_t(y) * size_t(target.stride) + size_t(x)], color, k);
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
  const uint32_t color = w.color;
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
      BlendCover(*p, color, bottom - top);
      continue;
    }
    BlendCover(*p, color, (float(v0) + 1) - top);
    p += alongV;
    for (int v = v0 + 1; v < v1; ++v, p += alongV) BlendOver(*p, color);
    BlendCover(*p, color, bottom - float(v1));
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
  TCoverageWriter w{aTarget, aColor};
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
  p.rowWidth = (p.width + 3) / 4 * 4;
  p.rows.assign(size_t(p.rowWidth) * size_t(p.height), 0u);
  for (const auto& px : p.pixels) p.rows[size_t(px.dy) * size_t(p.rowWidth) + size_t(px.dx)] = px.value;
  p.blockInked.assign(p.rows.size() / 4, 0);
  for (size_t i = 0; i < p.rows.size(); ++i)
    if (p.rows[i]) p.blockInked[i / 4] = 1;
  return p;
}

void RasterStamp(const TRasterTarget& aTarget, const TRasterPicture& aPicture, int x, int y) {
  if (!aTarget.bits) return;
  const size_t stride = size_t(aTarget.stride);
#if defined(__SSE2__)
  // Four pixels at a time, the transparent ones too (they leave the pixel as it is).
  if (aPicture.rowWidth > 0 &&
      aTarget.Cover(QRect(x, y, aPicture.rowWidth, aPicture.height)) == 1) {
    uint32_t* dst = aTarget.bits + size_t(y) * stride + size_t(x);
    const uint32_t* src = aPicture.rows.data();
    const uint8_t* inked = aPicture.blockInked.data();
    for (int row = 0; row < aPicture.height; ++row, dst += stride, src += aPicture.rowWidth)
      for (int i = 0; i < aPicture.rowWidth; i += 4, ++inked)
        if (*inked) BlendOver4(dst + i, src + i);
    return;
  }
#endif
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
    const int x0 = std::max(x, c.left()), x1 = std::min(x + aPicture.width - 1, c.right());
    const int y0 = std::max(y, c.top()), y1 = std::min(y + aPicture.height - 1, c.bottom());
    for (int Y = y0; Y <= y1; ++Y) {
      uint32_t* dst = aTarget.bits + size_t(Y) * stride;
      const uint32_t* src = aPicture.rows.data() + size_t(Y - y) * size_t(aPicture.rowWidth) - x;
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
