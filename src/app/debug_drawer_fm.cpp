#include "app/debug_drawer_fm.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

QColor TDebugDrawerFM::ToQColor(const b2Color& c) { return QColor::fromRgba(ColorToARGB(c)); }

QPointF TDebugDrawerFM::WorldToScreen(double x, double y) const {
  return {x * FScaleX + FOffsetX, FCanvasHeight - (y * FScaleY + FOffsetY)};
}

QPointF TDebugDrawerFM::WorldToScreen(const b2Vec2& w) const { return WorldToScreen(w.x, w.y); }

b2Vec2 TDebugDrawerFM::ScreenToWorld(const QPointF& s) const {
  return b2Vec2(static_cast<float>((s.x() - FOffsetX) / FScaleX),
                static_cast<float>((FCanvasHeight - s.y() - FOffsetY) / FScaleY));
}

void TDebugDrawerFM::CenterAt(const b2Vec2& p) {
  FOffsetX = fControlDimensions.width() / 2 - p.x * FScaleX;
  FOffsetY = -fControlDimensions.height() / 2 - p.y * FScaleY + FCanvasHeight;
}

namespace {
QPolygonF ToPolygon(const TDebugDrawerFM& d, const b2Vec2* v, int32 n) {
  QPolygonF poly;
  poly.reserve(n);
  for (int32 i = 0; i < n; ++i) poly << d.WorldToScreen(v[i]);
  return poly;
}
}  // namespace

void TDebugDrawerFM::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
  if (!fCanvas) return;
  fCanvas->setPen(QPen(ToQColor(color), 1));
  fCanvas->setBrush(Qt::NoBrush);
  fCanvas->drawPolygon(ToPolygon(*this, vertices, vertexCount));
}

void TDebugDrawerFM::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount,
                                      const b2Color& color) {
  if (!fCanvas) return;
  const QColor c = ToQColor(color);
  fCanvas->setPen(QPen(c, 1));
  fCanvas->setBrush(c);
  fCanvas->drawPolygon(ToPolygon(*this, vertices, vertexCount));
}

void TDebugDrawerFM::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  if (!fCanvas) return;
  fCanvas->setPen(QPen(ToQColor(color), 1));
  fCanvas->setBrush(Qt::NoBrush);
  const double r = radius * FScaleX;
  fCanvas->drawEllipse(WorldToScreen(center), r, r);
}

void TDebugDrawerFM::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2&,
                                     const b2Color& color) {
  if (!fCanvas) return;
  const QColor c = ToQColor(color);
  fCanvas->setPen(Qt::NoPen);
  fCanvas->setBrush(c);
  const double r = radius * FScaleX;
  fCanvas->drawEllipse(WorldToScreen(center), r, r);
}

void TDebugDrawerFM::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  if (!fCanvas) return;
  fCanvas->setPen(QPen(ToQColor(color), 2));
  fCanvas->drawLine(WorldToScreen(p1), WorldToScreen(p2));
}

void TDebugDrawerFM::DrawTransform(const b2Transform& xf) {
  // The body's x axis in red and y axis in green, 0.4 m long.
  const float k = 0.4f;
  DrawSegment(xf.p, xf.p + k * xf.q.GetXAxis(), b2Color(1, 0, 0));
  DrawSegment(xf.p, xf.p + k * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void TDebugDrawerFM::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
  if (!fCanvas) return;
  fCanvas->setPen(Qt::NoPen);
  fCanvas->setBrush(ToQColor(color));
  fCanvas->drawEllipse(WorldToScreen(p), size / 2, size / 2);
}

void TDebugDrawerFM::TextOutASCII(const std::string& text, float x, float y) {
  if (!fCanvas) return;
  fCanvas->setPen(QColor::fromRgba(fFontColor));
  fCanvas->drawText(QPointF(x, y), QString::fromStdString(text));
}

void TDebugDrawerFM::DrawSmallText(const b2Vec2& p, const std::string& text, const b2Color& color) {
  if (!fCanvas) return;
  QFont f = fCanvas->font();
  f.setPixelSize(10);
  fCanvas->setFont(f);
  fCanvas->setPen(ToQColor(color));
  fCanvas->drawText(WorldToScreen(p), QString::fromStdString(text));
}

void TDebugDrawerFM::DrawSprite(ISprite* sprite, const b2Vec2& centre, float rotationDeg,
                                const b2Vec2& extent) {
  auto* s = dynamic_cast<TSimSprite*>(sprite);
  if (!fCanvas || !s) return;
  TZelSprite& z = s->fSprite;
  z.fCenter = WorldToScreen(centre);
  z.fRotacao = rotationDeg;
  z.fLados = QSizeF(extent.x * FScaleX, extent.y * FScaleY);
  z.RenderToCanvas(*fCanvas);
}
