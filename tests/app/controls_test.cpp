#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <cmath>

#include "app/compass_control.h"
#include "app/history_dots.h"
#include "app/image_sequence.h"
#include "app/zel_float_animation.h"
#include "main_window_fixture.h"
#include "util/units.h"

TEST(CompassTape, CourseFiveShowsNorthFiveDegreesLeftOfTheMark) {
  TestApp();
  TfmxCompassControl c;
  c.resize(120, 40);
  c.SetCenterAngle(5);
  const auto ticks = c.Ticks();
  ASSERT_EQ(ticks.size(), 21u);  // -5 .. 15
  EXPECT_DOUBLE_EQ(ticks.front().angle, -5);
  EXPECT_DOUBLE_EQ(ticks.back().angle, 15);
  EXPECT_TRUE(ticks.back().text.isEmpty());
  const auto north =
      std::find_if(ticks.begin(), ticks.end(), [](const auto& t) { return t.text == "N"; });
  ASSERT_NE(north, ticks.end());
  EXPECT_DOUBLE_EQ(north->xy, c.CenterXY() - 5 * c.CenterXY() / 10);
  EXPECT_DOUBLE_EQ(c.XY2Angle(c.Angle2XY(7.25)), 7.25);
  EXPECT_EQ(std::find_if(ticks.begin(), ticks.end(),
                         [](const auto& t) {
                           return t.angle == -2;  // 358: a minor tick
                         })
                ->reach,
            17);
  c.SetScaleTickSz(0);
  EXPECT_EQ(c.ScaleTickSz(), 1);
  c.SetUIOrientation(mdHorizScale);
  c.SetScaleTickSz(0.5);
  c.SetCenterAngle(10);
  const auto scale = c.Ticks();
  EXPECT_EQ(scale.front().text, "0.00");  // tick counter 0: labelled
  EXPECT_EQ(scale.size(), 41u);
}

TEST(ImageSequence, FrameRulesAndCells) {
  TestApp();
  TZelfmxImageSequence b;
  b.resize(80, 24);
  QImage strip(240, 24, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 3; ++i)
    for (int x = 0; x < 80; ++x)
      for (int y = 0; y < 24; ++y) strip.setPixelColor(i * 80 + x, y, QColor(i * 100, 0, 0));
  b.SetAnimationBitmap(strip);
  b.SetFrameCount(3);
  b.SetFrame(2);
  EXPECT_EQ(b.Current().pixelColor(5, 5).red(), 200);
  b.SetFrame(3);
  b.SetFrame(-1);
  EXPECT_EQ(b.Frame(), 2);
  b.SetFrameCount(2);
  EXPECT_EQ(b.Frame(), 0);
  EXPECT_EQ(b.Current().pixelColor(5, 5).red(), 0);
  b.SetFrameCount(4);
  b.SetRowCount(2);
  EXPECT_EQ(b.FrameRect(3), QRect(80, 24, 80, 24));
}

TEST(SailView, PausedShowsOnlyPausedAndRunningShowsTheBoat) {
  TMainWindowFixture f;
  f.form->show();
  f.Frame(1.0 / 30);
  const QImage running = f.form->grab().toImage();
  // The boat's hull (white) sits at the centre of the paint box.
  const QPoint c(f.form->width() / 2, f.form->height() / 2);
  int white = 0;
  for (int dx = -30; dx <= 30; ++dx)
    for (int dy = -60; dy <= 60; ++dy) {
      const QColor px = running.pixelColor(c + QPoint(dx, dy));
      if (px.red() > 200 && px.green() > 200 && px.blue() > 200) ++white;
    }
  EXPECT_GT(white, 100);
  f.form->ToolBar()->PauseButton()->click();
  f.Frame(1.0 / 30);
  const QImage paused = f.form->grab().toImage();
  int salmon = 0, bright = 0;
  for (int dx = -30; dx <= 30; ++dx)
    for (int dy = -60; dy <= 60; ++dy) {
      const QColor px = paused.pixelColor(c + QPoint(dx, dy));
      if (px.red() > 200 && px.green() > 200 && px.blue() > 200) ++bright;
      if (px.red() > 150 && px.green() < 160 && px.blue() < 140) ++salmon;
    }
  EXPECT_EQ(bright, 0);
  EXPECT_GT(salmon, 5);
  if (const QByteArray dir = qgetenv("SAIL_SCREENSHOT_DIR"); !dir.isEmpty()) {
    running.save(QString(dir) + "/tarv_moored.png");
    paused.save(QString(dir) + "/tarv_paused.png");
  }
}

TEST(SailView, ReleasedBoatSailsOnABeamReachUnderTheTrackBars) {
  TMainWindowFixture f({{46.495, -23.497, 0.01}});
  f.WaitForChart();
  f.form->show();
  f.regatta.hasWind = true;
  f.regatta.tws = 15;
  f.regatta.twd = 270;  // from the west; the boat points north: a beam reach
  f.host->doUpdateWindFromTARV();
  f.form->ControlPanel()->MainSheetBar()->setValue(40);
  f.form->ControlPanel()->JibSheetBar()->setValue(40);
  f.form->DoReleaseBoat();
  for (int i = 0; i < 30 * 20; ++i) f.Frame(1.0 / 30);
  const double knots = f.scene().m_Sailboat->State().speed * kKnotsPerMetrePerSecond;
  EXPECT_GT(knots, 1.0);
  EXPECT_NE(f.form->WindPanel()->AWSLabel()->text(), "-");
  if (const QByteArray dir = qgetenv("SAIL_SCREENSHOT_DIR"); !dir.isEmpty()) {
    f.form->grab().save(QString(dir) + "/tarv_sailing.png");
    f.carta->grab().save(QString(dir) + "/tarv_chart.png");
    f.form->OptionsPanel()->show();
    f.form->DrawerMenu()->show();
    f.form->DebugPanel()->show();
    f.host->LogTARVmsgBox("Hello TARV. This is a test");
    f.form->grab().save(QString(dir) + "/tarv_panels.png");
  }
}

// A check against the real coastline files (skipped unless SAIL_REAL_DATA_DIR names the folder
// that holds them): the three files load in the background and the release button turns.
TEST(RealData, CoastlinesLoadInTheBackgroundAndAllowRelease) {
  const QByteArray real = qgetenv("SAIL_REAL_DATA_DIR");
  if (real.isEmpty()) GTEST_SKIP() << "SAIL_REAL_DATA_DIR not set";
  TMainWindowFixture f;
  f.WaitForChart();  // the fixture's empty folder: nothing loads
  f.carta->fChartFolder = QString(real);
  f.carta->ChartView().Model().StartCoastlineLoad(f.carta->fChartFolder.toStdString());
  QElapsedTimer t;
  t.start();
  f.WaitForChart();
  printf("coastlines loaded in %lld ms\n", static_cast<long long>(t.elapsed()));
  EXPECT_EQ(f.form->ToolBar()->ReleaseButton()->text(), "Release boat");
  f.host->setBoatLatLon(-24.05, 46.30);  // off Santos
  f.form->RebuildTerrain();
  printf("polygons around the boat: %d\n", f.form->PolyCache().Count());
  f.form->DoReleaseBoat();
  for (int i = 0; i < 60; ++i) f.Frame(1.0 / 30);
  if (const QByteArray dir = qgetenv("SAIL_SCREENSHOT_DIR"); !dir.isEmpty()) {
    f.form->show();
    f.form->WheelZoom(-120);
    for (int i = 0; i < 30; ++i) f.form->WheelZoom(-120);
    f.Frame(1.0 / 30);
    f.form->grab().save(QString(dir) + "/tarv_real_coast.png");
    f.carta->ChartView().InitEscala({-23.98, 46.3}, 1.0);
    f.carta->grab().save(QString(dir) + "/tarv_real_chart.png");
  }
}

TEST(SailView, HistoryDotsGrowForThirtySecondsThenThinOutUpToAnHour) {
  struct {
    double age;
    int index;
    bool drawn;
    double q;
  } cases[] = {
      {0, 7, true, 0},      {5, 7, true, 0.5},    {6, 7, true, 0.2},   {30, 3, true, 1},
      {45, 5, true, 1},     {45, 6, false, 0},    {200, 20, true, 1},  {200, 25, false, 0},
      {3600, 120, true, 1}, {3600, 61, false, 0}, {3601, 0, false, 0},
  };
  for (const auto& c : cases) {
    double q = -1;
    EXPECT_EQ(HistoryDotWeight(c.age, c.index, q), c.drawn) << c.age << " s, item " << c.index;
    if (c.drawn) {
      EXPECT_DOUBLE_EQ(q, c.q) << c.age;
    }
  }
}
