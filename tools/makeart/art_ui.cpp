// Wind arrows, the coin, the autopilot switch frames and the compass tape's backdrop.
#include <QFont>
#include <QLinearGradient>
#include <QRadialGradient>

#include "art.h"

namespace {

// A wind arrow pointing down (the way the air moves when it comes from the north), 64 x 192:
// the sail view turns it by the wind direction.
QImage WindArrow(const QColor& light, const QColor& dark) {
  QImage img(64, 192, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(32, 188);  // tip
  arrow.lineTo(60, 132);
  arrow.lineTo(42, 138);
  arrow.lineTo(40, 14);
  arrow.quadTo(32, 2, 24, 14);
  arrow.lineTo(22, 138);
  arrow.lineTo(4, 132);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawPath(arrow.translated(3, 3));
  DrawShaded(p, arrow, QLinearGradient(0, 0, 64, 0), {{0, dark}, {0.45, light}, {1, dark}},
             QPen(dark.darker(170), 2));
  // Feathers of moving air along the shaft.
  p.setPen(QPen(QColor(255, 255, 255, 150), 2, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(27, 30 + i * 28), QPointF(37, 40 + i * 28));
  return img;
}

QImage Coin() {
  QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(24, 22), 38);
  g.setColorAt(0, QColor(255, 244, 170));
  g.setColorAt(0.55, QColor(244, 196, 48));
  g.setColorAt(1, QColor(176, 120, 10));
  p.setBrush(g);
  p.setPen(QPen(QColor(130, 86, 0), 2.5));
  p.drawEllipse(QPointF(32, 32), 28, 28);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 236, 150), 2));
  p.drawEllipse(QPointF(32, 32), 21, 21);
  // An anchor stamped in the middle.
  p.setPen(QPen(QColor(150, 100, 0), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(32, 20), QPointF(32, 44));
  p.drawLine(QPointF(25, 25), QPointF(39, 25));
  QPainterPath hook;
  hook.moveTo(21, 37);
  hook.quadTo(24, 46, 32, 46);
  hook.quadTo(40, 46, 43, 37);
  p.drawPath(hook);
  p.drawEllipse(QPointF(32, 17), 3, 3);
  return img;
}

// The autopilot switch: three cells of exactly 80 x 24 (the control copies one cell at its own
// size): off, course mode, wind-angle mode.
QImage AutopilotButton() {
  const char* labels[3] = {"OFF", "CRS", "TWA"};
  const QColor leds[3] = {QColor(90, 90, 90), QColor(60, 220, 90), QColor(80, 170, 255)};
  QImage img(240, 24, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font;
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  for (int k = 0; k < 3; ++k) {
    const QRectF cell(k * 80 + 1, 1, 78, 22);
    QLinearGradient g(cell.topLeft(), cell.bottomLeft());
    g.setColorAt(0, k ? QColor(62, 72, 84) : QColor(70, 70, 74));
    g.setColorAt(1, k ? QColor(28, 34, 42) : QColor(36, 36, 40));
    p.setBrush(g);
    p.setPen(QPen(k ? leds[k].darker(130) : QColor(110, 110, 114), 1.2));
    p.drawRoundedRect(cell, 11, 11);
    // The LED.
    const QPointF led(cell.left() + 12, cell.center().y());
    if (k) {
      QRadialGradient glow(led, 9);
      glow.setColorAt(0, leds[k]);
      glow.setColorAt(1, QColor(leds[k].red(), leds[k].green(), leds[k].blue(), 0));
      p.setBrush(glow);
      p.setPen(Qt::NoPen);
      p.drawEllipse(led, 9, 9);
    }
    p.setBrush(leds[k]);
    p.setPen(QPen(leds[k].darker(200), 1));
    p.drawEllipse(led, 4, 4);
    p.setPen(k ? QColor(235, 240, 245) : QColor(160, 160, 164));
    p.drawText(QRectF(cell.left() + 20, cell.top(), cell.width() - 22, cell.height()),
               Qt::AlignCenter, labels[k]);
  }
  return img;
}

// A smoked-glass backdrop for the compass tape (105 x 49, the tape's size on the main window).
QImage CompassTape() {
  QImage img(105, 49, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0.5, 0.5, 104, 48);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(20, 28, 36, 200));
  g.setColorAt(0.5, QColor(8, 12, 18, 170));
  g.setColorAt(1, QColor(20, 28, 36, 200));
  p.setBrush(g);
  p.setPen(QPen(QColor(192, 192, 192, 160), 1));
  p.drawRoundedRect(r, 6, 6);
  // Fade the tape's ends into the glass.
  for (int side : {0, 1}) {
    QLinearGradient f(side ? 105 : 0, 0, side ? 85 : 20, 0);
    f.setColorAt(0, QColor(8, 12, 18, 150));
    f.setColorAt(1, QColor(8, 12, 18, 0));
    p.setBrush(f);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(side ? QRectF(85, 1, 19, 47) : QRectF(1, 1, 19, 47), 5, 5);
  }
  return img;
}

}  // namespace

bool DrawUiPictures(const QString& dir) {
  return SavePicture(WindArrow(QColor(110, 170, 255), QColor(20, 70, 170)), dir, "windArrowTrue") &&
         SavePicture(WindArrow(QColor(255, 170, 190), QColor(190, 60, 100)), dir,
                     "windArrowApparent") &&
         SavePicture(Coin(), dir, "coin") &&
         SavePicture(AutopilotButton(), dir, "autopilotButton") &&
         SavePicture(CompassTape(), dir, "compassTape");
}
