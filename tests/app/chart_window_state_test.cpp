// The chart tool window's state box: the chart's properties come back in the next window, and
// nothing of the coastline does: a window whose folder has no high-resolution file never counts
// that resolution as loaded, whatever the window before it had loaded.
#include <gtest/gtest.h>

#include <QDir>

#include "main_window_fixture.h"
#include "routing/ui/form_carta_tolvar.h"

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
    a.fCarta1->WaitForChartLoad();
    ASSERT_TRUE(a.fCarta1->Model().HiChartLoaded());
    grid = !a.fCarta1->ShowGrid();
    a.fCarta1->SetShowGrid(grid);
    chart::TWindDisplay d = a.fCarta1->Model().WindDisplay();
    d.fWindArrowSizeFactor = 2.5f;
    a.fCarta1->Model().SetWindDisplay(d);
  }  // closing the window writes its state box into the data folder
  ASSERT_TRUE(QFile::exists(data.Path() + "state.ini"));
  TFormCartaTolvar b;
  EXPECT_EQ(b.fCarta1->ShowGrid(), grid);
  EXPECT_FLOAT_EQ(b.fCarta1->Model().WindDisplay().fWindArrowSizeFactor, 2.5f);
  EXPECT_FALSE(b.fCarta1->Model().HiChartLoaded());
  b.fChartFolder = data.Path();  // no coastline file here
  b.FormShow();
  b.fCarta1->WaitForChartLoad();
  EXPECT_FALSE(b.fCarta1->Model().HiChartLoaded());
  EXPECT_FALSE(b.Memo1->toPlainText().contains("error reading chart state"));
}
