#include "app/panel_widgets.h"

#include <QFontMetrics>
#include <QPropertyAnimation>

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int px, bool bold) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  QFont f = l->font();
  f.setPixelSize(px);
  f.setBold(bold);
  l->setFont(f);
  if (text.isEmpty() || text[0].isDigit() || text == "-")
    l->setMinimumWidth(QFontMetrics(f).horizontalAdvance("-359.9\u00B0"));
  return l;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  return b;
}

void SlideTo(QWidget* w, QPoint target) {
  auto* a = new QPropertyAnimation(w, "pos", w);
  a->setDuration(500);
  a->setEasingCurve(QEasingCurve::OutQuad);
  a->setStartValue(w->pos());
  a->setEndValue(target);
  a->start(QAbstractAnimation::DeleteWhenStopped);
}
