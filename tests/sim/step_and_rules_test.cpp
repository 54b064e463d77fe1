// Time integration of the scene, the keys that change control values, contacts and the coastline.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/collision_category.h"
#include "sim/rope_chain.h"
#include "sim/scene/sailboat_scene.h"
#include "sim/terrain_bodies.h"
#include "util/units.h"

#include "sailboat_probe.h"

namespace {

struct Scene {
  TSettings settings;
  TManualClock clock;
  TSailboatTest scene{settings, &clock};
};

TEST(SceneStep, SmallFramesAccumulateIntoWholeSteps) {
  Scene s;
  long long last = s.scene.m_worldStepCount;
  int framesSinceStep = 0;
  for (int i = 0; i < 300; ++i) {
    s.scene.Step(s.settings, 0.01);
    ++framesSinceStep;
    EXPECT_LE(s.scene.m_RemainTime, 1.0 / 30.0 + 1e-12);
    EXPECT_GE(s.scene.m_RemainTime, 0.0);
    if (s.scene.m_worldStepCount != last) {
      EXPECT_EQ(s.scene.m_worldStepCount - last, 1);
      if (i > 3) {
        EXPECT_TRUE(framesSinceStep == 3 || framesSinceStep == 4) << framesSinceStep;
      }
      framesSinceStep = 0;
      last = s.scene.m_worldStepCount;
    }
  }
  // 3 s of frames: 89 or 90 steps (the remainder is carried, never lost).
  EXPECT_NEAR(static_cast<double>(s.scene.m_worldStepCount), 90.0, 1.0);
  EXPECT_EQ(s.scene.m_stepCount, 300);
}

TEST(SceneStep, LongStallIsCappedAndDropsTheRest) {
  Scene s;
  s.scene.Step(s.settings, 100.0);
  EXPECT_EQ(s.scene.m_worldStepCount, 1001);
  EXPECT_EQ(s.scene.m_RemainTime, 0.0);
}

TEST(SceneStep, FixedStepModeMakesOneStepPerCall) {
  Scene s;
  s.settings.realTime = false;
  for (double dt : {0.0, 0.001, 0.5, 7.0}) {
    const long long before = s.scene.m_worldStepCount;
    s.scene.Step(s.settings, dt);
    EXPECT_EQ(s.scene.m_worldStepCount - before, 1) << dt;
  }
}

TEST(SceneStep, PauseHoldsTheWorldAndSingleStepAdvancesOnce) {
  Scene s;
  s.scene.ReleaseBoat();
  s.scene.Step(s.settings, 1.0);
  const b2Vec2 p = s.scene.HullBody()->GetPosition();
  s.settings.pause = true;
  const long long before = s.scene.m_worldStepCount;
  for (int i = 0; i < 10; ++i) s.scene.Step(s.settings, 0.5);
  EXPECT_EQ(s.scene.m_worldStepCount, before);
  EXPECT_EQ(s.scene.m_RemainTime, 0.0);
  EXPECT_EQ(s.scene.HullBody()->GetPosition().x, p.x);
  s.settings.singleStep = true;
  s.scene.Step(s.settings, 0.5);
  EXPECT_EQ(s.scene.m_worldStepCount, before + 1);
  EXPECT_FALSE(s.settings.singleStep);
  s.settings.customedStep = true;
  s.settings.pause = false;
  s.scene.Step(s.settings, 5.0);
  EXPECT_EQ(s.scene.m_worldStepCount, before + 1);
}

TEST(SceneKeys, RudderKeysStayInsideTheirRange) {
  Scene s;
  for (int i = 0; i < 200; ++i) s.scene.SteerStep(true);
  EXPECT_GE(s.scene.fRudderPosition, 0.01 - 1e-9);
  EXPECT_LT(s.scene.fRudderPosition, 0.03);
  for (int i = 0; i < 200; ++i) s.scene.SteerStep(false);
  EXPECT_LE(s.scene.fRudderPosition, 0.99 + 1e-9);
  EXPECT_GT(s.scene.fRudderPosition, 0.97);
}

TEST(SceneKeys, SheetOuthaulWindAndReleaseKeys) {
  Scene s;
  TSailboat& boat = *s.scene.m_Sailboat;
  const double main = s.scene.fMainSheetValue;
  s.scene.EaseMainSheet();
  EXPECT_NEAR(s.scene.fMainSheetValue, main + 0.05, 1e-12);
  const double jib = s.scene.fJibSheetValue;
  s.scene.TrimBowSheet();
  EXPECT_NEAR(s.scene.fJibSheetValue, jib - 0.02, 1e-12);
  EXPECT_NEAR(boat.getOutHaulLength(), 0.75f, 1e-5);
  s.scene.LengthenOuthaul();
  EXPECT_NEAR(boat.getOutHaulLength(), 0.80f, 1e-5);
  // Turning the wind keeps its speed; W turns it by +1 degree of atan2(x, -y).
  const float speed = s.scene.trueWind.Length();
  const double before = std::atan2(s.scene.trueWind.x, -s.scene.trueWind.y);
  s.scene.TurnWind(false);
  EXPECT_NEAR(s.scene.trueWind.Length(), speed, 1e-4);
  EXPECT_NEAR(std::atan2(s.scene.trueWind.x, -s.scene.trueWind.y) - before, M_PI / 180.0, 1e-5);
  s.scene.StrengthenWind();
  EXPECT_NEAR(s.scene.trueWind.Length(), speed * 1.05f, 1e-3);
  EXPECT_FALSE(s.scene.boatIsFreeToMove());
  s.scene.ReleaseBoat();
  EXPECT_TRUE(s.scene.boatIsFreeToMove());
  EXPECT_TRUE(s.settings.boatAnchorReleased);
}

TEST(SceneKeys, MainOnlyPassesFiftyAsBowSheet) {
  Scene s;
  EXPECT_DOUBLE_EQ(s.scene.BowSheetArgument(), 0.15);
  s.scene.m_Sailboat->SetBowSailType(bstMainOnly);
  EXPECT_DOUBLE_EQ(s.scene.BowSheetArgument(), 50.0);
  s.scene.Step(s.settings, 0.1);  // a main-only boat ignores it
}

TEST(SceneMouse, DraggingOnlyWhileMoored) {
  Scene s;
  const b2Vec2 onHull = s.scene.HullBody()->GetPosition() + b2Vec2(0.0f, -2.0f);
  s.scene.MouseDown(onHull);
  ASSERT_NE(s.scene.m_mouseJoint, nullptr);
  s.scene.MouseUp(onHull);
  EXPECT_EQ(s.scene.m_mouseJoint, nullptr);
  s.scene.ReleaseBoat();
  s.scene.MouseDown(onHull);
  EXPECT_EQ(s.scene.m_mouseJoint, nullptr);
}

TEST(SceneContacts, HullOnCoastlinePlaysTheCrashOncePerContactStart) {
  Scene s;
  // A coastline edge right across the bow; the free boat is pushed onto it.
  b2Body* coast = BuildTerrainBodies(s.scene.GetWorld(), nullptr,
                                     std::vector<std::vector<b2Vec2>>{{{-20, 17}, {20, 17}}});
  ASSERT_NE(coast, nullptr);
  s.scene.SetCoastlineBody(coast);
  int crashes = 0, hullCoastStarts = 0;
  s.scene.OnCrash = [&] { ++crashes; };
  s.scene.OnBeginContact = [&](b2Contact* c) {
    const b2Body* a = c->GetFixtureA()->GetBody();
    const b2Body* b = c->GetFixtureB()->GetBody();
    if ((a == coast && b == s.scene.HullBody()) || (b == coast && a == s.scene.HullBody()))
      ++hullCoastStarts;
  };
  s.scene.ReleaseBoat();
  s.scene.SetTrueWind(b2Vec2(0.0f, 0.0f));
  TSailboatProbe(*s.scene.m_Sailboat).Hull()->SetLinearVelocity(b2Vec2(0.0f, 3.0f));
  for (int i = 0; i < 90; ++i) s.scene.Step(s.settings, 1.0 / 30.0 + 1e-6);
  EXPECT_GE(crashes, 1);
  EXPECT_EQ(crashes, hullCoastStarts);
  // The coastline stopped the hull short of the edge.
  EXPECT_LT(s.scene.HullBody()->GetPosition().y + 5.0f, 17.5f);
}

TEST(Terrain, OneEdgePerSideAndClosingEdge) {
  b2World world(b2Vec2(0, 0));
  const std::vector<std::vector<b2Vec2>> polys = {{{0, 0}, {10, 0}, {10, 10}},  // 3 edges
                                                  {{20, 0}, {30, 0}},           // 1 edge
                                                  {{40, 0}}};                   // none
  b2Body* body = BuildTerrainBodies(&world, nullptr, polys);
  ASSERT_NE(body, nullptr);
  int edges = 0;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_EQ(f->GetType(), b2Shape::e_edge);
    EXPECT_EQ(f->GetFilterData().categoryBits, kCategoryCoastline);
    ++edges;
  }
  EXPECT_EQ(edges, 4);
  // Rebuilding replaces the old body; nothing to build gives none.
  EXPECT_EQ(BuildTerrainBodies(&world, body, std::vector<std::vector<b2Vec2>>{}), nullptr);
  EXPECT_EQ(world.GetBodyCount(), 0);
}

TEST(Terrain, GeographicPolygonsMapAroundTheBoat) {
  b2World world(b2Vec2(0, 0));
  TSailboatPositionReference ref;
  ref.lat = 60.0;
  ref.lon = 10.0;
  ref.b2DPosition.Set(0.0f, 10.0f);
  // A point 0.01 degree north and 0.01 degree east (west-positive longitude lowered).
  b2Body* body = BuildTerrainBodies(
      &world, nullptr, std::vector<std::vector<TGeoVertex>>{{{10.0, 60.0}, {9.99, 60.01}}}, ref);
  ASSERT_NE(body, nullptr);
  auto* e = static_cast<b2EdgeShape*>(body->GetFixtureList()->GetShape());
  EXPECT_NEAR(e->m_vertex1.x, 0.0f, 1e-3);
  EXPECT_NEAR(e->m_vertex1.y, 10.0f, 1e-3);
  EXPECT_NEAR(e->m_vertex2.x, 0.01 * kMetresPerDegree * 0.5, 0.05);  // cos 60 = 0.5
  EXPECT_NEAR(e->m_vertex2.y, 10.0 + 1111.2, 0.05);
}

}  // namespace

namespace {

TEST(SceneKeys, FreeRopeIsRebuiltAndTakesTheWindTwice) {
  Scene s;
  s.scene.ChangeRopeSegmentLength(true);  // longer segments, new rope
  EXPECT_NEAR(SailSegmentMaxLength(), 0.85, 1e-9);
  const int first = s.scene.freeRopeSegments.Count();
  ASSERT_GT(first, 0);
  const int bodies = s.scene.GetWorld()->GetBodyCount();
  s.scene.ChangeRopeSegmentLength(
      false);  // back to 0.65 m: the old rope goes, a finer one replaces it
  EXPECT_NEAR(SailSegmentMaxLength(), 0.65, 1e-9);
  EXPECT_GE(s.scene.freeRopeSegments.Count(), first);
  EXPECT_EQ(s.scene.GetWorld()->GetBodyCount(), bodies - first + s.scene.freeRopeSegments.Count());
  s.scene.Step(s.settings, 0.1);
  // Registered twice: the controller's total is the force of one pass, applied twice.
  int registrations = 0;
  for (TZelSail* sail : s.scene.m_windController.Sails)
    registrations += sail == &s.scene.freeRopeSegments;
  EXPECT_EQ(registrations, 2);
  EXPECT_GT(s.scene.freeRopeSegments.SumF_Tab.Length(), 0.0f);
}

TEST(SceneKeys, ClearedSailsLeaveAWorkingScene) {
  Scene s;
  s.scene.ReleaseBoat();
  s.scene.m_Sailboat->ClearRopeSegments();
  EXPECT_TRUE(s.scene.m_Sailboat->State().mainSail.chain.empty());
  EXPECT_EQ(s.scene.m_Sailboat->State().bowSheetLength, 0.0);  // the jib sheet went with it
  for (int i = 0; i < 30; ++i) s.scene.Step(s.settings, 1.0 / 30 + 1e-6);
  s.scene.LengthenOuthaul();  // no outhaul left: nothing happens
  EXPECT_EQ(s.scene.m_Sailboat->getOutHaulLength(), 0.0f);
}

}  // namespace
