#include "app/window_fit.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// A title bar and a thin border, until the window manager tells the real ones.
const QMargins kAssumedFrame(4, 32, 4, 4);
// The window manager frames a new window a moment after it is mapped.
const int kFramedAfterMs = 300;

QMargins FrameOf(const QWidget* w) {
  const QRect g = w->geometry(), f = w->frameGeometry();
  const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                   f.bottom() - g.bottom());
  return m.isNull() ? kAssumedFrame : m;
}

// sizeOnly: a window the program has not placed is left for the window manager to place; it is
// only given a size that fits.
void Fit(QWidget* w, bool sizeOnly) {
  const QScreen* screen = w->screen();
  if (!screen) return;
  QRect target = FitInside(w->geometry(), FrameOf(w), screen->availableGeometry());
  if (sizeOnly) target.moveTopLeft(w->geometry().topLeft());
  if (target.width() < w->minimumWidth() || target.height() < w->minimumHeight()) {
    // A layout that asks for more than the screen has gives way: the window fits, its
    // contents get less room.
    if (w->layout()) w->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    w->setMinimumSize(std::min(w->minimumWidth(), target.width()),
                      std::min(w->minimumHeight(), target.height()));
  }
  if (target == w->geometry()) return;
  if (sizeOnly)
    w->resize(target.size());
  else
    w->setGeometry(target);
}

class TScreenFit final : public QObject {
 public:
  explicit TScreenFit(QWidget* w) : QObject(w), fWindow(w) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      Fit(fWindow, !fWindow->testAttribute(Qt::WA_Moved));
      QPointer<QWidget> w(fWindow);
      QTimer::singleShot(kFramedAfterMs, this, [w] {
        if (w && w->isVisible()) Fit(w, false);
      });
    }
    return false;
  }

 private:
  QWidget* fWindow;
};

}  // namespace

QRect FitInside(const QRect& client, const QMargins& frame, const QRect& available) {
  const int maxW = std::max(1, available.width() - frame.left() - frame.right());
  const int maxH = std::max(1, available.height() - frame.top() - frame.bottom());
  const int w = std::min(client.width(), maxW), h = std::min(client.height(), maxH);
  const int x = std::clamp(client.x(), available.left() + frame.left(),
                           available.left() + frame.left() + maxW - w);
  const int y = std::clamp(client.y(), available.top() + frame.top(),
                           available.top() + frame.top() + maxH - h);
  return QRect(x, y, w, h);
}

void KeepOnScreen(QWidget* window) {
  window->installEventFilter(new TScreenFit(window));
  if (window->isVisible()) Fit(window, false);
}
