/*
 * Draws a small boat section in a 40-unit design space scaled to the widget, with a fixed dashed
 * upright and the boat turned about the hull's deck line by the last accepted angle.
 */
#include "app/heel_indicator.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

THeelIndicator::THeelIndicator(QWidget* parent) : QWidget(parent) {
  resize(40, 40);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void THeelIndicator::SetRotation(double degrees) {
  // A tenth of a degree is below what the picture shows: no repaint for it.
  if (std::abs(degrees - fRotation) < 0.1) return;
  // Stored only when accepted, so slow drift adds up: 0.06 is ignored, 0.12 repaints.
  fRotation = degrees;
  update();
}

void THeelIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(width(), height()) / 40.0;
  // The pivot sits at 60% of the height, leaving room for 22 units above and 14 below.
  p.translate(width() / 2.0, height() * 0.6);
  p.scale(s, s);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1, Qt::DashLine));
  p.drawLine(QPointF(0, -22), QPointF(0, 14));  // the upright
  p.rotate(fRotation);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(0, 0), QPointF(0, -22));  // mast
  QPainterPath hull;
  hull.moveTo(-10, 0);
  hull.lineTo(10, 0);
  hull.quadTo(8, 6, 0, 7);
  hull.quadTo(-8, 6, -10, 0);
  p.setBrush(QColor(255, 220, 120));
  p.setPen(QPen(Qt::black, 1));
  p.drawPath(hull);
  p.setPen(QPen(QColor(80, 80, 80), 2.5));
  p.drawLine(QPointF(0, 7), QPointF(0, 14));  // keel
}
