#pragma once
// The sail view's drawer: the simulation's drawing interface on a QPainter. Holds the view
// transform from world metres (x east, y north) to paint box pixels (y down):
//   sx = x * FScaleX + FOffsetX,  sy = FCanvasHeight - (y * FScaleY + FOffsetY).

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include "app/view/zel_sprite.h"
#include "sim/debug_drawer.h"

class QPainter;

// A TZelSprite handed to the simulation (the hull picture): the core only passes it back.
class TSimSprite final : public ISprite {
 public:
  explicit TSimSprite(TZelSprite& sprite) : fSprite(sprite) {}
  TZelSprite& fSprite;
};

class TDebugDrawerFM final : public IDebugDrawer {
 public:
  TDebugDrawerFM() = default;

  // Pixels per metre (kept equal) and offsets (px).
  double FScaleX = 10, FScaleY = 10;
  double FOffsetX = 0, FOffsetY = 0;
  double FCanvasHeight = 0;
  // Paint box size (px).
  QSizeF fControlDimensions{0, 0};

  // The canvas of the frame being painted (null outside painting: calls draw nothing).
  void SetCanvas(QPainter* canvas) { fCanvas = canvas; }
  QPainter* Canvas() const { return fCanvas; }

  QPointF WorldToScreen(const b2Vec2& w) const;
  QPointF WorldToScreen(double x, double y) const;
  b2Vec2 ScreenToWorld(const QPointF& s) const;
  void SetScale(double s) { FScaleX = FScaleY = s; }
  // Centres the view on a world point.
  void CenterAt(const b2Vec2& p) override;

  // b2Draw
  void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                       const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

  // IDebugDrawer
  void TextOutASCII(const std::string& text, float x, float y) override;
  void DrawSmallText(const b2Vec2& p, const std::string& text, const b2Color& color) override;
  void DrawSprite(ISprite* sprite, const b2Vec2& centre, float rotationDeg,
                  const b2Vec2& extent) override;
  void SetDefaultFontColor(uint32_t argb) override { fFontColor = argb; }

  static QColor ToQColor(const b2Color& c);

 private:
  QPainter* fCanvas = nullptr;
  uint32_t fFontColor = 0xFFFFFFFFu;
};
