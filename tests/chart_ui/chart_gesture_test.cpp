// The pan gesture moves the chart with the hand tool only. Two fingers dragged over a shown
// control go through the platform's gesture recognition; a filter hands the control only the
// pan gesture so made (the pinch the same fingers make, and the mouse drag made from the first
// finger, move the chart with any tool by design, and would hide what the pan gesture does).
#include <gtest/gtest.h>

#include <QGestureEvent>
#include <QPointingDevice>
#include <QTest>

#include "chart_fixture.h"

namespace {

class TPanGestureOnly : public QObject {
 public:
  int pans = 0;  // pan gestures handed on while updated

 protected:
  bool eventFilter(QObject* aWatched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
        return true;  // taken: no mouse drag is made of them
      case QEvent::Gesture: {
        if (fForwarding) return false;
        auto* ge = static_cast<QGestureEvent*>(e);
        if (QGesture* pan = ge->gesture(Qt::PanGesture)) {
          pans += pan->state() == Qt::GestureUpdated;
          QGestureEvent only({pan});
          fForwarding = true;
          QApplication::sendEvent(aWatched, &only);
          fForwarding = false;
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  bool fForwarding = false;
};

// Two fingers 60 px apart pressed at aFrom, dragged by aBy in steps, and lifted.
void TwoFingerDrag(QWidget* w, QPointingDevice* dev, QPoint aFrom, QPoint aBy) {
  const QPoint second = aFrom + QPoint(60, 0);
  QTest::touchEvent(w, dev).press(0, aFrom, w).press(1, second, w);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    const QPoint d = aBy * i / steps;
    QTest::touchEvent(w, dev).move(0, aFrom + d, w).move(1, second + d, w);
  }
  QTest::touchEvent(w, dev).release(0, aFrom + aBy, w).release(1, second + aBy, w);
  QApplication::processEvents();
}

}  // namespace

TEST(ChartGestures, ThePanGestureMovesTheChartWithTheHandToolOnly) {
  TestApp();
  static QPointingDevice* dev = QTest::createTouchDevice();
  TfmxLogCarta c;
  c.resize(600, 400);
  c.setAttribute(Qt::WA_AcceptTouchEvents);
  TPanGestureOnly filter;
  c.installEventFilter(&filter);
  c.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
  const QPoint from(200, 200), by(80, 40);
  struct Case {
    TTipoFerramentaCarta tool;
    bool pans;
  };
  for (const Case& t : {Case{fcHandDrag, true}, Case{fcMeasure, false}, Case{fcRoute, false}}) {
    c.InitEscala({-23.0, 43.0}, 4.0);
    c.SetFerramenta(t.tool);
    const TLatLon under = c.ScreenToLatLon(from);
    const int pansBefore = filter.pans;
    TwoFingerDrag(&c, dev, from, by);
    ASSERT_GT(filter.pans, pansBefore) << "no pan gesture was made";
    const TLatLon now = c.ScreenToLatLon(from);
    const QPointF moved = c.LatLonToScreen(under) - QPointF(from);
    if (t.pans) {
      // The position that was under the fingers is under them again, as far as they went.
      EXPECT_NEAR(moved.x(), by.x(), 1.5) << int(t.tool);
      EXPECT_NEAR(moved.y(), by.y(), 1.5) << int(t.tool);
    } else {
      EXPECT_DOUBLE_EQ(now.lat, under.lat) << int(t.tool);
      EXPECT_DOUBLE_EQ(now.lon, under.lon) << int(t.tool);
    }
  }
}
