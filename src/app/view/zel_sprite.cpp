#include "app/view/zel_sprite.h"

#include <QPainter>

void TZelSprite::SetLength(double L) {
  if (fBMP.isNull() || fBMP.height() == 0) return;
  fLados = QSizeF(L * fBMP.width() / fBMP.height(), L);
}

void TZelSprite::RenderToCanvas(QPainter& canvas) {
  if (fBMP.isNull()) return;
  DrawRotated(canvas, QRectF(fBMP.rect()));
}

void TZelSprite::DrawRotated(QPainter& canvas, const QRectF& source, bool flipHorizontal) const {
  const QPointF p = fOffset + fCenter;
  const double w = fLados.width() * fScale, h = fLados.height() * fScale;
  canvas.save();
  canvas.translate(p);
  canvas.rotate(fRotacao);
  if (flipHorizontal) canvas.scale(-1, 1);
  canvas.drawImage(QRectF(-w / 2, -h / 2, w, h), fBMP, source);
  canvas.restore();
}
