// The main window's panels on their own: the monitor bar's race labels, and the control panel's
// open and closed places and its autopilot controls.
#include <gtest/gtest.h>

#include "app/control_panel.h"
#include "app/monitor_bar.h"
#include "qt_test_app.h"

TEST(MonitorBar, RaceLabelsClearWhenTheRaceEndsAndTheBarGrowsWithALongerTimer) {
  TestApp();
  QWidget window;
  TMonitorBar bar(&window);
  bar.move(TMonitorBar::kShownLeft, 40);
  bar.ShowRace(true, "Santos Cup");
  bar.ShowRaceRank(true, 3);
  bar.ShowRaceTimer("00:05");
  EXPECT_EQ(bar.RaceNameLabel()->text(), "Santos Cup");
  EXPECT_EQ(bar.RaceRankLabel()->text(), "3");
  bar.ShowRaceRank(true, 0);
  EXPECT_EQ(bar.RaceRankLabel()->text(), "") << "no rank yet";
  // The rank is put back so that its label has text to lose when the race ends below.
  bar.ShowRaceRank(true, 3);
  // Measured after the name, rank and short timer are set, so only the longer timer text can
  // account for the growth.
  const int width = bar.width();
  bar.ShowRaceTimer("1 12:00:05 and a much longer text");
  EXPECT_GT(bar.width(), width);
  EXPECT_EQ(bar.pos(), QPoint(TMonitorBar::kShownLeft, 40)) << "it grows where it stands";
  bar.ShowRace(false, QString());
  EXPECT_EQ(bar.RaceNameLabel()->text(), "");
  EXPECT_EQ(bar.RaceRankLabel()->text(), "");
  EXPECT_EQ(bar.RaceTimerLabel()->text(), "");
  EXPECT_TRUE(bar.Shown());
  // Shown goes by where the bar stands: ending the race left it shown, while a left edge of -10
  // counts as put away.
  bar.move(-10, 40);
  EXPECT_FALSE(bar.Shown());
}

TEST(ControlPanel, OpenAndClosedPlacesAndTheAutopilotInPlaceOfTheRudder) {
  TestApp();
  QWidget window;
  window.resize(1280, 800);
  TControlPanel panel(&window);
  window.show();
  const int H = 800;
  panel.move(0, panel.TopFor(true, H));
  EXPECT_TRUE(panel.IsOpen(H));
  // In a window 800 high the open panel's bottom edge lies at 785.
  EXPECT_EQ(panel.y() + panel.height(), H - 15);
  panel.move(0, panel.TopFor(false, H));
  EXPECT_FALSE(panel.IsOpen(H));
  EXPECT_EQ(H - panel.y(), panel.StripHeight() - 1) << "only the instrument strip in view";

  EXPECT_FALSE(panel.AutopilotShown());
  panel.ShowAutopilot(true, 2);
  EXPECT_TRUE(panel.AutopilotShown());
  EXPECT_TRUE(panel.RudderBar()->isHidden());
  EXPECT_EQ(panel.AutopilotSwitch()->Frame(), 2);
  panel.ShowAutopilot(false, 0);
  EXPECT_FALSE(panel.AutopilotShown());
  EXPECT_FALSE(panel.RudderBar()->isHidden());

  int sheets = 0;
  panel.OnMainSheet = [&] { ++sheets; };
  // Setting the value from code reaches OnMainSheet too, once for the one change.
  panel.MainSheetBar()->setValue(20);
  EXPECT_EQ(sheets, 1);
  panel.SetJibRope(1);
  // The rope's left edge is a negative offset built from the jib bar's place: a bar 100 wide at x
  // 10 would give -(85 + 10 + 60) = -155.
  EXPECT_EQ(panel.JibRope()->Left(),
            -(panel.JibSheetBar()->width() * 0.85 + panel.JibSheetBar()->x() + 60));
}
