/*
 * Drives one TSceneExtras against real Box2D worlds, with callbacks that record the sounds, chart
 * marks and crossings it reports. Each test adds something to the extras (a coin, gates, a
 * friend's boat, wake particles or characters), then checks the callbacks, the bodies in the world
 * or the pixels painted on a QImage. Painted results are read back as the centre of the changed
 * pixels and compared with the camera's mapping. Bodies exist only after a scene is attached and,
 * for gates, after CreateGatesB2dBodies has run, so that order recurs throughout. The manual clock
 * moves only when a test advances it.
 */
#include "app/scene/scene_extras.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "app/scene/scene_art.h"
#include "app/scene/tile_renderer.h"
#include "app/view/camera.h"
#include "util/clock.h"
#include "util/units.h"

namespace {

// Longitudes are west-positive, so the sign is flipped to make x grow eastward, while y grows
// northward with latitude.
b2Vec2 Flat(double lat, double lon) {
  return b2Vec2(float(-lon * kMetresPerDegree), float(lat * kMetresPerDegree));
}

// A w x h px view centred on the world point c at `ppm` pixels a metre.
TCamera ViewAt(QPointF c, double ppm, int w = 800, int h = 600) {
  TCamera cam;
  // World y points up and screen y points down, hence the negative height: subtracting half gives
  // the top-left corner. At 800 x 600 px and 10 px a metre, half is (40, -30), so a view on the
  // origin runs from (-40, 30) to (40, -30).
  const QPointF half(w / 2.0 / ppm, -h / 2.0 / ppm);
  cam.SetViewport(c - half, c + half, QPointF(0, 0), QPointF(w, h));
  return cam;
}

// The centre of the pixels that differ from `background`, or (-1, -1) when none do.
QPointF InkCentre(const QImage& img, QRgb background) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != background) sx += x, sy += y, ++n;
  // The mean is unweighted, so a faint pixel counts as much as a bright one. The test on n avoids
  // dividing by zero, and (-1, -1) lies outside any image, so it cannot be mistaken for a real
  // centre.
  return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

class SceneExtrasTest : public ::testing::Test {
 protected:
  // The gates made by default are dropped so that each test's own gates start at index 0. No
  // bodies have been built for them yet, which is why the gates can be cleared without a world.
  SceneExtrasTest() : world(b2Vec2(0, 0)), scoped(clock), extras(Flat, 1234) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    hull = world.CreateBody(&bd);
    rudder = world.CreateBody(&bd);
    extras.AttachScene(&world, hull, rudder);
    EXPECT_EQ(extras.Gates().size(), 3u);  // the default gates
    extras.fGates.ClearGates(nullptr);
    extras.fOnHornSound = [this] { ++horns; };
    extras.fOnCoinSound = [this] { ++coinSounds; };
    extras.fOnPlaySound = [this](const std::string& s) { sounds.push_back(s); };
  }
  // Declaration order matters here: members are destroyed in reverse, so the extras go before the
  // world whose bodies they point to, and the scoped clock goes before the clock it refers to.
  TManualClock clock;
  b2World world;
  TScopedClock scoped;
  TSceneExtras extras;
  b2Body* hull;
  b2Body* rudder;
  int horns = 0, coinSounds = 0;
  std::vector<std::string> sounds;
};

TEST_F(SceneExtrasTest, ACoinCountsRingsAndRisesSpinningAbove) {
  int shown = -1;
  extras.fCoinsCount = 10;
  extras.fOnCoinsChanged = [&](int c) { shown = c; };
  extras.AddCoin(5, "sig");
  EXPECT_EQ(extras.fCoinsCount, 15);
  EXPECT_EQ(shown, 15);
  EXPECT_EQ(coinSounds, 1);
  EXPECT_EQ(extras.fCoinFrames, 480);
  const QImage& coin = extras.fCoinSprite.fBMP;
  EXPECT_EQ(coin.size(), QSize(30, 30));
  EXPECT_EQ(qAlpha(coin.pixel(0, 0)), 0);  // transparent outside the ring
  EXPECT_GT(qAlpha(coin.pixel(15, 15)), 0);
  // Frame n: the boat's screen point raised by n / 2 pixels.
  QImage canvas(600, 600, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::black);
  {
    // The inner block ends the painter before the image is read or filled again.
    QPainter p(&canvas);
    extras.DrawCoin(p, QPointF(300, 400));
  }
  const QPointF c = InkCentre(canvas, QColor(Qt::black).rgba());
  EXPECT_NEAR(c.x(), 300, 2);
  // The first draw has 480 frames left, so the coin is raised by 480 / 2 = 240 pixels: 400 - 240 =
  // 160.
  EXPECT_NEAR(c.y(), 160, 2);
  EXPECT_EQ(extras.fCoinFrames, 479);
  // One frame is used up per draw, so 479 more bring the count from 479 to 0. The canvas is then
  // wiped, since these draws left ink on it, and a further draw must paint nothing.
  for (int i = 0; i < 479; ++i) {
    QPainter p(&canvas);
    extras.DrawCoin(p, QPointF(300, 400));
  }
  EXPECT_EQ(extras.fCoinFrames, 0);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    extras.DrawCoin(p, QPointF(300, 400));
  }
  EXPECT_EQ(InkCentre(canvas, QColor(Qt::black).rgba()), QPointF(-1, -1));
}

TEST_F(SceneExtrasTest, GatesGetChartMarksAndCrossingsAreReported) {
  std::vector<std::pair<std::string, int>> marks;
  std::vector<std::string> deleted;
  std::vector<std::pair<int, std::string>> crossed;
  extras.fOnInsertMark = [&](const std::string& n, double, double, int icon) {
    marks.push_back({n, icon});
  };
  extras.fOnDeleteMarks = [&](const std::string& prefix) { deleted.push_back(prefix); };
  extras.fOnGateCrossed = [&](int id, const std::string& tok) { crossed.push_back({id, tok}); };
  // A mark's name is "TARV_" followed by the gate id, which lets one delete call with the bare
  // prefix cover both gates later on. The icon differs between the two: 12 for id 7 and 11 for id
  // 10001.
  extras.AddGate(0, 0, 0, 100, 7, 0, 0, "seven", "G7");
  extras.AddGate(0.01f, 0, 0, 100, 10001, 0, 1, "race", "R1");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0], std::make_pair(std::string("TARV_7"), 12));
  EXPECT_EQ(marks[1], std::make_pair(std::string("TARV_10001"), 11));
  extras.CreateGatesB2dBodies();
  b2Body* line = extras.BodiesOf(*extras.Gates()[1]).line;
  ASSERT_NE(line, nullptr);
  // The two bodies of a contact may come in either order: here the line is first, and in the next
  // call it is second. Only the pair that includes the hull adds a crossing and sounds the horn.
  extras.checkCrossingOfGates(line, hull);
  extras.checkCrossingOfGates(rudder, line);  // not the hull: nothing
  ASSERT_EQ(crossed.size(), 1u);
  EXPECT_EQ(crossed[0], std::make_pair(10001, std::string("race")));
  EXPECT_EQ(horns, 1);
  EXPECT_TRUE(extras.Gates()[1]->fCrossed);
  extras.ClearGates();
  EXPECT_EQ(deleted, std::vector<std::string>{"TARV_"});
  EXPECT_TRUE(extras.Gates().empty());
  EXPECT_EQ(world.GetBodyCount(), 2);  // only the hull and the rudder are left
}

TEST_F(SceneExtrasTest, FriendsArePlacedThroughTheMainWindowsMapping) {
  extras.AddFriendBoat("Brisa", 0.001f, -0.002f, 5, 45);
  ASSERT_EQ(extras.FriendsCount(), 1);
  // Latitude 0.001 and longitude -0.002 map to about (222, 111) m, so a lost sign or swapped axes
  // would show.
  const b2Vec2 p = extras.m_friends.m_boats[0]->GetPosition();
  EXPECT_NEAR(p.x, 0.002 * kMetresPerDegree, 0.05);  // negative longitude is east
  EXPECT_NEAR(p.y, 0.001 * kMetresPerDegree, 0.05);
  extras.ClearFriendsBoats();
  EXPECT_EQ(extras.FriendsCount(), 0);
}

TEST_F(SceneExtrasTest, TheWakeHookTakesTheHeadingFromTheHullsBow) {
  // The bow is the body's local +y axis, and a turn of -90 degrees carries (0, 1) onto (1, 0).
  hull->SetTransform(b2Vec2(100, 0), float(-3.14159265 / 2));  // bow east
  rudder->SetTransform(b2Vec2(95, 0), 0);
  for (int i = 0; i < 400; ++i) {
    // The clock stands still in this loop, so the time of the last bubble is put back by hand
    // before each update.
    extras.m_wake.lastBubbleCreated = 0;
    extras.UpdateWake(0, 10, true);
  }
  int bowWaves = 0;
  for (b2Body* b : extras.m_wake.m_particles) {
    const TRGBAColor c = TBoatWake::Rec(b)->m_color;
    // Bow waves are told from the other particles by their exact colour. The comparison with float
    // literals works only while the stored values are the same constants, so a change of colour
    // must be made here too.
    if (c.r != 0.9f || c.g != 0.8f) continue;
    // One metre ahead of the hull along the bow, three to either side.
    EXPECT_NEAR(b->GetPosition().x, 101, 0.5);
    EXPECT_NEAR(std::fabs(b->GetPosition().y), 3, 0.5);
    ++bowWaves;
  }
  // The position checks above run only for matching particles, so without this count the test
  // would pass with no bow wave at all.
  EXPECT_GT(bowWaves, 0);
}

TEST_F(SceneExtrasTest, ANewSceneForgetsTheOldWorldsBodies) {
  extras.AddGate(0, 0, 0, 100, 7, 0, 0, "", "");
  extras.CreateGatesB2dBodies();
  extras.AddFriendBoat("F", 0, 0, 1, 0);
  TWakeBoatState boat;
  extras.UpdateWake(boat);
  EXPECT_EQ(extras.m_wake.Count(), 1);
  b2World next(b2Vec2(0, 0));
  extras.AttachScene(&next, nullptr, nullptr);
  EXPECT_EQ(extras.m_wake.Count(), 0);
  EXPECT_EQ(extras.FriendsCount(), 0);
  // The gate itself survives the change of scene; only its body pointers are reset. Building again
  // then gives three bodies in the new world, two buoys and a line.
  EXPECT_EQ(extras.BodiesOf(*extras.Gates()[0]).line, nullptr);
  extras.CreateGatesB2dBodies();
  EXPECT_EQ(next.GetBodyCount(), 3);
  // The new world is a local that dies at the end of this test, before the fixture's extras do, so
  // they must let go of it first.
  extras.DetachScene();
}

TEST_F(SceneExtrasTest, BirdsAndShipsAnnounceThemselves) {
  const TCamera cam = ViewAt(QPointF(0, 0), 10);
  const auto boat = TSceneExtras::BoatView(cam, b2Vec2(0, 0), 0);
  EXPECT_NEAR(boat.viewHalfDiagonal, 50, 1e-6);  // 80 x 60 m
  std::map<TCharacterKind, std::string> heard;
  for (int i = 0; i < 200; ++i) {
    // Emptied before each press, so that sounds[0] belongs to the character just released.
    sounds.clear();
    const TCharacterKind k = extras.DolphinButton(boat);
    heard[k] = sounds.empty() ? "" : sounds[0];
  }
  // This has to come before the lookups: operator[] inserts an empty string for a missing kind,
  // which would look the same as a silent character.
  EXPECT_EQ(heard.size(), 9u);
  EXPECT_EQ(heard[ckBird], "swans.mp3");
  EXPECT_EQ(heard[ckBrownBird], "seaBirds.mp3");
  EXPECT_EQ(heard[ckPurpleBoat], "ship.mp3");
  EXPECT_EQ(heard[ckWhale], "");
  EXPECT_EQ(heard[ckBoiaCross], "");
}

TEST_F(SceneExtrasTest, TheAnimationTimerRunsOnlyWhileSomethingAnimates) {
  const TCamera cam = ViewAt(QPointF(0, 0), 10);
  EXPECT_FALSE(extras.fAnimationTimer.isActive());
  extras.fCharacters.Release(ckDolphin, TSceneExtras::BoatView(cam, b2Vec2(0, 0), 0));
  extras.fAnimationTimer.start();
  // The timer's handler is called directly, so no event loop is needed. The dolphin keeps the
  // timer running through 30 ticks, and the 31st stops it.
  for (int i = 0; i < 30; ++i) extras.TimerAnimationTimer();
  EXPECT_TRUE(extras.fAnimationTimer.isActive());
  extras.TimerAnimationTimer();
  EXPECT_FALSE(extras.fAnimationTimer.isActive());
  EXPECT_FALSE(extras.AnimationTimerEnabled());
}

TEST_F(SceneExtrasTest, CharactersInViewAreDrawnAndReportedToThe3DView) {
  const TCamera cam = ViewAt(QPointF(0, 0), 10);
  const auto boat = TSceneExtras::BoatView(cam, b2Vec2(0, 0), 0);
  extras.fCharacters.Release(ckWhale, boat);  // 50 m ahead: just above the view, in the margin
  b2Body* whale = extras.fCharacters.Body(ckWhale);
  whale->SetTransform(b2Vec2(10, 10), 0);
  QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    extras.DrawCharacters(p, cam, boat);
  }
  const QPointF c = InkCentre(canvas, QColor(Qt::black).rgba());
  EXPECT_NEAR(c.x(), 500, 40);  // (10, 10) m is (500, 200) px
  EXPECT_NEAR(c.y(), 200, 40);
  const auto changed = extras.TakeChangedCharacters(b2Vec2(0, 0));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].id, 10);
  // Positions are reported relative to the point passed in and scaled down: 10 m becomes 3 on each
  // axis.
  EXPECT_NEAR(changed[0].dx, 3, 1e-5);
  EXPECT_NEAR(changed[0].dy, 3, 1e-5);
  // Taking the changes also clears them, so a character that has not moved since is not reported
  // twice.
  EXPECT_TRUE(extras.TakeChangedCharacters(b2Vec2(0, 0)).empty());
}

TEST_F(SceneExtrasTest, WakeBubblesFadeWhereTheParticlesAre) {
  TWakeBoatState boat;
  boat.hullPos.Set(0, 0);
  extras.UpdateWake(boat);
  b2Body* particle = extras.m_wake.m_particles.at(0);
  particle->SetTransform(b2Vec2(0, 0), 0);
  const TCamera cam = ViewAt(QPointF(0, 0), 20, 200, 200);
  QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    extras.DrawWakeBubbles(p, cam);
  }
  const QPointF c = InkCentre(canvas, QColor(Qt::black).rgba());
  ASSERT_NE(c, QPointF(-1, -1));
  // The wave is centred on the first vertex of the particle's polygon, not on the body's origin.
  // The view puts the world origin at pixel 100 with 20 pixels a metre.
  EXPECT_NEAR(c.x(),
              100 + 20 * particle
                             ->GetWorldPoint(static_cast<const b2PolygonShape*>(
                                                 particle->GetFixtureList()->GetShape())
                                                 ->m_vertices[0])
                             .x,
              6);
  // A wave's angle advances by its rate each drawn frame.
  EXPECT_FLOAT_EQ(TBoatWake::Rec(particle)->m_WaveAngle, 31);
  // Near the end of its life it is much fainter.
  const int fresh = qRed(canvas.pixel(int(c.x()), int(c.y())));
  clock.AdvanceSeconds(4.9);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    extras.DrawWakeBubbles(p, cam);
  }
  const QPointF c2 = InkCentre(canvas, QColor(Qt::black).rgba());
  // The centre is measured afresh for the second picture, and over black a lower red value means a
  // more transparent wave.
  EXPECT_LT(qRed(canvas.pixel(int(c2.x()), int(c2.y()))), fresh);
}

// Not a check of its own: renders the sail view's extras over the sea into PNG files for a
// person to look at when SAIL_SCENE_SHOTS names a folder.
TEST_F(SceneExtrasTest, ScreenshotOfTheExtras) {
  const char* dir = std::getenv("SAIL_SCENE_SHOTS");
  if (!dir) GTEST_SKIP() << "set SAIL_SCENE_SHOTS=/tmp to write the pictures";
  for (const std::string style : {"Photo", "Cartoon", "Photo-close"}) {
    // The close style reuses the Photo pictures and changes only the scale, from 8 to 24 pixels a
    // metre.
    const bool close = style == "Photo-close";
    const TCamera cam = ViewAt(QPointF(0, 0), close ? 24 : 8, 1280, 800);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    TzelTileRenderer tiles;
    const QString look = close ? "Photo" : QString::fromStdString(style);
    tiles.fTileBMP = scene_art::Picture("sea" + look);
    tiles.fTileSize = 100;
    const auto boat = TSceneExtras::BoatView(cam, b2Vec2(0, 0), 30);
    for (int k = 1; k < kCharacterCount; ++k) extras.fCharacters.Release(TCharacterKind(k), boat);
    // Lay them out in a ring around the boat so that each one shows.
    for (int k = 1; k < kCharacterCount; ++k) {
      const double a = k * 6.2831853 / (kCharacterCount - 1);
      // At 8 pixels a metre the view reaches 80 x 50 m from the boat, so a 55 x 32 m ring fits. At
      // 24 it reaches only about 27 x 17 m, and the ring's centres fall outside.
      const b2Vec2 at(float(55 * std::cos(a)), float(32 * std::sin(a)));
      if (b2Body* b = extras.fCharacters.Body(TCharacterKind(k))) b->SetTransform(at, 0);
      // Position is set both on the body, where there is one, and in the animation record; zero
      // speed keeps the character there.
      extras.fCharacters.fAnim[k].fPosition = at;
      extras.fCharacters.fAnim[k].fSpeed.SetZero();
    }
    extras.fCharacters.Release(ckDolphin, boat);
    extras.AddGate(0.0002f, 0.0001f, 60, 30, 10004, 0, 4, "", "");
    extras.CreateGatesB2dBodies();
    extras.AddFriendBoat("Brisa", -0.0001f, -0.0003f, 4, 300);
    extras.fFriendBoatPicture = scene_art::Picture("boat" + look);
    TWakeBoatState wb;
    wb.released = true;
    wb.TWS = 15;
    // The unit vector (sin 30, cos 30), which agrees with the 30 degrees given to the boat view
    // and the boat sprite.
    wb.heading.Set(0.5f, 0.866f);
    for (int i = 0; i < 300; ++i) {
      extras.m_wake.lastBubbleCreated = 0;
      extras.UpdateWake(wb);
    }
    extras.AddCoin(5, "");
    // On the first pass this leaves 480 - 200 = 280 frames, so the coin is drawn 140 pixels above
    // the boat.
    for (int i = 0; i < 200; ++i) extras.fCoinFrames--;
    QPainter p(&canvas);
    // Later calls paint over earlier ones: sea first, then characters and wake, the boat, and the
    // rest on top.
    tiles.RenderToCanvas(p, cam);
    extras.DrawCharacters(p, cam, boat);
    extras.DrawWakeSprite(p, cam, b2Vec2(0, 0), 30, 4);
    TZelSprite boatSprite;
    boatSprite.fBMP = scene_art::Picture("boat" + look);
    boatSprite.fCenter = cam.worldToScreen(QPointF(0, 0));
    boatSprite.fLados = QSizeF(cam.WorldToScreenExtent(4), cam.WorldToScreenExtent(10));
    boatSprite.fRotacao = 30;
    boatSprite.RenderToCanvas(p);
    extras.DrawWakeBubbles(p, cam);
    extras.DrawFriendsBoats(p, cam);
    extras.DrawBirds(p, cam);
    extras.DrawCoin(p, cam.worldToScreen(QPointF(0, 0)));
    extras.DrawGates(p, cam);
    // Painting must be finished before the image is saved.
    p.end();
    ASSERT_TRUE(
        canvas.save(QString(dir) + "/scene_extras_" + QString::fromStdString(style) + ".png"));
  }
}

}  // namespace
