// The 3D window under a display (xvfb-run): the feed operations and the per-frame animation.
#include "view3d/ui/form_sailboat_demo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>

namespace {

class FormSailboatDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    static QTemporaryDir data;
    qputenv("TARV_DATA_DIR", data.path().toUtf8());
    static int argc = 1;
    static char name[] = "view3d_window_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    if (!QApplication::instance()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    w = std::make_unique<TFormSailboatDemo>();
    w->fSecondsOfDay = [this] { return now; };
    w->Show("3D");
    Pump(300);
  }
  void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Runs frame ticks until n more have been animated (or 10 s passed).
  void Frames(int n) {
    const int target = w->FrameCount() + n;
    QElapsedTimer t;
    t.start();
    while (w->FrameCount() < target && t.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  std::unique_ptr<TFormSailboatDemo> w;
  double now = 1000;
};

}  // namespace

TEST_F(FormSailboatDemo, SailShapesFromTheFeed) {
  const std::vector<TMeshVertex> before = w->MainSail().Vertices();
  w->SetSailShape(0, {QPointF(0.1, -0.1)});  // one point: nothing changes
  ASSERT_EQ(w->MainSail().Vertices().size(), before.size());
  EXPECT_EQ(w->MainSail().Front(3, 4).x, before[w->MainSail().Index(3, 4)].x);
  std::vector<QPointF> nine;
  for (int i = 0; i < 9; ++i) nine.emplace_back(0.01 * i, -0.03 * i);
  w->SetSailShape(0, nine);
  EXPECT_EQ(w->MainSail().SubdivisionsWidth(), 8);
  // At the foot the main's section is the line itself (x along the boom, z across).
  EXPECT_NEAR(w->MainSail().Front(8, 0).x, 0.24f, 1e-5);
  EXPECT_NEAR(w->MainSail().Front(8, 0).z, -0.08f, 1e-5);
  w->SetSailShape(1, {QPointF(0, 0), QPointF(0.05, -0.2), QPointF(0.06, -0.3)});
  EXPECT_EQ(w->JibSail().SubdivisionsWidth(), 2);
  w->SetSailShape(7, nine);  // no such sail
}

TEST_F(FormSailboatDemo, BowSailKinds) {
  EXPECT_TRUE(w->JibShown());
  w->SetBowSail(3);
  EXPECT_FALSE(w->JibShown());
  w->SetBowSail(2);
  EXPECT_TRUE(w->JibShown());
  EXPECT_EQ(w->JibTexture(), "sailSpinnaker3d.png");
  w->SetBowSail(3);
  w->SetBowSail(0);
  EXPECT_TRUE(w->JibShown());
  EXPECT_EQ(w->JibTexture(), "sailJib3d.png");
}

TEST_F(FormSailboatDemo, CharactersAndMarks) {
  const auto floaters = w->Floaters();
  // Index 1 and 11 are no characters; marks 0 and 5 do not exist.
  w->set3DcharacterState(1, 3, 4, 0);
  w->set3DcharacterState(11, 3, 4, 0);
  w->set3dMarks(0, 3, 4);
  w->set3dMarks(5, 3, 4);
  for (size_t i = 0; i < floaters.size(); ++i) {
    EXPECT_EQ(w->Floaters()[i].x, floaters[i].x);
    EXPECT_EQ(w->Floaters()[i].timeTag, floaters[i].timeTag);
  }
  w->set3dMarks(2, 7, -3);
  const TFloater& mark = w->Floaters()[w->Floaters().size() - 3];
  EXPECT_EQ(mark.x, 7);
  EXPECT_EQ(mark.y, -3);

  // The container (7) fed now, then not for ten seconds: hidden on the next frame.
  w->set3DcharacterState(7, 5, 6, 45);
  const TFloater& container = w->Floaters()[5];
  EXPECT_EQ(container.timeTag, now);
  Frames(2);
  EXPECT_TRUE(container.node->property("visible").toBool());
  EXPECT_NEAR(container.x, 5, 1e-6);  // recent: stays where the feed put it
  now += 11;
  Frames(2);
  EXPECT_FALSE(container.node->property("visible").toBool());
  // The rock is never hidden for want of a feed.
  w->set3DcharacterState(8, 20, 20, 0);
  now += 30;
  Frames(2);
  EXPECT_TRUE(w->Floaters()[6].node->property("visible").toBool());
}

TEST_F(FormSailboatDemo, MoveBoatOffStopsTheSea) {
  w->SetBoatState(90, 10, 20, -30, 5, 270, 15);
  Frames(10);
  EXPECT_LT(w->MainSea().fVirtualSeaOrigin.x, 0);  // sailing east: the sea went west
  EXPECT_GT(w->BubbleCount(), 0u);
  w->SetMoveBoat(false);
  Frames(2);
  const TVec3 origin = w->MainSea().fVirtualSeaOrigin;
  const size_t bubbles = w->BubbleCount();
  const float barrelX = w->Floaters()[7].x;
  Frames(15);
  EXPECT_EQ(w->MainSea().fVirtualSeaOrigin.x, origin.x);
  EXPECT_EQ(w->MainSea().fVirtualSeaOrigin.y, origin.y);
  EXPECT_EQ(w->BubbleCount(), bubbles);
  EXPECT_EQ(w->Floaters()[7].x, barrelX);
  // The waves still run: the wave clock advanced.
  EXPECT_GT(w->WaveSystem1().fTime, 0);
}

// At rest no foam piles up behind the boat; under way it does.
TEST_F(FormSailboatDemo, NoWakeAtRest) {
  w->SetBoatState(90, 0, 0, 0, 0, 270, 10);
  Frames(30);
  EXPECT_EQ(w->BubbleCount(), 0u);
  w->SetBoatState(90, 0, 5, 0, 0, 270, 10);
  Frames(30);
  EXPECT_GT(w->BubbleCount(), 0u);
}

TEST_F(FormSailboatDemo, CameraControls) {
  EXPECT_NEAR(TFormSailboatDemo::CameraHeight(0), -1.23, 0.01);
  EXPECT_NEAR(TFormSailboatDemo::CameraHeight(100), 997.2, 0.5);
  w->SetCamera(350, 35, 35);
  w->PanBy(100, 0);  // 350 + 20 - 360
  EXPECT_NEAR(w->Azimuth(), 10, 1e-9);
  w->PanBy(0, 50);  // elevation x 1.5
  EXPECT_NEAR(w->Elevation(), 52, 1);
  w->PanBy(0, 500);
  EXPECT_EQ(w->Elevation(), 100);  // limited to the slider
  w->ChangeZoom(1000);
  EXPECT_EQ(w->ViewAngle(), 25);
  w->ChangeZoom(-100000);
  EXPECT_EQ(w->ViewAngle(), 90);
}

TEST_F(FormSailboatDemo, TerrainFromThePicture) {
  const int builds = w->TerrainBuilds();
  QImage land(64, 64, QImage::Format_RGB32);
  land.fill(Qt::black);
  for (int y = 20; y < 40; ++y)
    for (int x = 20; x < 40; ++x) land.setPixel(x, y, qRgb(255, 255, 255));
  w->setTerrainBitmap(true, land);
  EXPECT_EQ(w->TerrainBuilds(), builds + 1);
  w->setTerrainBitmap(true, QImage());  // a failed build changes nothing
  EXPECT_EQ(w->TerrainBuilds(), builds + 1);
  w->setTerrainBitmap(false, QImage());
  Frames(2);
  EXPECT_FALSE(w->SceneObject("heightmapTerrain")->property("visible").toBool());
}

#include "app/view3d_window_feed.h"

// The main window's feed, through its interface, in the interface's argument order.
TEST_F(FormSailboatDemo, MainWindowFeedReachesTheWindow) {
  TView3DWindowFeed feed([] {});
  I3DViewFeed& i = feed;
  i.Show("TARV 3D view");
  Pump(200);
  EXPECT_TRUE(i.IsVisible());
  i.Begin3DChange();
  i.SetSailShape(0, {QPointF(0, 0), QPointF(0.05, -0.1), QPointF(0.07, -0.2)});
  i.SetBowSail(3);
  // Wind 14 kn from 270, rudder 5, boom -30, speed 13.5, heel 12, course 90.
  i.SetBoatState(14, 270, 5, -30, 13.5, 12, 90);
  i.set3DcharacterState(5, 45, 3, -4);  // the pelican at (3, -4), turned 45
  i.End3DChange();
  EXPECT_FALSE(feed.Form().JibShown());
  EXPECT_EQ(feed.Form().MainSail().SubdivisionsWidth(), 2);
  const TFloater& pelican = feed.Form().Floaters()[3];
  EXPECT_EQ(pelican.x, 3);
  EXPECT_EQ(pelican.y, -4);
  // The course reached the boat: sailing east, the sea moves west under it.
  Pump(400);
  EXPECT_LT(feed.Form().MainSea().fVirtualSeaOrigin.x, 0);
  EXPECT_NEAR(feed.Form().MainSea().fVirtualSeaOrigin.y, 0, 1e-3);
}

#include <QQuickView>
#include <QTest>

TEST_F(FormSailboatDemo, FingersTurnAndZoomTheCamera) {
  static QPointingDevice* touch = QTest::createTouchDevice();
  w->SetCamera(100, 35, 40);
  QWindow* view = w->Viewport();
  // One finger: the first event only records, the move of 50 px turns the camera by 10.
  QTest::touchEvent(view, touch).press(0, QPoint(100, 100));
  QTest::touchEvent(view, touch).move(0, QPoint(150, 100));
  QTest::touchEvent(view, touch).release(0, QPoint(150, 100));
  EXPECT_NEAR(w->Azimuth(), 110, 1e-9);
  // Two fingers from 100 px apart to 150 px: the angle of view grows by half.
  QTest::touchEvent(view, touch).press(0, QPoint(100, 100)).press(1, QPoint(200, 100));
  QTest::touchEvent(view, touch).move(0, QPoint(100, 100)).move(1, QPoint(200, 100));
  QTest::touchEvent(view, touch).move(0, QPoint(75, 100)).move(1, QPoint(225, 100));
  QTest::touchEvent(view, touch).release(0, QPoint(75, 100)).release(1, QPoint(225, 100));
  EXPECT_NEAR(w->ViewAngle(), 60, 1);
}

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QWheelEvent>

// The controls panel as drawn: every text of the open tab, the tab names and the buttons are
// light strokes on a dark ground.
TEST_F(FormSailboatDemo, PanelTextsAreLightOnDark) {
  QWidget* panel = w->Panel();
  ASSERT_TRUE(panel->isVisible());
  const QImage shot = panel->grab().toImage();
  std::vector<QWidget*> texts;
  for (QWidget* c : panel->findChildren<QWidget*>())
    if (c->isVisible() && (qobject_cast<QLabel*>(c) || qobject_cast<QPushButton*>(c) || qobject_cast<QTabBar*>(c)))
      if (!(qobject_cast<QLabel*>(c) && static_cast<QLabel*>(c)->text().isEmpty())) texts.push_back(c);
  ASSERT_GE(texts.size(), 8u);  // tab names, row labels, values, the button, the fps label
  for (QWidget* c : texts) {
    const QRect r(c->mapTo(panel, QPoint(0, 0)), c->size());
    std::vector<int> lum;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (shot.rect().contains(x, y)) lum.push_back(qGray(shot.pixel(x, y)));
    ASSERT_FALSE(lum.empty());
    std::sort(lum.begin(), lum.end());
    SCOPED_TRACE(c->metaObject()->className() + (" " + c->objectName()).toStdString());
    EXPECT_LT(lum[lum.size() / 2], 90);  // the ground is dark
    EXPECT_GT(lum.back(), 170);          // and the text on it light
  }
}

// Small pointer steps count: a drag of 50 moves of 2 px turns the camera 20 degrees, 20 moves
// of 3 px raise the elevation by 3 % each, and wheel notches of 15 narrow the view by 0.15.
TEST_F(FormSailboatDemo, SmallDragAndWheelStepsMoveTheCamera) {
  QWindow* view = w->Viewport();
  auto mouse = [&](QEvent::Type t, QPointF p) {
    QMouseEvent e(t, p, view->mapToGlobal(p), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  };
  const struct {
    double dx, dy;
    int moves;
    double azimuth, elevation;
  } drags[] = {{2, 0, 50, 110, 10}, {0, 3, 20, 90, 10 * std::pow(1.03, 20)}, {0, -3, 20, 90, 10 * std::pow(0.97, 20)}};
  for (const auto& d : drags) {
    w->SetCamera(90, 10, 35);
    QPointF p(300, 200);
    mouse(QEvent::MouseButtonPress, p);
    for (int i = 0; i < d.moves; ++i) mouse(QEvent::MouseMove, p += QPointF(d.dx, d.dy));
    mouse(QEvent::MouseButtonRelease, p);
    EXPECT_NEAR(w->Azimuth(), d.azimuth, 1e-6);
    EXPECT_NEAR(w->Elevation(), d.elevation, 1e-6);
  }
  // The wheel, with the panel closed by its own button.
  w->Panel()->findChild<QAbstractButton*>("btnClosePanel")->click();
  Pump(50);
  ASSERT_FALSE(w->Panel()->isVisible());
  for (int i = 0; i < 10; ++i) {
    QWheelEvent e(QPointF(300, 200), view->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 15),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &e);
  }
  EXPECT_NEAR(w->ViewAngle(), 33.5, 1e-9);
}

// Both wave clocks step once per animated frame, whatever the number of sea surfaces.
TEST_F(FormSailboatDemo, WaveClocksStepOncePerFrame) {
  Frames(1);
  const float t1 = w->WaveSystem1().fTime, t2 = w->WaveSystem2().fTime;
  const int f0 = w->FrameCount();
  Frames(40);
  const int n = w->FrameCount() - f0;
  ASSERT_GE(n, 40);
  float e1 = t1, e2 = t2;
  for (int i = 0; i < n; ++i) e1 += 0.01f, e2 += 0.01f;
  EXPECT_EQ(w->WaveSystem1().fTime, e1);
  EXPECT_EQ(w->WaveSystem2().fTime, e2);
}

// The feed's course and heel reach the boat as they are, not rounded to whole degrees.
TEST_F(FormSailboatDemo, CourseAndHeelKeepTheirFractions) {
  w->SetBoatState(123.6, 7.4, 10, 0, 0, 270, 12);
  Frames(2);
  EXPECT_NEAR(w->SceneObject("dummyBoatCap")->property("eulerRotation").value<QVector3D>().y(), -123.6, 1e-4);
  EXPECT_NEAR(w->SceneObject("dummyBoatHeel")->property("eulerRotation").value<QVector3D>().z(), -7.4, 1e-4);
}

#include <QSettings>

// A state file written under the earlier key names is read once: the camera and the switches
// come back, and the next write keeps only the names of now.
TEST_F(FormSailboatDemo, EarlierStateKeysAreReadOnce) {
  w.reset();
  const QString ini = qEnvironmentVariable("TARV_DATA_DIR") + "/state.ini";
  {
    QSettings s(ini, QSettings::IniFormat);
    s.remove("");
    s.beginGroup("FormSailboatDemo_State");
    s.setValue("tbViewAng", 50);
    s.setValue("tbElevation", 40);
    s.setValue("tbAzimuth", 200);
    s.setValue("tbOpacity", 70);  // counted in hundredths
    s.setValue("swClouds", false);
    s.setValue("swWindArrow", false);
  }
  w = std::make_unique<TFormSailboatDemo>();
  w->Show("3D");
  Pump(200);
  EXPECT_EQ(w->ViewAngle(), 50);
  EXPECT_EQ(w->Elevation(), 40);
  EXPECT_EQ(w->Azimuth(), 200);
  EXPECT_FALSE(w->findChild<QAbstractButton*>("cbClouds")->isChecked());
  EXPECT_FALSE(w->findChild<QAbstractButton*>("cbShowWindArrow")->isChecked());
  EXPECT_TRUE(w->findChild<QAbstractButton*>("cbShowDolphin")->isChecked());  // not saved: default
  w->PanBy(5, 0);  // azimuth 201
  w.reset();       // writes the state
  QSettings s(ini, QSettings::IniFormat);
  s.beginGroup("FormSailboatDemo_State");
  EXPECT_EQ(s.value("tbCameraAz").toDouble(), 201);
  EXPECT_EQ(s.value("tbOpacite").toDouble(), 0.7);
  EXPECT_EQ(s.value("tbAngleOfView").toDouble(), 50);
  EXPECT_EQ(s.value("cbClouds").toBool(), false);
  for (const char* old : {"tbViewAng", "tbElevation", "tbAzimuth", "tbOpacity", "swClouds", "swWindArrow"})
    EXPECT_FALSE(s.contains(old)) << old;
  s.endGroup();
  s.remove("");  // the other tests start from no state
}

// "Lignes" shows the main sea's wire lines, one segment per grid edge, in the sea's line colour;
// a sail's ShowLines does the same for the sail.
TEST_F(FormSailboatDemo, LinesFollowShowLinesInTheirColour) {
  QObject* lines = w->SceneObject("OceanSurfaceLines");
  ASSERT_TRUE(lines);
  EXPECT_FALSE(lines->property("visible").toBool());
  w->MainSea().fMaterialLignes = TColorMaterial{1, 0, 0, 1};
  w->SetSwitch("swLines", true);
  Frames(3);
  EXPECT_TRUE(lines->property("visible").toBool());
  EXPECT_EQ(w->SceneObject("OceanSurfaceLinesMaterial")->property("baseColor").value<QColor>(), QColor(255, 0, 0));
  w->MainSail().fShowlines = true;
  Frames(2);
  EXPECT_TRUE(w->SceneObject("MainSailLines")->property("visible").toBool());
  EXPECT_FALSE(w->SceneObject("JibSailLines")->property("visible").toBool());
  w->SetSwitch("swLines", false);
  Frames(2);
  EXPECT_FALSE(lines->property("visible").toBool());
}
