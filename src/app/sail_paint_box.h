#pragma once
// The sail view's paint box: a frame is painted whole into the last-frame picture and put on
// screen outside the solid panels over the view.

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <vector>

// The paint box: hands its paint and mouse events to the main window.
class TSailPaintBox : public QWidget {
 public:
  explicit TSailPaintBox(QWidget* parent);
  std::function<void(QPainter&)> OnPaint;
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;
  std::function<void(QWheelEvent*)> OnWheel;
  // Pinch: the ratio of the new to the previous finger distance.
  std::function<void(double ratio)> OnPinch;
  std::function<void()> OnResize;
  // The frame clock's new frame: painted whole into the last-frame picture, but put on screen
  // only outside the solid panels over the view, which hide it anyway. So those panels and
  // everything on them are not repainted with every frame (they were most of a frame's cost).
  void RequestFrame();
  // The solid panels over the view (children of the window, square but for their rounded
  // corners of kSolidOverlayRadius pixels, which still get each frame).
  std::vector<QWidget*> fSolidOverlays;
  static constexpr int kSolidOverlayRadius = 6;
  // The part of the box a frame is put on (the whole box less the visible solid panels).
  QRegion FrameRegion() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent*) override;
  bool event(QEvent* e) override;

 private:
  QImage fFrame;  // the last frame, for the repaints under the overlays
  bool fFrameDue = false;  // RequestFrame asked for a new frame
};
