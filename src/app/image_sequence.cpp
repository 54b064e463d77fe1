/*
 * Grades a dot by age, then thins older ones by index: every fifth, tenth, then sixtieth stays.
 */
#include "app/image_sequence.h"

#include <QPainter>

TZelfmxImageSequence::TZelfmxImageSequence(QWidget* parent) : QAbstractButton(parent) {}

void TZelfmxImageSequence::SetAnimationBitmap(const QImage& bmp) {
  FAnimationBitmap = bmp.copy();
  fNeedRebuild = true;
  update();
}

void TZelfmxImageSequence::SetFrameCount(int n) {
  if (n == fFrameCount) return;
  fFrameCount = n;
  if (fCurrentFrame >= fFrameCount) fCurrentFrame = 0;
  fNeedRebuild = true;
  update();
}

void TZelfmxImageSequence::SetFrame(int f) {
  if (f == fCurrentFrame || f < 0 || f >= fFrameCount) return;
  fCurrentFrame = f;
  fNeedRebuild = true;
  update();
}

void TZelfmxImageSequence::SetRowCount(int n) {
  if (n == fRowCount || fRowCount <= 0) return;
  fRowCount = n;
  fNeedRebuild = true;
  update();
}

bool TZelfmxImageSequence::PointInObjectLocal(double X, double Y) const {
  return X >= 0 && X < width() && Y >= 0 && Y < height();
}

QRect TZelfmxImageSequence::FrameRect(int f) const {
  int k = fRowCount > 0 ? fFrameCount / fRowCount : 0;
  // Avoids a division by zero when there are no frames or fewer frames than rows. With 6 frames in
  // 2 rows k is 3, so frame 4 lies in column 1, row 1.
  if (k == 0) k = 1;
  const int w = width(), h = height();
  return QRect(w * (f % k), h * (f / k), w, h);
}

const QImage& TZelfmxImageSequence::Current() {
  if (fNeedRebuild) {
    // A 0 x 0 image would be null and could not be painted on.
    FCurrent = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    FCurrent.fill(Qt::transparent);
    if (!FAnimationBitmap.isNull()) {
      QPainter p(&FCurrent);
      const QRect src = FrameRect(fCurrentFrame);
      p.drawImage(QPoint(0, 0), FAnimationBitmap, src);
    }
    fNeedRebuild = false;
  }
  return FCurrent;
}

void TZelfmxImageSequence::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), Current());
}

void TZelfmxImageSequence::resizeEvent(QResizeEvent*) {
  fNeedRebuild = true;
  update();
}
