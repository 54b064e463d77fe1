#include "chart/ui/qpainter_canvas.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <cmath>

namespace {
// A clip of more rectangles than this is left to Qt alone: nothing is culled against it.
constexpr int kMaxClipParts = 16;
// Takes the alpha from the top byte; QColor's own constructor from a QRgb would drop it.
QColor FromArgb(uint32_t c) { return QColor::fromRgba(c); }
}  // namespace

TQPainterCanvas::TQPainterCanvas(QPainter& aPainter, int aWidth, int aHeight,
                                 const std::vector<QImage>* aIcons, bool bAntialias)
    : fPainter(aPainter), fWidth(aWidth), fHeight(aHeight), fIcons(aIcons) {
  fPainter.setRenderHint(QPainter::Antialiasing, bAntialias);
  fFont.setPointSizeF(10);
  FindDirectTarget();
  if (fPainter.hasClipping()) {
    const QRegion r = fPainter.clipRegion();
    // With too many rectangles fClipParts stays empty, which BoxVisible takes as nothing to cull.
    if (r.rectCount() <= kMaxClipParts)
      for (const QRect& part : r) fClipParts.emplace_back(part);
  }
}

bool TQPainterCanvas::BoxVisible(float aLeft, float aTop, float aRight, float aBottom) const {
  if (!IChtCanvas::BoxVisible(aLeft, aTop, aRight, aBottom)) return false;
  if (fClipParts.empty()) return true;
  // The comparisons include the edges, so a box that just touches a strip is still drawn.
  for (const QRectF& r : fClipParts)
    if (aRight >= r.left() && aLeft <= r.right() && aBottom >= r.top() && aTop <= r.bottom())
      return true;
  return false;
}

void TQPainterCanvas::FindDirectTarget() {
  // Cleared first, so that each early return below leaves bits null and drawing goes through Qt.
  fDirect = {};
  QPaintDevice* dev = fPainter.device();
  if (!dev || dev->devType() != QInternal::Image) return;
  const QTransform m = fPainter.deviceTransform();
  // Only a shift and one positive scale for both axes pass, because a single factor must convert
  // positions and line widths alike.
  if (m.type() > QTransform::TxScale || m.m11() != m.m22() || !(m.m11() > 0)) return;
  auto* img = static_cast<QImage*>(dev);
  QRect clip = img->rect();
  std::vector<QRect> parts;
  if (fPainter.hasClipping()) {
    const QRegion r = fPainter.clipRegion();
    // A few rectangles (the strips a pan uncovers) are checked pixel by pixel; more go to Qt.
    if (r.rectCount() > 8) return;
    // The clip comes in the painter's coordinates and is rounded outwards to whole device pixels:
    // at scale 1.25, columns 1 and 2 span 1.25 to 3.75 and become pixels 1 to 3.
    for (const QRect& part : r) parts.push_back(m.mapRect(QRectF(part)).toAlignedRect());
    // An empty list would mean "no clip" to RasterTargetOf and open the whole image, whereas here
    // the clip lets nothing through.
    if (parts.empty()) return;
  }
  fDirect = RasterTargetOf(*img, clip, parts);
  // UseDirect looks at bits, not at the clip, so an empty clip has to show there.
  if (fDirect.clip.isEmpty()) fDirect.bits = nullptr;
  fDirectScale = m.m11();
  fDirectOrigin = QPointF(m.dx(), m.dy());
}

void TQPainterCanvas::SetStroke(uint32_t aColor, float aThickness) {
  const QColor c = FromArgb(aColor);
  if (c == fStroke && aThickness == fThickness) return;
  fStroke = c;
  fThickness = aThickness;
  fPenSet = false;
  ++fStyle;
}

void TQPainterCanvas::UseStrokePen() {
  // Setting a pen costs more than a short line: lines in a row share one.
  if (fPenSet) return;
  // Aliased, a line up to 1.5 pixels wide takes Qt's one-pixel fast path instead of the
  // stroker: several times faster on long tracks, and the same pixels but for the half pixel.
  const bool thin = !fPainter.testRenderHint(QPainter::Antialiasing) && fThickness <= 1.5f;
  // Width 0 is Qt's cosmetic pen: one device pixel wide whatever the scale.
  fPainter.setPen(QPen(fStroke, thin ? 0 : fThickness));
  fPenSet = true;
}

void TQPainterCanvas::SetFill(uint32_t aColor) {
  const QColor c = FromArgb(aColor);
  if (c == fFill) return;
  fFill = c;
  ++fStyle;
}

void TQPainterCanvas::SetFont(float aSize, bool aBold) {
  // Size 10 gives 13.83, cut to 13 pixels; the lower bound is there because Qt rejects a pixel
  // size of zero or less.
  fFont.setPixelSize(std::max(1, int(aSize * 4 / 3 + 0.5f)));  // points at 96 dpi
  fFont.setBold(aBold);
}

void TQPainterCanvas::DrawLine(float x1, float y1, float x2, float y2, float aOpacity) {
  if (aOpacity != 1) fPainter.setOpacity(aOpacity);
  UseStrokePen();
  fPainter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  if (aOpacity != 1) fPainter.setOpacity(1);
}

void TQPainterCanvas::DrawPolyline(const std::vector<chart::TScreenPoint>& aPoints) {
  if (aPoints.size() < 2) return;
  fLine.resize(qsizetype(aPoints.size()));
  const bool smooth = fPainter.testRenderHint(QPainter::Antialiasing);
  // The direct writer always smooths, so it stands in for Qt only when antialiasing is on.
  if (smooth && UseDirect() && fStroke.alpha() > 0) {
    for (size_t i = 0; i < aPoints.size(); ++i)
      fLine[qsizetype(i)] = fDirectOrigin + QPointF(aPoints[i].x, aPoints[i].y) * fDirectScale;
    // The writer works in device pixels, hence the scaled width, and adds the colour to
    // premultiplied pixels, hence the premultiplied stroke.
    RasterPolyline(fDirect, fLine.constData(), int(fLine.size()), float(fThickness * fDirectScale),
                   qPremultiply(fStroke.rgba()));
    return;
  }
  for (size_t i = 0; i < aPoints.size(); ++i) fLine[qsizetype(i)] = QPointF(aPoints[i].x, aPoints[i].y);
  UseStrokePen();
  // Qt strokes a long antialiased polyline as one path, much slower than its pieces: short
  // pieces sharing their end points draw the same lines faster.
  constexpr int kPiece = 32;
  const int n = int(fLine.size());
  // The step is one less than the piece so that neighbours share a point: 40 points are drawn as 0
  // to 31 and 31 to 39. The test i + 1 < n stops before a piece of a single point.
  for (int i = 0; i + 1 < n; i += kPiece - 1)
    fPainter.drawPolyline(fLine.constData() + i, std::min(kPiece, n - i));
}

void TQPainterCanvas::DrawPolygon(const std::vector<chart::TScreenPoint>& aPoints, bool bFill,
                                  bool bOutline, float aFillOpacity, float aStrokeOpacity) {
  if (aPoints.size() < 2) return;
  if (!fClipParts.empty()) {
    // Nothing to draw when the polygon's box (and its outline's half width and a pixel of
    // smoothing) misses every part of the clip: the coast's islands during a pan.
    float x0 = aPoints[0].x, x1 = x0, y0 = aPoints[0].y, y1 = y0;
    for (const auto& p : aPoints) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    const float m = (bOutline ? fThickness / 2 : 0) + 1;
    if (!BoxVisible(x0 - m, y0 - m, x1 + m, y1 + m)) return;
  }
  QPolygonF poly;
  poly.reserve(qsizetype(aPoints.size()));
  for (const auto& p : aPoints) poly << QPointF(p.x, p.y);
  if (bFill) {
    fPainter.setOpacity(aFillOpacity);
    fPainter.setPen(Qt::NoPen);
    fPenSet = false;
    fPainter.setBrush(fFill);
    fPainter.drawPolygon(poly);
  }
  if (bOutline) {
    fPainter.setOpacity(aStrokeOpacity);
    UseStrokePen();
    fPainter.setBrush(Qt::NoBrush);
    fPainter.drawPolygon(poly);
  }
  fPainter.setOpacity(1);
}

namespace {
// Pictures of rings kept per thread; past this many (colours change, zooms step) they are
// dropped and drawn again as needed.
constexpr size_t kMaxKeptDots = 4096;

// std::round and std::lround to int, inline (they are library calls on plain x86-64), with the
// same halfway cases: away from zero. For values well inside the int range.
inline int RoundInt(float v) {
  const int i = int(v);
  const float rest = v - float(i);  // exact
  return i + int(rest >= 0.5f) - int(rest <= -0.5f);
}
inline int RoundInt(double v) {
  const int i = int(v);
  const double rest = v - double(i);
  return i + int(rest >= 0.5) - int(rest <= -0.5);
}
}  // namespace

std::shared_ptr<const TQPainterCanvas::TDot> TQPainterCanvas::FindDot(const TDotKey& aKey,
                                                                      const QPainter& aLike,
                                                                      const QPen& aPen,
                                                                      const QBrush& aBrush,
                                                                      float aPad) {
  thread_local std::map<TDotKey, std::shared_ptr<const TDot>> kept;
  if (auto it = kept.find(aKey); it != kept.end()) return it->second;
  if (kept.size() >= kMaxKeptDots) kept.clear();  // canvases keep the ones they hold
  const qreal dpr = std::get<7>(aKey);
  const int qw = std::get<0>(aKey), qh = std::get<1>(aKey);
  const QSizeF size(std::ceil(qw / 4.0f + 2 * aPad), std::ceil(qh / 4.0f + 2 * aPad));
  QImage img((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHints(aLike.renderHints());
  p.setPen(aPen);
  p.setBrush(aBrush);
  p.drawEllipse(QRectF(aPad, aPad, qw / 4.0, qh / 4.0));
  p.end();
  auto dot = std::make_shared<const TDot>(TDot{img, img.deviceIndependentSize(), dpr, MakeRasterPicture(img)});
  kept.emplace(aKey, dot);
  return dot;
}

bool TQPainterCanvas::DrawSmallEllipse(float aLeft, float aTop, float aRight, float aBottom,
                                       bool bFill, bool bOutline) {
  constexpr float kMaxDot = 8;  // pixels across
  const float w = aRight - aLeft, h = aBottom - aTop;
  if (!(w > 0 && h > 0 && w <= kMaxDot && h <= kMaxDot)) return false;
  // The box's size in quarter pixels names the picture; its place is rounded to the pixel.
  const int qw = RoundInt(w * 4), qh = RoundInt(h * 4);
  const TDotAsked asked{fStyle, qw, qh, bFill, bOutline};
  if (!fLastDot || !(asked == fLastDotAsked)) {
    const qreal dpr = fPainter.device() ? fPainter.device()->devicePixelRatio() : 1;
    const TDotKey key{qw, qh, bFill ? fFill.rgba() : 0, bOutline ? fStroke.rgba() : 0,
                      bOutline ? fThickness : 0, bFill, bOutline, dpr,
                      fPainter.testRenderHint(QPainter::Antialiasing)};
    if (!fLastDot || !(key == fLastDotKey)) {
      fLastDot = FindDot(key, fPainter, bOutline ? QPen(fStroke, fThickness) : QPen(Qt::NoPen),
                         bFill ? QBrush(fFill) : QBrush(Qt::NoBrush),
                         std::ceil(fThickness / 2 + 1));
      fLastDotKey = key;
    }
    fLastDotAsked = asked;
  }
  const TDot& dot = *fLastDot;
  const float cx = (aLeft + aRight) / 2, cy = (aTop + aBottom) / 2;
  // A pan draws a few bands: most rings miss them all.
  if (!fClipParts.empty()) {
    const float hw = float(dot.size.width()) / 2 + 1, hh = float(dot.size.height()) / 2 + 1;
    if (!BoxVisible(cx - hw, cy - hh, cx + hw, cy + hh)) return true;
  }
  const QSizeF& size = dot.size;
  const double left = RoundInt(double(cx) - size.width() / 2);
  const double top = RoundInt(double(cy) - size.height() / 2);
  if (dot.dpr == fDirectScale && UseDirect()) {
    const QPointF at = fDirectOrigin + QPointF(left, top) * fDirectScale;
    RasterStamp(fDirect, dot.picture, RoundInt(at.x()), RoundInt(at.y()));
    return true;
  }
  fPainter.drawImage(QPointF(left, top), dot.image);
  return true;
}

void TQPainterCanvas::DrawEllipse(float aLeft, float aTop, float aRight, float aBottom, bool bFill,
                                  bool bOutline, float aOpacity) {
  // The stored pictures carry no opacity of their own, so a faded ellipse takes the slower way.
  if (aOpacity == 1 && DrawSmallEllipse(aLeft, aTop, aRight, aBottom, bFill, bOutline)) return;
  fPainter.setOpacity(aOpacity);
  if (bOutline) {
    UseStrokePen();
  } else {
    fPainter.setPen(Qt::NoPen);
    fPenSet = false;
  }
  fPainter.setBrush(bFill ? QBrush(fFill) : QBrush(Qt::NoBrush));
  fPainter.drawEllipse(QRectF(QPointF(aLeft, aTop), QPointF(aRight, aBottom)));
  fPainter.setOpacity(1);
}

void TQPainterCanvas::DrawText(float aLeft, float aTop, float aRight, float aBottom,
                               const std::string& aText, uint32_t aColor) {
  fPainter.setFont(fFont);
  fPainter.setPen(FromArgb(aColor));
  fPenSet = false;
  // The box only places the text at its top left corner: longer text runs past the edges uncut.
  fPainter.drawText(QRectF(QPointF(aLeft, aTop), QPointF(aRight, aBottom)),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                    QString::fromStdString(aText));
}

float TQPainterCanvas::TextWidth(const std::string& aText) const {
  return float(QFontMetricsF(fFont).horizontalAdvance(QString::fromStdString(aText)));
}

// The height of one line of the current font, whatever the text.
float TQPainterCanvas::TextHeight(const std::string&) const {
  return float(QFontMetricsF(fFont).height());
}

void TQPainterCanvas::DrawIcon(int aBitmapIndex, float cx, float cy) {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (fIcons && aBitmapIndex >= 0 && size_t(aBitmapIndex) < fIcons->size()) {
    const QImage& img = (*fIcons)[size_t(aBitmapIndex)];
    fPainter.drawImage(QPointF(cx - img.width() / 2.0, cy - img.height() / 2.0), img);
    return;
  }
  fPainter.setPen(QPen(Qt::yellow, 1.5));
  fPenSet = false;
  fPainter.setBrush(Qt::NoBrush);
  fPainter.drawEllipse(QPointF(cx, cy), 5, 5);
}

std::vector<QImage> MakeMarkIcons() {
  // A distinct colour and letter per bitmap index, so marks can be told apart on a plain chart.
  static const char* kLetters = "BEHAC2XWSDTRMIHK*";
  // Both tables go by bitmap index and must match the loop's 17 rounds. Letter H stands at 2 and
  // 14 and colour 0xFFFF4040 at 6 and 11, so only letter and colour together tell marks apart.
  static const QRgb kColors[17] = {0xFFFFFFFF, 0xFF80FF80, 0xFFFFFF00, 0xFFC0C0C0, 0xFF80C0FF,
                                   0xFFFF8000, 0xFFFF4040, 0xFFFFC000, 0xFF00FFFF, 0xFFFF0000,
                                   0xFFE0E0E0, 0xFFFF4040, 0xFFFF80FF, 0xFF4080FF, 0xFF00FF80,
                                   0xFFFFA0A0, 0xFFA08060};
  std::vector<QImage> icons;
  for (int i = 0; i < 17; ++i) {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(QColor::fromRgba(kColors[i]));
    // Inset by one pixel, so the outline is not cut off at the image's edge.
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f;
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(kLetters[i])));
    icons.push_back(img);
  }
  return icons;
}
