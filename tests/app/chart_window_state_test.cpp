// The chart tool window's state box: the chart's properties come back in the next window, and
// nothing of the coastline does: a window whose folder has no high-resolution file never counts
// that resolution as loaded, whatever the window before it had loaded.
#include <gtest/gtest.h>

#include <QDir>

#include "main_window_fixture.h"
#include "app/chart_window/form_carta_tolvar.h"

TEST(ChartWindowState, PropertiesComeBackAndTheCoastlineDoesNot) {
  TTempDataFolder data;
  const QString coast = data.Path() + "coast/";
  ASSERT_TRUE(QDir().mkpath(coast));
  WriteIslands(coast + "gshhs_h.b", {{46.3, -24.0, 0.01}});
  bool grid;
  {
    TFormCartaTolvar a;
    a.fChartFolder = coast;
    a.FormShow();
    a.ChartView().WaitForChartLoad();
    ASSERT_TRUE(a.ChartView().Model().HiChartLoaded());
    grid = !a.ChartView().ShowGrid();
    a.ChartView().SetShowGrid(grid);
    chart::TWindDisplay d = a.ChartView().Model().WindDisplay();
    d.fWindArrowSizeFactor = 2.5f;
    a.ChartView().Model().SetWindDisplay(d);
  }  // closing the window writes its state box into the data folder
  ASSERT_TRUE(QFile::exists(data.Path() + "state.ini"));
  TFormCartaTolvar b;
  EXPECT_EQ(b.ChartView().ShowGrid(), grid);
  EXPECT_FLOAT_EQ(b.ChartView().Model().WindDisplay().fWindArrowSizeFactor, 2.5f);
  EXPECT_FALSE(b.ChartView().Model().HiChartLoaded());
  b.fChartFolder = data.Path();  // no coastline file here
  b.FormShow();
  b.ChartView().WaitForChartLoad();
  EXPECT_FALSE(b.ChartView().Model().HiChartLoaded());
  EXPECT_FALSE(b.ConsoleText().contains("error reading chart state"));
}
