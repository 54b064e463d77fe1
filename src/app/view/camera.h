#pragma once
// The sail view's camera: maps the physics plane (world metres, x east, y north) to the paint
// box (pixels, y down) and back, and answers whether a world point is worth drawing. It is the
// same transform as the drawer's (TDebugDrawerFM), kept as a pair of corners so that sprites,
// sea tiles and culling need no drawer.

#include <QPointF>
#include <QRectF>

class TCamera {
 public:
  // World position (m) of the paint box's top-left and bottom-right corners.
  QPointF fP1{0, 0}, fP2{1, -1};
  // Screen corners (px): (0, 0) and (width, height).
  QPointF fS1{0, 0}, fS2{1, 1};
  // fP2 - fP1 (m; y negative, the screen's y runs down) and fS2 - fS1 (px).
  QPointF fWorldVPExt{1, -1}, fScreenVPExt{1, 1};
  // Pixels per metre and metres per pixel.
  double fScaleW2S = 1.0, fScaleS2W = 1.0;

  // Sets both corner pairs and recomputes extents and scales (what UpdateCameraViewport does with
  // the drawer's screen-to-world of the paint box corners).
  void SetViewport(const QPointF& p1, const QPointF& p2, const QPointF& s1, const QPointF& s2);

  QPointF worldToScreen(const QPointF& w) const;
  QPointF screenToWorld(const QPointF& s) const;
  // A world length (m) in pixels.
  double WorldToScreenExtent(double d) const { return fScaleW2S * d; }
  // Moves the viewport, keeping its extent, so that its centre is the world point c.
  void centerCameraAtWorldPos(const QPointF& c);
  // The world viewport (m), normalised (left < right, bottom < top in QRectF terms).
  QRectF WorldViewport() const;
  // Inside the viewport enlarged on every side by a third of its extent.
  bool IsInsideViewportPlusMargin(const QPointF& w) const;
  // The world viewport is less than 100 m wide.
  bool IsZoomedClose() const;
};
