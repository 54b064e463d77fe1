#pragma once
// A picture button showing one frame of a multi-frame picture (the three-state autopilot
// switch). Frames lie in rows of FrameCount / RowCount cells, each cell the control's size.

#include <QAbstractButton>
#include <QImage>

class TZelfmxImageSequence : public QAbstractButton {
 public:
  explicit TZelfmxImageSequence(QWidget* parent = nullptr);

  const QImage& AnimationBitmap() const { return FAnimationBitmap; }
  void SetAnimationBitmap(const QImage& bmp);
  int FrameCount() const { return fFrameCount; }
  void SetFrameCount(int n);
  int Frame() const { return fCurrentFrame; }
  // A value equal to the current frame, negative, or not below FrameCount is ignored.
  void SetFrame(int f);
  int RowCount() const { return fRowCount; }
  void SetRowCount(int n);
  bool PointInObjectLocal(double X, double Y) const;
  // The cell of frame f in the animation bitmap.
  QRect FrameRect(int f) const;
  // The cached current frame (rebuilt on demand).
  const QImage& Current();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QImage FCurrent;
  QImage FAnimationBitmap;
  int fFrameCount = 0;
  int fCurrentFrame = 0;
  bool fNeedRebuild = true;
  int fRowCount = 1;
};
