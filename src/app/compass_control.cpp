/*
 * Draws a sliding angle scale under a fixed pointer, as a compass strip, a vertical sextant scale
 * or a plain numeric scale. The setters and resizing refresh two cached values, half the axis
 * length in pixels and half the visible range, which both angle-to-pixel conversions depend on.
 * Painting asks for a list of ticks, already positioned and labelled, and only places them for the
 * current orientation.
 */
#include "app/compass_control.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "util/number_format.h"

namespace {
// Indexed by whole degrees / 45, so 225 gives 5, "SW". The second "N" serves index 8, reached when
// WholeDegrees turns 720 into 360.
const char* const kCardinals[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW", "N"};

// Whole part of an angle brought into 0..359 by adding or subtracting 360 once.
int WholeDegrees(double a) {
  int d = static_cast<int>(std::trunc(a));
  if (d < 0)
    d += 360;
  else if (d >= 360)
    d -= 360;
  return d;
}
}  // namespace

TfmxCompassControl::TfmxCompassControl(QWidget* parent) : QWidget(parent) {
  resize(120, 40);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  // A widget that is not yet shown gets its resize event later, so the cached geometry is set
  // here.
  RecalcGeometry();
}

void TfmxCompassControl::SetBackColor(QRgb c) {
  if (c == fBackColor) return;
  fBackColor = c;
  update();
}
void TfmxCompassControl::SetFrameColor(QRgb c) {
  if (c == fFrameColor) return;
  fFrameColor = c;
  update();
}
void TfmxCompassControl::SetbTransparentBG(bool b) {
  if (b == fbTransparentBG) return;
  fbTransparentBG = b;
  update();
}
void TfmxCompassControl::SetCenterAngle(double a) {
  if (a == fCenterAngle) return;
  fCenterAngle = a;
  RecalcGeometry();
  update();
}
void TfmxCompassControl::SetAngleRange(double r) {
  if (r == fAngleRange) return;
  fAngleRange = r;
  RecalcGeometry();
}
void TfmxCompassControl::SetUIOrientation(TCompassUImode m) {
  if (m == fUIOrientation) return;
  fUIOrientation = m;
  RecalcGeometry();
}
void TfmxCompassControl::SetScaleTickSz(double s) {
  // Zero is refused because Ticks divides by the spacing and steps by it; its loop would not end.
  if (s == fScaleTickSz || s == 0) return;
  fScaleTickSz = s;
  RecalcGeometry();
}

// Must run after a change of size, range or orientation, or the conversions below use stale
// values.
void TfmxCompassControl::RecalcGeometry() {
  fCenterXY = fUIOrientation == mdSextant ? height() / 2.0 : width() / 2.0;
  fDA2 = fAngleRange / 2;
}

void TfmxCompassControl::resizeEvent(QResizeEvent*) { RecalcGeometry(); }

// Linear map that puts fCenterAngle in the middle. With width 120, centre 90 and range 60, angle
// 105 gives (30 + 15) * 60 / 30 = 90 pixels. On the sextant the result counts up from the bottom
// edge.
double TfmxCompassControl::Angle2XY(double aAngle) const {
  if (fDA2 == 0) return 0;
  return (fDA2 + (aAngle - fCenterAngle)) * fCenterXY / fDA2;
}

// Inverse of Angle2XY: pixel 90 in the same example gives 30 * 90 / 60 + 90 - 30 = 105. The angle
// is not wrapped into 0..359.
double TfmxCompassControl::XY2Angle(double aX) const {
  if (fCenterXY == 0) return 0;
  return fDA2 * aX / fCenterXY + fCenterAngle - fDA2;
}

bool TfmxCompassControl::PointInObjectLocal(double X, double Y) const {
  return X >= 0 && X < width() && Y >= 0 && Y < height();
}

std::vector<TfmxCompassControl::TTick> TfmxCompassControl::Ticks() const {
  std::vector<TTick> ticks;
  double a;
  long long n = 0;
  if (fUIOrientation == mdHorizScale) {
    // Starts on a multiple of the spacing, and n keeps which one: centre 12, range 10 and spacing
    // 0.5 give n = 14 and a first tick at 7.
    n = static_cast<long long>(std::trunc((fCenterAngle - fDA2) / fScaleTickSz));
    a = n * fScaleTickSz;
  } else {
    a = std::trunc(fCenterAngle - fDA2);
  }
  const double last = a + fAngleRange;
  // The steps are counted rather than summed so that a fractional spacing does not drift.
  const double first = a;
  // The small tolerance keeps a last tick that rounding has pushed just past the end.
  for (long long i = 0; first + i * fScaleTickSz <= last + 1e-9; ++i) {
    a = first + i * fScaleTickSz;
    // Reach is measured from the widget's edge and drawing begins at 15, so 17 is the shortest
    // tick, 2 pixels long.
    TTick t{a, Angle2XY(a), 17, QString()};
    if (fUIOrientation == mdCompass) {
      const int d = WholeDegrees(a);
      // The order of the tests matters: 90 is also a multiple of 30 and 10, but must show "E" and
      // not a number.
      if (d % 45 == 0) {
        t.reach = 28;
        t.text = kCardinals[d / 45];
      } else if (d % 30 == 0) {
        t.reach = 28;
        t.text = QString::number(d);
      } else if (d % 10 == 0) {
        t.reach = 25;
      } else if (d % 5 == 0) {
        t.reach = 20;
      }
    } else if (fUIOrientation == mdSextant) {
      const int d = WholeDegrees(a);
      if (d % 10 == 0) {
        t.reach = 28;
        t.text = QString::number(d);
      } else if (d % 5 == 0) {
        t.reach = 23;
      }
    } else {
      // Counts multiples of the spacing from zero, so long ticks stay on the same values as the
      // centre moves. In the example above, counters 20 and 30 label 10 and 15.
      const long long counter = n + i;
      if (counter % 10 == 0) {
        t.reach = 25;
        t.text = QString::fromStdString(Trim(FormatFloat(a, 2)));
      } else if (counter % 5 == 0) {
        t.reach = 20;
      }
    }
    ticks.push_back(t);
  }
  return ticks;
}

void TfmxCompassControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double h = height(), c = fCenterXY;
  if (!fbTransparentBG) p.fillRect(rect(), QColor::fromRgba(fBackColor));
  const QColor frame = QColor::fromRgba(fFrameColor);
  p.setPen(QPen(frame, 1));
  p.setBrush(frame);
  QPainterPath mark;
  if (fUIOrientation == mdSextant) {
    p.drawLine(QPointF(0, c), QPointF(15, c));
    mark.moveTo(0, c - 5);
    mark.lineTo(10, c);
    mark.lineTo(0, c + 5);
  } else {
    p.drawLine(QPointF(c, h - 15), QPointF(c, h));
    mark.moveTo(c - 5, h);
    mark.lineTo(c + 5, h);
    mark.lineTo(c, h - 10);
  }
  mark.closeSubpath();
  p.drawPath(mark);
  QFont large = font(), small = font();
  large.setPixelSize(fLargeFontSize);
  large.setBold(true);
  small.setPixelSize(fSmallFontSize);
  for (const TTick& t : Ticks()) {
    QRectF textRect;
    if (fUIOrientation == mdSextant) {
      // Screen y grows downwards, so the position is flipped to make angles increase upwards.
      const double y = h - t.xy;
      p.drawLine(QPointF(15, y), QPointF(t.reach, y));
      textRect = QRectF(QPointF(35, y - 8), QPointF(85, y + 8));
    } else {
      p.drawLine(QPointF(t.xy, h - t.reach), QPointF(t.xy, h - 15));
      textRect = fUIOrientation == mdCompass
                     ? QRectF(QPointF(t.xy - 15, 2), QPointF(t.xy + 15, 20))
                     : QRectF(QPointF(t.xy - 20, 2), QPointF(t.xy + 20, 35));
    }
    if (t.text.isEmpty()) continue;
    // One-character labels get the large bold font: N, E, S and W, but also a single digit such as
    // the sextant's 0.
    p.setFont(t.text.size() == 1 ? large : small);
    const int align =
        fUIOrientation == mdSextant ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    p.drawText(textRect, align, t.text);
  }
}
