#include "app/view/camera.h"

#include <cmath>

namespace {
double Length(const QPointF& p) { return std::hypot(p.x(), p.y()); }
}  // namespace

void TCamera::SetViewport(const QPointF& p1, const QPointF& p2, const QPointF& s1,
                          const QPointF& s2) {
  fP1 = p1;
  fP2 = p2;
  fS1 = s1;
  fS2 = s2;
  fWorldVPExt = fP2 - fP1;
  fScreenVPExt = fS2 - fS1;
  const double world = Length(fWorldVPExt);
  const double screen = Length(fScreenVPExt);
  // A collapsed viewport (a window of zero size) keeps the previous scales rather than dividing
  // by zero.
  if (world > 0 && screen > 0) {
    fScaleW2S = screen / world;
    fScaleS2W = world / screen;
  }
}

QPointF TCamera::worldToScreen(const QPointF& w) const {
  return {fScaleW2S * (w.x() - fP1.x()) + fS1.x(), -fScaleW2S * (w.y() - fP1.y()) + fS1.y()};
}

QPointF TCamera::screenToWorld(const QPointF& s) const {
  return {fScaleS2W * (s.x() - fS1.x()) + fP1.x(), -fScaleS2W * (s.y() - fS1.y()) + fP1.y()};
}

void TCamera::centerCameraAtWorldPos(const QPointF& c) {
  fP1 = c - fWorldVPExt / 2;
  fP2 = c + fWorldVPExt / 2;
}

QRectF TCamera::WorldViewport() const { return QRectF(fP1, fP2).normalized(); }

bool TCamera::IsInsideViewportPlusMargin(const QPointF& w) const {
  const QRectF vp = WorldViewport();
  const double mx = vp.width() / 3, my = vp.height() / 3;
  return w.x() >= vp.left() - mx && w.x() <= vp.right() + mx && w.y() >= vp.top() - my &&
         w.y() <= vp.bottom() + my;
}

bool TCamera::IsZoomedClose() const { return std::abs(fWorldVPExt.x()) < 100.0; }
