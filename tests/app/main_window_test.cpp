#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <cmath>

#include "app/label_formats.h"
#include "app/start_position.h"
#include "main_window_fixture.h"
#include "polars/tolvar_polar_admin.h"
#include "routing/ui/frame_weather_routing.h"
#include "util/state_box.h"

namespace {
// An island 0.01 degree square just north-east of the boat's start, and one off a second place
// (10 S, 30 W).
const std::array<double, 3> kNearStart{kDefaultStartLon - 0.005, kDefaultStartLat + 0.003, 0.01};
const std::array<double, 3> kNearSecond{29.995, -9.997, 0.01};
}  // namespace

TEST(MainWindowClock, PauseIgnoresTicksAndASingleStepAdvancesExactlyOnePhysicsStep) {
  TMainWindowFixture f;
  f.Frame(0.1);
  EXPECT_DOUBLE_EQ(f.form->PendingDeltaTime(), 0);  // consumed by the paint
  f.form->ToolBar()->PauseButton()->click();
  const long long steps = f.scene().m_worldStepCount;
  const b2Vec2 hull = f.scene().HullBody()->GetPosition();
  f.form->CadencerProgress(0.5, 1.0);
  EXPECT_DOUBLE_EQ(f.form->PendingDeltaTime(), 0);
  f.Frame(0.5);
  f.Frame(0.5);
  EXPECT_EQ(f.scene().m_worldStepCount, steps);
  EXPECT_EQ(f.scene().HullBody()->GetPosition().x, hull.x);
  EXPECT_EQ(f.form->ToolBar()->PauseButton()->text(), "Start");
  EXPECT_EQ(f.form->findChild<QPushButton*>("labPauseBoat")->text(), "Resume");

  f.form->DebugPanel()->findChild<QAbstractButton*>("btnSingleStep")->click();
  f.Frame(0.5);
  EXPECT_EQ(f.scene().m_worldStepCount, steps + 1);
  EXPECT_FALSE(f.form->Settings().singleStep);
  EXPECT_TRUE(f.form->Settings().pause);

  f.form->ToolBar()->PauseButton()->click();
  EXPECT_EQ(f.form->ToolBar()->PauseButton()->text(), "Pause");
  f.form->CadencerProgress(0.25, 3.0);
  EXPECT_DOUBLE_EQ(f.form->PendingDeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(f.form->ClockTime(), 3.0);
  // Two ticks before one paint: the frame steps the physics by both.
  f.form->CadencerProgress(0.5, 3.5);
  const double physics = f.scene().PhysicsSeconds();
  QImage img(f.form->PaintBox()->size(), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  f.form->paintboxSailboatPaint(p);
  EXPECT_NEAR(f.scene().PhysicsSeconds() - physics, 0.75, 1e-9);
}

TEST(MainWindowClock, CadencerReportsElapsedTimesFromTheClock) {
  TTempDataFolder data;
  TManualClock clock;
  TScopedClock scoped(clock);
  TXCadencer c;
  std::vector<std::pair<double, double>> ticks;
  c.FOnProgress = [&](double d, double t) { ticks.emplace_back(d, t); };
  c.SetEnabled(true);
  clock.AdvanceSeconds(0.004);
  c.Progress();
  clock.AdvanceSeconds(0.002);
  c.Progress();
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_NEAR(ticks[0].first, 0.004, 1e-12);
  EXPECT_NEAR(ticks[1].first, 0.002, 1e-12);
  EXPECT_NEAR(ticks[1].second, 0.006, 1e-12);
  c.SetEnabled(false);
  clock.AdvanceSeconds(1);
  c.SetEnabled(true);  // enabling restarts the time base
  clock.AdvanceSeconds(0.001);
  c.Progress();
  EXPECT_NEAR(ticks[2].second, 0.001, 1e-12);
}

TEST(MainWindowRelease, RefusedUntilTheHighResolutionCoastlineIsLoaded) {
  TMainWindowFixture f;  // no coastline file: it never loads, and the button says so
  EXPECT_EQ(f.form->ToolBar()->ReleaseButton()->text(), "Wait..");
  f.WaitForChart();
  EXPECT_EQ(f.form->ToolBar()->ReleaseButton()->text(), "No coastline");
  try {
    f.form->DoReleaseBoat();
    FAIL() << "release allowed";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "loading chart. wait..");
  }
  EXPECT_TRUE(f.scene().m_Sailboat->IsMoored());
  EXPECT_FALSE(f.form->ToolBar()->ReleaseButton()->isHidden());
}

TEST(MainWindowRelease, ReleasesOnceLoadedAndTheCoastlineIsInTheWorld) {
  TMainWindowFixture f({kNearStart});
  f.WaitForChart();
  EXPECT_EQ(f.form->ToolBar()->ReleaseButton()->text(), "Release boat");
  ASSERT_NE(f.form->Terrain(), nullptr);
  EXPECT_EQ(f.scene().CoastlineBody(), f.form->Terrain());
  EXPECT_GE(f.form->PolyCache().Count(), 1);
  f.form->DoReleaseBoat();
  EXPECT_FALSE(f.scene().m_Sailboat->IsMoored());
  EXPECT_TRUE(f.form->Settings().boatAnchorReleased);
  EXPECT_TRUE(f.form->ToolBar()->ReleaseButton()->isHidden());
}

TEST(MainWindowStart, BoatWithoutAStoredPositionStartsAtSeaAndARestartKeepsAStoredOne) {
  TMainWindowFixture f;
  const auto& ref = f.scene().m_Sailboat->PositionReference();
  EXPECT_DOUBLE_EQ(ref.lat, kDefaultStartLat);
  EXPECT_DOUBLE_EQ(ref.lon, kDefaultStartLon);
  EXPECT_DOUBLE_EQ(ref.lkpLat, kDefaultStartLat);
  EXPECT_DOUBLE_EQ(ref.drLon, kDefaultStartLon);
  // A scene restart (the "R" key) without a stored position goes back to the sea start...
  f.host->setBoatLatLon(-10, 30);
  f.form->ResetTest();
  EXPECT_DOUBLE_EQ(f.scene().m_Sailboat->PositionReference().lat, kDefaultStartLat);
  // ...and with one, the new scene is where the regatta window keeps the boat.
  f.regatta.storedLat = -23.98;
  f.regatta.storedLon = 46.31;
  f.form->ResetTest();
  EXPECT_DOUBLE_EQ(f.scene().m_Sailboat->PositionReference().lat, -23.98);
  EXPECT_DOUBLE_EQ(f.scene().m_Sailboat->PositionReference().lon, 46.31);
}

TEST(MainWindowReset, NewMooredSceneKeepsSailPlanAndPositionAndMovesTheTrackBars) {
  TMainWindowFixture f;
  f.regatta.hasWind = true;
  f.regatta.tws = 12;
  f.regatta.twd = 45;
  f.form->findChild<QAbstractButton*>("btnSailGenoa")->click();
  f.scene().m_Sailboat->SetOutHaulLength(0.8f);
  f.host->setBoatLatLon(-10, 30);
  f.Frame(0.5);
  ASSERT_GT(f.scene().m_stepCount, 0);
  f.form->ControlPanel()->RudderBar()->setValue(80);
  f.host->DoResetBoat();
  EXPECT_EQ(f.scene().m_stepCount, 0);  // a new scene
  EXPECT_EQ(f.form->ControlPanel()->RudderBar()->value(), 50);
  EXPECT_EQ(f.form->ControlPanel()->MainSheetBar()->value(), 56);
  EXPECT_EQ(f.form->ControlPanel()->JibSheetBar()->value(), 62);
  TSailboat& b = *f.scene().m_Sailboat;
  EXPECT_EQ(b.BowSailType(), bstGenoa);
  EXPECT_NEAR(b.getOutHaulLength(), 0.8, 1e-5);
  EXPECT_DOUBLE_EQ(b.PositionReference().lat, -10);
  EXPECT_DOUBLE_EQ(b.PositionReference().lon, 30);
  EXPECT_TRUE(b.IsMoored());
  EXPECT_FALSE(f.form->Settings().boatAnchorReleased);
  EXPECT_EQ(f.regatta.setBoatLatLonCalls, 1);
  // The wind was fetched again for the new scene.
  EXPECT_NEAR(f.scene().m_TWD, 45 * M_PI / 180, 1e-9);
  EXPECT_EQ(f.form->Session().TerrainImportLat(), 0);
  EXPECT_EQ(f.form->Session().TerrainImportLon(), 0);
}

TEST(MainWindowWind, NoWindFromTheRegattaWindowMeansCalmUntilTheDebugKeysGiveSome) {
  TMainWindowFixture f;
  f.regatta.hasWind = true;
  f.regatta.tws = 10;
  f.regatta.twd = 90;  // from the east: the air moves west
  f.host->doUpdateWindFromTARV();
  EXPECT_NEAR(f.scene().trueWind.x, -10 * 1852.0 / 3600, 1e-5);
  EXPECT_NEAR(f.scene().trueWind.y, 0, 1e-5);
  f.regatta.hasWind = false;
  f.clock.AdvanceSeconds(61);
  f.form->TimerUpdatePosicaoTimer();  // once a minute the wind is asked again
  EXPECT_EQ(f.scene().trueWind.x, 0);
  EXPECT_EQ(f.scene().trueWind.y, 0);
  EXPECT_EQ(f.scene().m_TWD, 0);
  // The debug keys give wind from a calm (the scene's 20 knots, here strengthened once), and that
  // wind holds at the next minute's refresh while the regatta window still has none.
  QTest::keyClick(f.form->PaintBox(), 'd');
  EXPECT_NEAR(f.scene().trueWind.x, 10.29 * 1.05, 1e-4);
  f.clock.AdvanceSeconds(61);
  f.form->TimerUpdatePosicaoTimer();
  EXPECT_NEAR(f.scene().trueWind.x, 10.29 * 1.05, 1e-4);
  f.regatta.hasWind = true;  // a wind from the regatta window takes over again
  f.clock.AdvanceSeconds(61);
  f.form->TimerUpdatePosicaoTimer();
  EXPECT_NEAR(f.scene().trueWind.x, -10 * 1852.0 / 3600, 1e-5);
}

TEST(MainWindowMessages, TimeStampsOncePerSecondAndClosesOnlyWhenLoggedIn) {
  for (bool logged : {false, true}) {
    TMainWindowFixture f;
    f.regatta.logged = logged;
    f.host->LogTARVmsgBox("first");
    f.host->LogTARVmsgBox("second");
    f.clock.AdvanceSeconds(1);
    f.host->LogTARVmsgBox("third");
    const QStringList lines = f.form->MessageBoard()->Memo()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(": first") && lines[0].size() == 8 + 2 + 5)
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "second");
    EXPECT_TRUE(lines[2].endsWith(": third"));
    EXPECT_FALSE(f.form->MessageBoard()->isHidden());
    f.clock.AdvanceSeconds(4);
    f.form->TimerUpdatePosicaoTimer();
    EXPECT_FALSE(f.form->MessageBoard()->isHidden()) << "closed before 5 s";
    f.clock.AdvanceSeconds(1.5);
    f.form->TimerUpdatePosicaoTimer();
    EXPECT_EQ(f.form->MessageBoard()->isHidden(), logged);
    EXPECT_EQ(f.form->Session().MessageCloseTime(), 0);
  }
}

TEST(MainWindowTerrain, ImportedEveryTwentySecondsOnlyAfterMovingAndAtOnceAfterSetBoatLatLon) {
  TMainWindowFixture f({kNearStart, kNearSecond});
  f.WaitForChart();
  const int afterLoad = f.form->Session().TerrainRebuildCount();
  EXPECT_EQ(afterLoad, 1);
  for (int i = 0; i < 30; ++i) f.Frame(1.0);  // moored: the boat does not move 0.1 nm
  EXPECT_EQ(f.form->Session().TerrainRebuildCount(), afterLoad);
  f.host->setBoatLatLon(-10, 30);
  f.Frame(1.0);  // the check runs at the next frame and imports the second island
  EXPECT_EQ(f.form->Session().TerrainRebuildCount(), afterLoad + 1);
  EXPECT_NEAR(f.form->Session().TerrainImportLat(), -10, 1e-9);
  ASSERT_EQ(f.form->PolyCache().Count(), 1);
  EXPECT_NEAR(f.form->PolyCache().Polygons[0].BoundRect.Left, 29.995, 1e-4);
  ASSERT_NE(f.form->Terrain(), nullptr);
  int edges = 0;
  for (b2Fixture* fx = f.form->Terrain()->GetFixtureList(); fx; fx = fx->GetNext()) ++edges;
  EXPECT_GE(edges, 4);
  // The 3D view's terrain picture: 10 km square, north up; the island lies 0.7 to 1.8 km north
  // of the boat and 550 m either side of it (pixels x 228..284, y 165..222).
  f.host->setBoatLatLon(-10.003, 30.0);
  f.form->RebuildTerrain();
  const QImage terrain = f.form->RenderTerrainPicture();
  ASSERT_EQ(terrain.size(), QSize(512, 512));
  EXPECT_GT(qGray(terrain.pixel(256, 195)), 200);           // land: white (blurred)
  EXPECT_LT(qGray(terrain.pixel(256 - 60, 256 + 60)), 20);  // sea: black
  // At the pole the box is undefined: nothing is imported.
  f.host->setBoatLatLon(90, 30);
  f.form->RebuildTerrain();
  EXPECT_EQ(f.form->PolyCache().Count(), 0);
  EXPECT_NEAR(f.form->Session().TerrainImportLat(), 0, 1e-9);
}

TEST(MainWindowTerrain, HullOnTheCoastlinePlaysTheCrashSound) {
  // An island whose south shore runs 2 m north of the moored hull's centre.
  TMainWindowFixture f({{kDefaultStartLon - 0.0005, kDefaultStartLat + 0.00002, 0.001}});
  f.WaitForChart();
  f.form->Settings().playSounds = true;
  for (int i = 0; i < 10; ++i) f.Frame(1.0 / 30);
  EXPECT_GE(f.regatta.crashSounds, 1);
}

TEST(MainWindowView, ZoomAnimationReachesItsTargetAndWheelZoomIsBounded) {
  TMainWindowFixture f;
  EXPECT_DOUBLE_EQ(f.form->Drawer().FScaleX, 10);
  f.form->StartZoomAnimation(1);
  f.clock.AdvanceSeconds(0.5);
  f.form->ZoomAnimation().Play();
  EXPECT_NEAR(f.form->ZoomValue(), 0.5, 1e-6);
  f.clock.AdvanceSeconds(0.52);
  f.form->ZoomAnimation().Play();
  EXPECT_NEAR(f.form->Drawer().FScaleX, 60.0 / 1852, 1e-12);  // 60 px per nautical mile
  EXPECT_FALSE(f.form->ZoomAnimation().fIsPlaying);
  for (int i = 0; i < 200; ++i) f.form->WheelZoom(-120);
  EXPECT_DOUBLE_EQ(f.form->Drawer().FScaleX, 0.01);
  for (int i = 0; i < 400; ++i) f.form->WheelZoom(120);
  EXPECT_DOUBLE_EQ(f.form->Drawer().FScaleX, 1000);
  f.form->ResetView();
  EXPECT_DOUBLE_EQ(f.form->Drawer().FScaleX, 10);
  // The camera and the drawer agree on where the world lies.
  const QPointF s = f.form->Camera().worldToScreen(QPointF(3, 4));
  EXPECT_NEAR(s.x(), f.form->Drawer().WorldToScreen(3, 4).x(), 1e-6);
  EXPECT_NEAR(s.y(), f.form->Drawer().WorldToScreen(3, 4).y(), 1e-6);
}

TEST(MainWindowView, LabelsWhileAnchoredAndTheRegattaClock) {
  TMainWindowFixture f;
  f.regatta.hasWind = true;
  f.regatta.tws = 15;
  f.regatta.twd = 270;
  f.host->doUpdateWindFromTARV();
  for (int i = 0; i < 6; ++i) f.Frame(1.0 / 30);
  EXPECT_EQ(f.form->WindPanel()->AWSLabel()->text(), "-");
  EXPECT_EQ(f.form->WindPanel()->AWDLabel()->text(), "-");
  EXPECT_EQ(f.form->MonitorBar()->KeelAngleLabel()->text(), "-");
  EXPECT_EQ(f.form->WindPanel()->TWSLabel()->text(), "15.0");
  EXPECT_EQ(f.form->WindPanel()->TWDLabel()->text(), QString::fromUtf8("270\u00B0"));
  EXPECT_EQ(f.form->WindPanel()->CardinalLabel()->text(), "W");
  EXPECT_TRUE(f.form->TimeAndPosLabel()->text().contains("24\u00B006.00'S"));

  struct {
    double spanMinutes;
    const char* text;
  } cases[] = {{-90, "-01:30"},
               {25 * 60, "1 01:00"},
               {5 + 7 / 60.0, "00:05:07"},
               {-(59 + 59 / 60.0), "-00:59:59"},
               {0, "00:00:00"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatRegattaTimer(45000 + c.spanMinutes / 1440, 45000), c.text) << c.text;
  EXPECT_EQ(FormatFPS(59.6), "fps: 60");
  EXPECT_EQ(FormatLabel("%5.1f", 3.14159), "3.1");
}

TEST(MainWindowControls, TrackBarsSailsAndAutopilot) {
  TMainWindowFixture f;
  TSailboatTest& s = f.scene();
  f.form->ControlPanel()->RudderBar()->setValue(100);
  EXPECT_DOUBLE_EQ(s.fRudderPosition, 0.75);
  f.form->ControlPanel()->JibSheetBar()->setValue(100);
  EXPECT_DOUBLE_EQ(s.fJibSheetValue, 0);
  EXPECT_EQ(f.form->ControlPanel()->JibRope()->Left(), -(f.form->ControlPanel()->JibSheetBar()->x() + 60.0));
  f.form->ControlPanel()->JibSheetBar()->setValue(30);
  f.form->findChild<QAbstractButton*>("btnSailGenoa")->click();  // takes the bar's value at once
  EXPECT_DOUBLE_EQ(s.fGenoaSheetValue, 0.7);
  EXPECT_EQ(f.form->ControlPanel()->BowSailSheetLabel()->text(), "Genoa sheet");
  f.form->findChild<QAbstractButton*>("btnSailMain")->click();  // main only: no bow value stored
  EXPECT_EQ(f.form->ControlPanel()->BowSailSheetLabel()->text(), " sheet");
  const double jib = s.fJibSheetValue, genoa = s.fGenoaSheetValue, spi = s.fSpiSheetValue;
  f.form->ControlPanel()->JibSheetBar()->setValue(90);
  EXPECT_EQ(s.fJibSheetValue, jib);
  EXPECT_EQ(s.fGenoaSheetValue, genoa);
  EXPECT_EQ(s.fSpiSheetValue, spi);
  EXPECT_EQ(f.form->ControlPanel()->JibValueLabel()->text(), "90");

  f.form->ControlPanel()->AutopilotSwitch()->click();  // on, course mode
  EXPECT_TRUE(s.getAutopilotEnabled());
  EXPECT_EQ(f.form->ControlPanel()->AutopilotSwitch()->Frame(), 1);
  EXPECT_TRUE(f.form->ControlPanel()->RudderBar()->isHidden());
  const double rudder = s.fRudderPosition;
  f.form->ControlPanel()->RudderBar()->setValue(10);
  EXPECT_EQ(s.fRudderPosition, rudder);
  f.form->ControlPanel()->AutopilotSwitch()->click();  // wind-angle mode
  EXPECT_EQ(f.form->ControlPanel()->AutopilotSwitch()->Frame(), 2);
  f.form->ControlPanel()->AutopilotSwitch()->click();  // off: rudder amidships
  EXPECT_FALSE(s.getAutopilotEnabled());
  EXPECT_EQ(f.form->ControlPanel()->RudderBar()->value(), 50);
  EXPECT_DOUBLE_EQ(s.fRudderPosition, 0.5);

  const int bodies = s.GetWorld()->GetBodyCount();
  QTest::keyClick(f.form->PaintBox(), ' ');  // the " space" button's character names no command now
  EXPECT_EQ(s.GetWorld()->GetBodyCount(), bodies);
  f.form->findChild<QAbstractButton*>("btnKeyN")->click();
  EXPECT_EQ(f.form->ControlPanel()->OuthaulLabel()->text(),
            FormatLabel("%4.2f", s.m_Sailboat->getOutHaulLength()));
}

TEST(MainWindowState, OptionsTrackBarsOdometerAndCoinsSurviveARestart) {
  TTempDataFolder data;
  TManualClock clock;
  TScopedClock scoped(clock);
  TFakeRegattaWindow regatta;
  {
    TFormSailboatApp form(&regatta, nullptr);
    form.FormActivate();
    form.findChild<QCheckBox*>("cbShowWake")->setChecked(false);
    form.findChild<QCheckBox*>("cbShowSailTensions")->setChecked(true);
    form.ControlPanel()->JibSheetBar()->setValue(33);
    form.ControlPanel()->MainSheetBar()->setValue(77);
    form.Session().SetOdometerNM(12.5f);
    TMainWindowRegattaHost(form).SetCoinsCount(4);  // as the regatta server reports them
    form.close();
  }
  const QString text = [&] {
    QFile f(data.Path() + "state.ini");
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }();
  EXPECT_TRUE(text.contains("[FormSailboatApp_State]"));
  EXPECT_TRUE(text.contains("trackBarJibSheet=33"));
  EXPECT_TRUE(text.contains("[TARV]"));
  EXPECT_TRUE(text.contains("Odometer=12.5"));
  TFormSailboatApp form(&regatta, nullptr);
  form.FormActivate();
  EXPECT_FALSE(form.findChild<QCheckBox*>("cbShowWake")->isChecked());
  EXPECT_FALSE(form.Settings().drawWake);  // applied once after reading
  EXPECT_TRUE(form.Settings().showSailTensions);
  EXPECT_EQ(form.ControlPanel()->JibSheetBar()->value(), 33);
  EXPECT_EQ(form.ControlPanel()->MainSheetBar()->value(), 77);
  // The sails are trimmed as the restored bars show, not to the scene's defaults.
  EXPECT_NEAR(form.Scene()->fJibSheetValue, 1 - 0.33, 1e-9);
  EXPECT_NEAR(form.Scene()->fMainSheetValue, 1 - 0.77, 1e-9);
  EXPECT_EQ(form.ControlPanel()->MainValueLabel()->text(), "77");
  EXPECT_FLOAT_EQ(form.Session().OdometerNM(), 12.5f);
  EXPECT_EQ(form.MonitorBar()->OdometerLabel()->text(), "12.5");
  EXPECT_EQ(form.MonitorBar()->CoinsLabel()->text(), "4");
}

TEST(MainWindowControls, SheetKeysMoveTheSheetBars) {
  // The keys trimmed the sails while the bars stayed put: the next touch of a bar undid them.
  struct TCase {
    Qt::Key key;
    bool main;
    int step;  // bar points a press moves (up = eased)
  } cases[] = {{Qt::Key_I, true, +5}, {Qt::Key_U, true, -5}, {Qt::Key_K, false, +2},
               {Qt::Key_J, false, -2}};
  for (const TCase& c : cases) {
    TMainWindowFixture f;
    f.form->show();
    QSlider* bar = c.main ? f.form->ControlPanel()->MainSheetBar()
                          : f.form->ControlPanel()->JibSheetBar();
    bar->setValue(50);
    const double before = c.main ? f.scene().fMainSheetValue : f.scene().GetBowSheetValue();
    QTest::keyClick(f.form->PaintBox(), c.key);
    QTest::keyClick(f.form->PaintBox(), c.key);
    const double after = c.main ? f.scene().fMainSheetValue : f.scene().GetBowSheetValue();
    ASSERT_NE(after, before) << c.key;
    EXPECT_EQ(bar->value(), 50 + 2 * c.step) << c.key;
    EXPECT_NEAR(c.main ? f.scene().fMainSheetValue : f.scene().GetBowSheetValue(), after, 1e-9)
        << c.key << ": the bar's move left the key's trim";
  }
}

TEST(MainWindowControls, KeysDebugPanelAndWorldDump) {
  TMainWindowFixture f;
  f.form->show();
  const double x0 = f.form->Drawer().FOffsetX;
  QTest::keyClick(f.form->PaintBox(), Qt::Key_Left);
  EXPECT_DOUBLE_EQ(f.form->Drawer().FOffsetX, x0 - 1);
  QTest::keyClick(f.form->PaintBox(), Qt::Key_Home);
  EXPECT_DOUBLE_EQ(f.form->Drawer().FOffsetX, x0);
  QTest::keyClick(f.form->PaintBox(), Qt::Key_P);
  EXPECT_TRUE(f.form->Settings().pause);
  QTest::keyClick(f.form->PaintBox(), 'p');
  EXPECT_FALSE(f.form->Settings().pause);
  QTest::keyClick(f.form->PaintBox(), '-');
  EXPECT_TRUE(f.form->ZoomAnimation().fIsPlaying);
  EXPECT_EQ(f.form->ZoomAnimation().fStopValue, 1);
  f.scene().SetTrueWindFrom(10, 0);
  QTest::keyClick(f.form->PaintBox(), Qt::Key_D);  // wind x 1.05, as the debug key
  EXPECT_NEAR(f.scene().trueWind.Length(), 10 * 1852.0 / 3600 * 1.05, 1e-4);

  EXPECT_EQ(f.scene().GetWorld()->GetGravity(), b2Vec2(0, 0));  // seen from above: none
  f.form->DebugPanel()->RotBreakEdit()->setText("12,5");
  EXPECT_THROW(f.form->RotBreakConfirm(), EConvertError);
  f.form->DebugPanel()->RotBreakEdit()->setText("12.5");
  f.form->RotBreakConfirm();
  EXPECT_FLOAT_EQ(f.scene().m_Sailboat->RotationBrake(), 12.5f);

  f.form->DebugPanel()->findChild<QAbstractButton*>("btnDumpWorld")->click();
  EXPECT_TRUE(f.form->Settings().pause);
  QWidget* dumpWindow = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "FormDump") dumpWindow = w;
  ASSERT_NE(dumpWindow, nullptr);
  const QString text = dumpWindow->findChild<QPlainTextEdit*>()->toPlainText();
  EXPECT_TRUE(text.startsWith("===========================\nTest: TSailboatTest\nDumped at "));
  EXPECT_TRUE(text.contains("\n   fixture {"));
  EXPECT_TRUE(text.contains("\n      shape = "));
}

#ifdef SAIL_HAVE_APP_SCENE
TEST(MainWindowRegatta, GatesAppearAsChartMarksAndClearTogether) {
  TMainWindowFixture f;
  f.host->ClearGates();
  f.host->AddGate(-23.49, 46.5, 90, 100, 7, 1, 1, "tok", "Gate 7");
  f.host->AddGate(-23.48, 46.5, 90, 100, 8, 1, 2, "tok", "Gate 8");
  const auto& marks = f.carta->ChartView().Model().Document().Objetos;
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->Name, "TARV_7");
  EXPECT_NEAR(marks[1]->getLatC(), -23.48, 1e-5);
  f.host->ClearGates();
  EXPECT_TRUE(f.carta->ChartView().Model().Document().Objetos.empty());
  EXPECT_EQ(f.host->FriendsCount(), 0);
  f.host->AddFriendBoat("Nautilus", -23.5, 46.49, 5, 90);
  EXPECT_EQ(f.host->FriendsCount(), 1);
}
#endif

TEST(MainWindowRegatta, BoatVarsAndTheOwnTrackOnTheChart) {
  TMainWindowFixture f;
  f.regatta.boatname = "Tarvik";
  f.form->findChild<QAbstractButton*>("btnSailSpi")->click();
  f.host->setBoatLatLon(-24.05, 46.3);
  double lat, lon, sog, cap, tws, twd, twa;
  int sail = 0;
  EXPECT_TRUE(f.host->importBoatVars(lat, lon, sog, cap, tws, twd, twa, sail));
  EXPECT_DOUBLE_EQ(lat, -24.05);
  EXPECT_DOUBLE_EQ(lon, 46.3);
  EXPECT_EQ(sail, 3);
  f.form->findChild<QAbstractButton*>("btnSailMain")->click();
  f.host->importBoatVars(lat, lon, sog, cap, tws, twd, twa, sail);
  EXPECT_EQ(sail, 4);
  f.host->addPtToCurrentTrack();
  const auto& tracks = f.carta->ChartView().Model().Document().Tracks;
  ASSERT_EQ(tracks.size(), 1u);
  auto* track = dynamic_cast<chart::TChtTrack*>(tracks[0].get());
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->Name, "TR_Tarvik");
  EXPECT_EQ(track->Color, 0xFFFFFF00u);  // -256: opaque yellow
  ASSERT_EQ(track->Count(), 1);
  // The own boat's point is the chart's last known own position.
  EXPECT_FLOAT_EQ(f.carta->ChartView().Model().GPSLat(), -24.05f);
  EXPECT_DOUBLE_EQ(f.carta->RoutingPanel()->StartPos().y, -24.05);  // the routing's start
  EXPECT_DOUBLE_EQ(f.carta->ChartView().CenterLon(), 46.3);
}

TEST(MainWindowState, QuitRunsEverySaveWhenTheStateFileCannotBeWritten) {
  // A directory where state.ini belongs (as a read-only file or a full disk would): the
  // regatta window's save threw out of the close, the program aborted and the chart, saved
  // later in a destructor, lost the session's edits.
  TMainWindowFixture f;
  ASSERT_TRUE(QDir().mkpath(f.data.Path() + "state.ini"));
  f.regatta.failSaveState = true;
  f.carta->AddPointToBoatTrack("GPS", true, Now(), {-23, 43}, "this session", 0xFFFFFFFF);
  QString shown;
  f.form->OnQuitSavesFailed = [&](const QString& text) { shown = text; };
  f.form->close();
  QFile nav(f.data.Path() + "tarv.nav");
  ASSERT_TRUE(nav.open(QIODevice::ReadOnly));
  EXPECT_TRUE(nav.readAll().contains("this session"));
  EXPECT_TRUE(shown.contains("window state: Unable to write to " + f.data.Path() + "state.ini"))
      << shown.toStdString();
  EXPECT_TRUE(shown.contains("regatta state: Unable to write to the regatta window's state"))
      << shown.toStdString();
  EXPECT_TRUE(shown.contains("chart: Unable to write to")) << shown.toStdString();
}

TEST(MainWindowRelease, ADamagedCoastlineIsShownWithWhatStillWorks) {
  // The button said "Wait.." for ever and the reason was a line in the hidden console.
  TTempDataFolder data;
  TManualClock clock{45000.5};
  TScopedClock scopedClock{clock};
  TFakeRegattaWindow regatta;
  {
    QFile f(data.Path() + "gshhs_h.b");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, 'a'));
  }
  ASSERT_TRUE(QDir().mkpath(data.Path() + "polars.xml"));  // a folder where the polars belong
  auto carta = std::make_unique<TFormCartaTolvar>();
  QStringList warnings;
  carta->ShowWarning = [&](const QString& text) { warnings << text; };
  carta->fChartFolder = data.Path();
  auto form = std::make_unique<TFormSailboatApp>(&regatta, carta.get());
  form->FormActivate();
  carta->ChartView().WaitForChartLoad();
  EXPECT_EQ(form->ToolBar()->ReleaseButton()->text(), "No coastline");
  auto* box = form->findChild<QMessageBox*>("messageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("gshhs_h.b")) << box->text().toStdString();
  EXPECT_TRUE(box->text().contains("coarser coastlines")) << box->text().toStdString();
  const std::string before = PolarSourceFiles().xmlFile;
  PolarSourceFiles().xmlFile = (data.Path() + "polars.xml").toStdString();
  LoadPolarSources();
  PolarSourceFiles().xmlFile = before;
  QCoreApplication::processEvents();
  ASSERT_FALSE(warnings.isEmpty());
  EXPECT_TRUE(warnings.back().contains(data.Path() + "polars.xml")) << warnings.back().toStdString();
  EXPECT_TRUE(warnings.back().contains("not a file")) << warnings.back().toStdString();
  form.reset();
  carta.reset();
}

TEST(MainWindowState, HeadingAutopilotAndRudderComeBackAsTheyWere) {
  // The boat came back heading 359 with the autopilot off and the rudder where its bar was.
  struct TCase {
    const char* what;
    int autopilotMode;  // 0 off, 1 course, 2 wind angle
  } cases[] = {{"autopilot off, rudder by the keys", 0}, {"autopilot on a course", 1},
               {"autopilot on a wind angle", 2}};
  for (const TCase& c : cases) {
    TMainWindowFixture f;
    f.form->show();
    f.scene().TurnBoat(125);
    f.scene().m_Sailboat->UpdateInstruments();
    const double heading = f.scene().m_Sailboat->State().course;
    ASSERT_NEAR(heading, 125, 1) << c.what;
    for (int i = 0; i < c.autopilotMode; ++i) QTest::keyClick(f.form->PaintBox(), ',');
    QTest::keyClick(f.form->PaintBox(), 'G');
    QTest::keyClick(f.form->PaintBox(), 'G');  // rudder (or autopilot target) 2 steps
    const double rudder = f.scene().GetRudderAngle();
    const double target = f.scene().m_Sailboat->getAutopilotTarget();
    ASSERT_EQ(f.scene().m_Sailboat->getAutopilotModeNumber(), c.autopilotMode) << c.what;
    f.form->close();
    f.form = std::make_unique<TFormSailboatApp>(&f.regatta, f.carta.get());
    f.form->FormActivate();
    f.scene().m_Sailboat->UpdateInstruments();
    EXPECT_NEAR(f.scene().m_Sailboat->State().course, heading, 0.5) << c.what;
    EXPECT_EQ(f.scene().m_Sailboat->getAutopilotModeNumber(), c.autopilotMode) << c.what;
    if (c.autopilotMode != 0)
      EXPECT_NEAR(f.scene().m_Sailboat->getAutopilotTarget(), target, 1e-3) << c.what;
    else
      EXPECT_NEAR(f.scene().GetRudderAngle(), rudder, 1e-9) << c.what;
  }
}
