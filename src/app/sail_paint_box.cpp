#include "app/sail_paint_box.h"

#include <QGestureEvent>
#include <QPainter>

TSailPaintBox::TSailPaintBox(QWidget* parent) : QWidget(parent) {
  setObjectName("paintboxSailboat");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}
void TSailPaintBox::paintEvent(QPaintEvent* e) {
  // A frame (a step of the scene and the whole view) is made when the whole box is to be
  // painted; the overlays' own repaints (a label's new text, a panel sliding) only need the
  // view under them again, which the last frame holds. Without this every changed label cost
  // a frame: half again as many frames as the clock asked for.
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  // (QRegion::contains(QRect) only tells an overlap.)
  const bool whole =
      fFrameDue || (QRegion(rect()) - e->region()).isEmpty() || fFrame.size() != pixels;
  fFrameDue = false;
  if (whole && OnPaint) {
    if (fFrame.size() != pixels) {
      fFrame = QImage(pixels, QImage::Format_RGB32);  // the view is opaque
      fFrame.setDevicePixelRatio(dpr);
    }
    QPainter frame(&fFrame);
    OnPaint(frame);
  }
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r, fFrame, QRectF(QPointF(r.topLeft()) * dpr,
                                                                     QSizeF(r.size()) * dpr));
}
QRegion TSailPaintBox::FrameRegion() const {
  QRegion region(rect());
  const QPoint origin = mapTo(window(), QPoint(0, 0));
  for (const QWidget* w : fSolidOverlays) {
    if (!w->isVisible()) continue;
    const QRect r(w->mapTo(window(), QPoint(0, 0)) - origin, w->size());
    const int c = kSolidOverlayRadius;
    region -= QRegion(r.adjusted(c, 0, -c, 0)) + QRegion(r.adjusted(0, c, 0, -c));
  }
  return region;
}
void TSailPaintBox::RequestFrame() {
  fFrameDue = true;
  update(FrameRegion());
}
void TSailPaintBox::mousePressEvent(QMouseEvent* e) {
  setFocus();
  if (OnMouseDown) OnMouseDown(e);
}
void TSailPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}
void TSailPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}
void TSailPaintBox::wheelEvent(QWheelEvent* e) {
  if (OnWheel) OnWheel(e);
}
void TSailPaintBox::resizeEvent(QResizeEvent*) {
  if (OnResize) OnResize();
}
bool TSailPaintBox::event(QEvent* e) {
  if (e->type() == QEvent::Gesture) {
    auto* g = static_cast<QGestureEvent*>(e);
    if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
      // The gesture's start and end only record the distance.
      if (pinch->state() == Qt::GestureUpdated && OnPinch && pinch->lastScaleFactor() > 0)
        OnPinch(pinch->scaleFactor() / pinch->lastScaleFactor());
      return true;
    }
  }
  return QWidget::event(e);
}
