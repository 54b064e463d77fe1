#pragma once
// A sprite whose picture is a strip of equal frames side by side (characters, the wake picture).
// The frame state is the Qt-free TSpriteAnimationState; this adds the drawing of the current frame.

#include <QPointF>

#include "app/scene/animated_characters.h"
#include "app/view/zel_sprite.h"

class TZelSpriteAnimation : public TZelSprite, public TSpriteAnimationState {
 public:
  TZelSpriteAnimation() = default;
  TZelSpriteAnimation(const QImage& strip, int frameCount);

  int MaxFrameCountdown() const { return fFrameCountdown; }
  int Frame() const { return fCurrentFrame; }
  int FrameCount() const { return fFrameCount; }
  // Height := L, width := L x (picture width / picture height) / frame count.
  void SetLength(double L) override;
  // fPosition as a point.
  QPointF PositionPF() const { return QPointF(fPosition.x, fPosition.y); }
  // Draws the current frame like TZelSprite, mirrored when fbFlipHorizontal; nothing when there
  // are no frames or no picture.
  void RenderToCanvas(QPainter& canvas) override;
  // The source rectangle of frame k in the strip.
  QRectF FrameRect(int k) const;
};
