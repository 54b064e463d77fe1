#include "app/scene/zel_sprite_animation.h"

TZelSpriteAnimation::TZelSpriteAnimation(const QImage& strip, int frameCount) {
  fBMP = strip;
  fFrameCount = frameCount;
}

void TZelSpriteAnimation::SetLength(double L) {
  if (fBMP.isNull() || fBMP.height() == 0 || fFrameCount <= 0) return;
  fLados = QSizeF(L * fBMP.width() / fBMP.height() / fFrameCount, L);
}

QRectF TZelSpriteAnimation::FrameRect(int k) const {
  const double w = fFrameCount > 0 ? double(fBMP.width()) / fFrameCount : 0;
  return QRectF(w * k, 0, w, fBMP.height());
}

void TZelSpriteAnimation::RenderToCanvas(QPainter& canvas) {
  if (fFrameCount <= 0 || fBMP.isNull()) return;
  const int frame = fCurrentFrame >= 0 && fCurrentFrame < fFrameCount ? fCurrentFrame : 0;
  DrawRotated(canvas, FrameRect(frame), fbFlipHorizontal);
  fNeedRebuild = false;
}
