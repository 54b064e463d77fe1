// The chart window and the boat's position reports: the chart follows the boat only until the
// user moves the view (the GPS button turns following back on), a forecast hour and a routing
// start the user chose survive every report, and chart work reaches the disk seconds after it
// was made, without a quit.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTest>

#include "main_window_fixture.h"
#include "routing/ui/frame_weather_routing.h"
#include "wind/wind_cube.h"

namespace {

// A uniform cube around the boat, forecast a day before the fixture's clock, 12-hourly for 3 days.
std::unique_ptr<TWindCube> CubeAroundTheBoat(TDateTime aNow) {
  auto cube = std::make_unique<TWindCube>(5, 5, 7);
  cube->fLatMin = -26;
  cube->fLonMin = 44;
  cube->fGridRes = 1;
  cube->fForecastInterval = 0.5;
  cube->fTimestamp = aNow - 1;
  for (int k = 0; k < 7; ++k)
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWD = 90;
        n->TWS = 10;
        n->Pressure = 1013;
      }
  return cube;
}

// A press, a move and a release with the hand tool, as a user drags the chart.
void DragChart(QWidget& aChart, QPoint aFrom, QPoint aTo) {
  QTest::mousePress(&aChart, Qt::LeftButton, {}, aFrom);
  QMouseEvent move(QEvent::MouseMove, QPointF(aTo), aChart.mapToGlobal(QPointF(aTo)),
                   Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&aChart, &move);
  QTest::mouseRelease(&aChart, Qt::LeftButton, {}, aTo);
}

}  // namespace

TEST(ChartFollowsTheBoat, PositionReportsLeaveTheViewTheHourAndTheStartTheUserChose) {
  TMainWindowFixture f;
  f.regatta.boatname = "Tarvik";
  TfmxLogCarta& chart = f.carta->ChartView();
  chart.resize(600, 400);
  f.carta->InstallWindCube(CubeAroundTheBoat(Now()));
  auto report = [&](double lat, double lon) {
    f.clock.AdvanceSeconds(60);
    f.host->setBoatLatLon(lat, lon);
    f.host->addPtToCurrentTrack();
  };

  // Nothing chosen yet: the chart, the hour and the start follow the boat.
  report(-24.0, 46.0);
  EXPECT_DOUBLE_EQ(chart.CenterLat(), -24.0);
  EXPECT_DOUBLE_EQ(f.carta->RoutingPanel()->StartPos().y, -24.0);
  const double nowHours = f.carta->SelectedForecastHours();

  // The user drags the chart away, picks the 12-hour forecast and a start of her own.
  DragChart(chart, {300, 200}, {100, 120});
  const double lat = chart.CenterLat(), lon = chart.CenterLon();
  ASSERT_NE(lat, -24.0);
  f.carta->findChild<QPushButton*>("btnF12")->click();
  const double hours = f.carta->SelectedForecastHours();
  ASSERT_NE(hours, nowHours);
  f.carta->RoutingPanel()->SetStartPos(-23.0, 45.0);  // as the pick and the point editor do

  for (int i = 1; i <= 3; ++i) report(-24.0 - 0.1 * i, 46.0);
  EXPECT_DOUBLE_EQ(chart.CenterLat(), lat);
  EXPECT_DOUBLE_EQ(chart.CenterLon(), lon);
  EXPECT_DOUBLE_EQ(f.carta->SelectedForecastHours(), hours);
  EXPECT_DOUBLE_EQ(f.carta->RoutingPanel()->StartPos().y, -23.0);
  EXPECT_DOUBLE_EQ(f.carta->RoutingPanel()->StartPos().x, 45.0);

  // The GPS button centres on the boat and follows it again; the chosen start still stays.
  f.carta->findChild<QPushButton*>("btnCenterGPS")->click();
  EXPECT_NEAR(chart.CenterLat(), -24.3, 1e-5);
  report(-24.5, 46.2);
  EXPECT_DOUBLE_EQ(chart.CenterLat(), -24.5);
  EXPECT_DOUBLE_EQ(chart.CenterLon(), 46.2);
  EXPECT_DOUBLE_EQ(f.carta->RoutingPanel()->StartPos().y, -23.0);
}

TEST(ChartWindowSaves, ChartWorkIsOnDiskSecondsAfterItWasMadeWithoutAQuit) {
  TTempDataFolder data;
  TFormCartaTolvar w;
  w.fChartFolder = data.Path();
  w.FormShow();
  w.SetSaveDelayMs(50);
  const QString file = data.Path() + "tarv.nav";
  auto saved = [&] {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  };
  // A point from the window, and a deletion the object tree makes behind the window's back
  // (found at the next tick of the one-second timer); the window is never closed in between.
  w.AddPointToBoatTrack("GPS", true, NowUTC(), {-23, 43}, "first", 0xFFFFFFFF);
  EXPECT_TRUE(QTest::qWaitFor([&] { return saved().contains("first"); }, 5000));
  EXPECT_FALSE(w.DocumentChanged());
  auto& doc = w.ChartView().Model().Document();
  w.ChartView().Model().DeleteChtObject(doc.Tracks[0].get());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !saved().contains("first"); }, 5000));
  EXPECT_FALSE(w.ChartView().Model().DocumentChanged());
}

TEST(ChartWindowState, ThePlaceTheZoomAndTheFollowingComeBack) {
  TTempDataFolder data;
  {
    TFormCartaTolvar a;
    EXPECT_TRUE(a.ChartView().ShowGrid()) << "a first start draws the grid's lines";
    a.fChartFolder = data.Path();
    a.FormShow();
    a.move(301, 170);
    a.resize(700, 500);
    a.ChartView().InitEscala({-22.9, 43.2}, 1.5);
    a.ChartView().OnUserMovedView();  // as a drag does
  }
  TFormCartaTolvar b;
  b.fChartFolder = data.Path();
  b.FormShow();
  EXPECT_EQ(b.pos(), QPoint(301, 170));
  EXPECT_EQ(b.size(), QSize(700, 500));
  EXPECT_NEAR(b.ChartView().CenterLat(), -22.9, 1e-9);
  EXPECT_NEAR(b.ChartView().CenterLon(), 43.2, 1e-9);
  EXPECT_NEAR(b.ChartView().WidthDeg(), 1.5, 1e-9);
  // The boat the user had left is not followed after the restart either.
  b.CenterAtNow({-24, 46});
  EXPECT_NEAR(b.ChartView().CenterLat(), -22.9, 1e-9);
  b.FollowBoat({-24.5, 46.5});
  EXPECT_NEAR(b.ChartView().CenterLat(), -22.9, 1e-9);
  EXPECT_NEAR(b.ChartView().CenterLon(), 43.2, 1e-9);
}
