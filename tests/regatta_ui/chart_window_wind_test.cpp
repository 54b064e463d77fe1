// The chart tool window's "get Winds " button: the server settings come from the data folder,
// the grid around the chart's centre arrives as the window's cube, the console says so.
#include <QElapsedTimer>
#include <QPushButton>

#include "regatta_ui_fixture.h"
#include "routing/ui/form_carta_tolvar.h"
#include "routing/ui/wind_grid_download.h"

TEST_F(RegattaWindowTest, ChartWindowGetWindsKeepsTheServersCube) {
  TFormCartaTolvar w;  // never shown: no coastline load
  w.fCarta1->InitEscala({-23.5, 45.5}, 20);
  ASSERT_NE(w.btnGetWinds, nullptr);
  w.btnGetWinds->click();
  QElapsedTimer t;
  t.start();
  while (!w.fWindCube && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(w.fWindCube) << w.Memo1->toPlainText().toStdString();
  EXPECT_TRUE(w.Memo1->toPlainText().contains("Wind update started..."));
  EXPECT_TRUE(w.Memo1->toPlainText().contains("Winds Ok"));
  EXPECT_GT(w.fWindCube->upToForecast(), 0);
  // The grid is the server's own model, not a NOAA download.
  EXPECT_FALSE(w.Memo1->toPlainText().contains("NOAA")) << w.Memo1->toPlainText().toStdString();
  EXPECT_TRUE(w.Memo1->toPlainText().contains("regatta server's synthetic wind model"));
  // The chart shows the same winds as a grid of points, one per node.
  ASSERT_EQ(w.fCarta1->Model().Winds().fWindGrids.size(), 1u);
  EXPECT_EQ(w.fCarta1->Model().Winds().fWindGrids[0]->fWindPts.size(),
            size_t(w.fWindCube->NumCols()) * size_t(w.fWindCube->NumRows()));
  double dir, speed;
  EXPECT_TRUE(w.fCarta1->Model().Winds().GetWindAtPosition(-23.5, 45.5, dir, speed));
}

TEST_F(RegattaWindowTest, ChartWindowGetWindsWithoutSettingsSaysSo) {
  QFile::remove(QString::fromStdString(RegattaSettingsPath(fDir.path().toStdString())));
  TFormCartaTolvar w;
  w.btnGetWinds->click();
  EXPECT_TRUE(w.Memo1->toPlainText().contains("No wind server settings"));
  EXPECT_FALSE(w.fWindCube);
  EXPECT_EQ(w.fWindDownload->fThreadGetWindGrid, nullptr);
}
