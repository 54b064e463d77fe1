// How the program's windows meet the player: fitted to the screen, the chart window brought to
// the front, a message box readable, the overlays clear of the boat and of each other.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/first_run_hint.h"
#include "app/window_fit.h"
#include "main_window_fixture.h"

namespace {

// The darkest and the lightest grey of a widget as its window paints it.
std::pair<int, int> GreyRange(QWidget* w) {
  QWidget* top = w->window();
  const QImage img = top->grab(QRect(w->mapTo(top, QPoint(0, 0)), w->size())).toImage();
  int lo = 255, hi = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const int g = qGray(img.pixel(x, y));
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
  return {lo, hi};
}

QPoint BoatOnScreen(TMainWindowFixture& f) {
  const b2Vec2 hull = f.scene().m_Sailboat->getBoatPosition();
  return f.form->Camera().worldToScreen(QPointF(hull.x, hull.y)).toPoint();
}

}  // namespace

TEST(WindowFit, WindowsAreShrunkThenMovedIntoTheAvailableArea) {
  const QMargins frame(4, 30, 4, 4);
  struct Case {
    const char* name;
    QRect screen, client, expected;
  } cases[] = {
      {"a 1280 x 800 window on a 1280 x 800 screen loses the title bar's height",
       {0, 0, 1280, 800}, {0, 0, 1280, 800}, {4, 30, 1272, 766}},
      {"a window that fits stays where it is", {0, 0, 1600, 1000}, {100, 120, 351, 624},
       {100, 120, 351, 624}},
      {"a window hanging off the bottom moves up", {0, 0, 1600, 1000}, {900, 600, 351, 624},
       {900, 372, 351, 624}},
      {"a panel at the top of the screen: the area starts below it", {0, 28, 1920, 1052},
       {0, 0, 800, 600}, {4, 58, 800, 600}},
      {"off the left edge on a second screen", {1920, 0, 1280, 1024}, {1800, 10, 800, 600},
       {1924, 30, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect r = FitInside(c.client, frame, c.screen);
    EXPECT_EQ(r, c.expected);
    EXPECT_TRUE(c.screen.contains(r.marginsAdded(frame)));
  }
}

TEST(WindowFit, MainAndChartWindowsFitTheScreenTheyOpenOn) {
  TMainWindowFixture f;
  // A window whose layout asks for more than the screen has gives way too.
  QWidget tall;
  tall.setMinimumSize(300, 5000);
  QWidget* windows[] = {f.form.get(), f.carta.get(), &tall};
  for (QWidget* w : windows) KeepOnScreen(w);
  f.form->resize(4000, 3000);
  f.form->show();
  f.carta->hide();
  f.carta->move(-500, 2000);
  f.carta->show();
  tall.show();
  const QRect area = f.form->screen()->availableGeometry();
  for (QWidget* w : windows) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(area.contains(w->frameGeometry())) << area.width() << " x " << area.height();
  }
  // The main window's bottom bar is inside the window, so on the screen.
  EXPECT_LE(f.form->ControlPanel()->geometry().bottom(), f.form->height());
}

TEST(MainWindowWindows, ChartButtonBringsAnOpenChartWindowToTheFront) {
  TMainWindowFixture f;
  f.form->show();
  ASSERT_TRUE(f.carta->isVisible()) << "the first activation opens the chart window";
  f.form->activateWindow();
  QApplication::setActiveWindow(f.form.get());
  ASSERT_FALSE(f.carta->isActiveWindow());
  // Behind the main window: the click shows it, it does not hide it.
  f.form->ToolBar()->ChartButton()->click();
  EXPECT_TRUE(f.carta->isVisible());
  EXPECT_EQ(f.carta->windowTitle(), "TARV chart");
  // In front: the click hides it.
  QApplication::setActiveWindow(f.carta.get());
  f.form->ToolBar()->ChartButton()->click();
  EXPECT_FALSE(f.carta->isVisible());
  f.form->ToolBar()->ChartButton()->click();
  EXPECT_TRUE(f.carta->isVisible());
}

TEST(MainWindowWindows, ResetQuestionIsDarkTextOnTheDialogsLightGround) {
  TMainWindowFixture f;
  f.form->show();
  QMessageBox* box =
      f.form->NewMessageBox(QMessageBox::Question, "Reset boat?", QMessageBox::Yes | QMessageBox::No);
  box->show();
  QLabel* text = nullptr;
  for (QLabel* l : box->findChildren<QLabel*>())
    if (l->text() == "Reset boat?") text = l;
  ASSERT_NE(text, nullptr);
  const auto [dark, light] = GreyRange(text);
  EXPECT_LT(dark, 90) << "the text is dark";
  EXPECT_GT(light, 170) << "on a light ground";
  for (QAbstractButton* b : box->buttons()) {
    const auto [bd, bl] = GreyRange(b);
    EXPECT_LT(bd, 90) << b->text().toStdString();
    EXPECT_GT(bl - bd, 80) << b->text().toStdString();
  }
  box->close();
}

TEST(MainWindowWindows, RaceLabelsAreWholeAndTheBoardLeavesTheBoatInView) {
  for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(1024, 600)}) {
    SCOPED_TRACE(size.width());
    TMainWindowFixture f;
    f.form->resize(size);
    f.form->show();
    f.Frame(1.0 / 30);
    f.regatta.inRace = true;
    f.regatta.raceName = "Santos Coastal Trophy 2026";
    f.regatta.raceStart = NowUTC() + 2.5;  // more than a day ahead: the longest timer text
    f.regatta.classif = 12;
    f.host->updateRegattaLabels();
    for (QLabel* l : {f.form->MonitorBar()->RaceNameLabel(), f.form->MonitorBar()->RaceTimerLabel(), f.form->MonitorBar()->RaceRankLabel()}) {
      SCOPED_TRACE(l->objectName().toStdString());
      EXPECT_GE(l->width(), l->sizeHint().width()) << "clipped: " << l->text().toStdString();
      EXPECT_TRUE(f.form->MonitorBar()->rect().contains(l->geometry()));
    }
    EXPECT_FALSE(f.form->MonitorBar()->RaceRankLabel()->geometry().intersects(
        f.form->MonitorBar()->RaceTimerLabel()->geometry()));
    // A long boat name given at the login widens the tool bar: no button is cut.
    f.host->SetBoatnameLabels("Tarvik Explorer II");
    EXPECT_GE(f.form->ToolBar()->BoatNameLabel()->width(), f.form->ToolBar()->BoatNameLabel()->sizeHint().width());
    EXPECT_TRUE(f.form->rect().contains(f.form->ToolBar()->geometry()));
    f.host->LogTARVmsgBox("You're logged in");
    ASSERT_TRUE(f.form->MessageBoard()->isVisible());
    const QRect board = f.form->MessageBoard()->geometry();
    EXPECT_FALSE(board.adjusted(-40, -40, 40, 40).contains(BoatOnScreen(f)))
        << "the board covers the boat";
    EXPECT_FALSE(board.intersects(f.form->ControlPanel()->geometry()));
    EXPECT_TRUE(f.form->rect().contains(board));
  }
}

TEST(MainWindowWindows, FirstRunHintShowsUntilDismissedOnce) {
  TMainWindowFixture f;
  f.form->show();
  ASSERT_NE(f.form->FirstRunHint(), nullptr);
  EXPECT_TRUE(f.form->FirstRunHint()->isVisible()) << "a new player sees the note";
  EXPECT_FALSE(f.form->FirstRunHint()->geometry().contains(BoatOnScreen(f)));
  {
    // Not dismissed: it comes back at the next start.
    TFormSailboatApp again(&f.regatta, nullptr);
    again.FormActivate();
    EXPECT_FALSE(again.FirstRunHint()->isHidden());
  }
  f.form->FirstRunHint()->btnGotIt->click();
  EXPECT_FALSE(f.form->FirstRunHint()->isVisible());
  TFormSailboatApp next(&f.regatta, nullptr);
  next.FormActivate();
  EXPECT_TRUE(next.FirstRunHint()->isHidden()) << "dismissed once, remembered";
}
