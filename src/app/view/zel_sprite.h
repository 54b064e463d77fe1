#pragma once
// A picture drawn rotated about its centre on the sail view (the boat, wind arrows, the coin).
// TZelSpriteAnimation (scene extras) derives from it and draws one frame of a strip.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

class TZelSprite {
 public:
  TZelSprite() = default;
  virtual ~TZelSprite() = default;

  // The picture (owned).
  QImage fBMP;
  // Added to fCenter; the main window sets it to the paint box's position (px).
  QPointF fOffset{0, 0};
  // Screen point (px) of the picture's centre.
  QPointF fCenter{0, 0};
  // Drawn size (px) before fScale.
  QSizeF fLados{400, 800};
  // Degrees, clockwise on screen.
  double fRotacao = 0.0;
  double fScale = 1.0;

  void SetBitmap(const QImage& bmp) { fBMP = bmp; }
  // Height := L, width := L x the picture's aspect (width / height).
  virtual void SetLength(double L);
  // Draws the whole picture centred on fOffset + fCenter, rotated by fRotacao.
  virtual void RenderToCanvas(QPainter& canvas);

 protected:
  // Draws `source` (a rectangle of fBMP) into the fLados x fScale rectangle centred on
  // fOffset + fCenter, rotated by fRotacao, optionally mirrored left to right. The painter's
  // transform is restored afterwards.
  void DrawRotated(QPainter& canvas, const QRectF& source, bool flipHorizontal = false) const;
};
