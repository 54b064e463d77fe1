// The chart tool window's "get Winds " button: the server settings come from the data folder,
// the grid around the chart's centre arrives as the window's cube, the console says so.
#include <QElapsedTimer>
#include <QPushButton>

#include "regatta_ui_fixture.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "routing/ui/wind_grid_download.h"

TEST_F(RegattaWindowTest, ChartWindowGetWindsKeepsTheServersCube) {
  TFormCartaTolvar w;  // never shown: no coastline load
  w.ChartView().InitEscala({-23.5, 45.5}, 20);
  auto* getWinds = w.findChild<QPushButton*>("btnGetWinds");
  ASSERT_NE(getWinds, nullptr);
  getWinds->click();
  QElapsedTimer t;
  t.start();
  while (!w.WindCube() && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(w.WindCube()) << w.ConsoleText().toStdString();
  EXPECT_TRUE(w.ConsoleText().contains("Wind update started..."));
  EXPECT_TRUE(w.ConsoleText().contains("Winds Ok"));
  EXPECT_GT(w.WindCube()->upToForecast(), 0);
  // The cube's header line stays, and a plain line under it says the grid is the server's own
  // model, not a NOAA download.
  const QString console = w.ConsoleText();
  const int header = console.indexOf("NOAA GFS grib");
  ASSERT_GE(header, 0) << console.toStdString();
  EXPECT_GT(console.indexOf("Wind grid: the regatta server's synthetic wind model", header), header)
      << console.toStdString();
  // The chart shows the same winds as a grid of points, one per node.
  ASSERT_EQ(w.ChartView().Model().Winds().fWindGrids.size(), 1u);
  EXPECT_EQ(w.ChartView().Model().Winds().fWindGrids[0]->fWindPts.size(),
            size_t(w.WindCube()->NumCols()) * size_t(w.WindCube()->NumRows()));
  double dir, speed;
  EXPECT_TRUE(w.ChartView().Model().Winds().GetWindAtPosition(-23.5, 45.5, dir, speed));
}

TEST_F(RegattaWindowTest, ChartWindowGetWindsWithoutSettingsSaysSo) {
  QFile::remove(QString::fromStdString(RegattaSettingsPath(fDir.path().toStdString())));
  TFormCartaTolvar w;
  auto* getWinds = w.findChild<QPushButton*>("btnGetWinds");
  ASSERT_NE(getWinds, nullptr);
  getWinds->click();
  EXPECT_TRUE(w.ConsoleText().contains("No wind server settings"));
  EXPECT_FALSE(w.WindCube());
  EXPECT_FALSE(w.WindDownload()->fDownloadingWG);
}
