/*
 * Checks how gates turn into Box2D bodies and how a hull sailing through one is detected. Gates
 * are first added as latitudes and longitudes, then CreateGatesB2dBodies maps them into a world as
 * static buoys and a sensor line. The sailing tests step that world, and a contact listener hands
 * both bodies of each new contact to checkCrossingOfGates together with the hull. The last test
 * covers DestroyB2Dbodies on its own.
 */
#include "app/scene/scene_gates.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/collision_category.h"
#include "util/clock.h"
#include "util/units.h"

namespace {

// A flat mapping around (lat 0, lon 0): 111120 m a degree, x east (longitudes are west-positive).
b2Vec2 Flat(double lat, double lon) {
  return b2Vec2(float(-lon * kMetresPerDegree), float(lat * kMetresPerDegree));
}

// Forwards every contact start to the gates, as the scene's BeginContact does.
class Crossings : public b2ContactListener {
 public:
  Crossings(TSceneGates& gates, b2Body*& hull) : fGates(gates), fHull(hull) {}
  void BeginContact(b2Contact* c) override {
    // Box2D calls this from inside Step, while the world is locked, so nothing reached from here
    // may create or destroy bodies.
    reported += int(
        fGates.checkCrossingOfGates(fHull, c->GetFixtureA()->GetBody(), c->GetFixtureB()->GetBody())
            .size());
  }
  int reported = 0;

 private:
  TSceneGates& fGates;
  // A reference to the fixture's pointer, not a copy: it is still null when the listener is built,
  // and tests assign the hull later.
  b2Body*& fHull;
};

b2Body* MakeHull(b2World& world, b2Vec2 pos, b2Vec2 velocity) {
  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position = pos;
  bd.linearVelocity = velocity;
  b2Body* b = world.CreateBody(&bd);
  b2PolygonShape box;
  box.SetAsBox(2, 5);
  b2FixtureDef fd;
  fd.shape = &box;
  fd.density = 50;
  // Box2D starts a contact only if the category and mask of both fixtures agree, so without these
  // bits the gate line would never notice the hull.
  fd.filter.categoryBits = kCategoryHull;
  fd.filter.maskBits = kHullMask;
  b->CreateFixture(&fd);
  return b;
}

class GatesTest : public ::testing::Test {
 protected:
  GatesTest() : world(b2Vec2(0, 0)), scoped(clock), listener(gates, hull) {
    world.SetContactListener(&listener);
  }
  void Sail(int steps) {
    // Thirty steps make one simulated second. The manual clock does not follow, so crossing times
    // stay at whatever the test last set.
    for (int i = 0; i < steps; ++i) world.Step(1 / 30.0f, 8, 3);
  }
  TManualClock clock;
  b2World world;
  TScopedClock scoped;
  TSceneGates gates;
  b2Body* hull = nullptr;
  Crossings listener;
};

TEST_F(GatesTest, AServerGateHasTwoBuoysAndACrossingLine) {
  // Orientation 90 at the equator: 100 m east-west.
  TGate* g = gates.AddGate(0, 0, 90, 100, 10001, 3, 1, "tok", "G1");
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->fBuoy2Visible);
  EXPECT_EQ(g->fGateToken, "tok");
  EXPECT_EQ(g->fGateSeq, 1);
  EXPECT_EQ(g->fType, 3);
  gates.CreateGatesB2dBodies(world, Flat);
  const TGateBodies& bodies = gates.BodiesOf(*g);
  ASSERT_NE(bodies.buoy1, nullptr);
  ASSERT_NE(bodies.buoy2, nullptr);
  ASSERT_NE(bodies.line, nullptr);
  const b2Vec2 b1 = bodies.buoy1->GetPosition(), b2 = bodies.buoy2->GetPosition();
  EXPECT_NEAR(std::hypot(b2.x - b1.x, b2.y - b1.y), 100, 0.1);
  for (b2Body* buoy : {bodies.buoy1, bodies.buoy2}) {
    EXPECT_EQ(buoy->GetType(), b2_staticBody);
    const b2Fixture* f = buoy->GetFixtureList();
    EXPECT_EQ(f->GetShape()->m_radius, 3);
    EXPECT_EQ(f->GetFilterData().categoryBits, kCategoryBuoy);
    EXPECT_EQ(f->GetFilterData().maskBits, kBuoyMask);
    EXPECT_EQ(f->GetRestitution(), 1);
    EXPECT_EQ(f->GetDensity(), 100);
  }
  const b2Fixture* line = bodies.line->GetFixtureList();
  // A sensor reports contacts but exerts no force, so boats pass through the line while the buoys
  // stay solid.
  EXPECT_TRUE(line->IsSensor());
  EXPECT_EQ(line->GetFilterData().categoryBits, kCategoryGateLine);
  EXPECT_EQ(line->GetFilterData().maskBits, kGateLineMask);
  EXPECT_EQ(bodies.line->GetPosition(), b1);
  const auto* edge = static_cast<const b2EdgeShape*>(line->GetShape());
  EXPECT_EQ(edge->m_vertex1, b2Vec2(0, 0));
  // Edge vertices are local to the line's body, which sits on the first buoy, so the far end is
  // the difference between the two buoys.
  EXPECT_NEAR(edge->m_vertex2.x, b2.x - b1.x, 1e-3);
  EXPECT_NEAR(edge->m_vertex2.y, b2.y - b1.y, 1e-3);
}

TEST_F(GatesTest, AHiddenSecondBuoyStillEndsTheLine) {
  gates.AddDefaultGates();
  ASSERT_EQ(gates.Gates().size(), 3u);
  const TGate& first = *gates.Gates()[0];
  const TGate& second = *gates.Gates()[1];
  EXPECT_TRUE(first.fBuoy2Visible);
  EXPECT_FALSE(second.fBuoy2Visible);
  // Gate points keep longitude in x and latitude in y, the reverse of the (lat, lon) order the
  // mapping takes.
  EXPECT_DOUBLE_EQ(second.fBuoy1.x, 59.042333);
  EXPECT_DOUBLE_EQ(second.fBuoy2.y, -51.716167);
  // Moves the origin close to the gates. Unshifted, the coordinates would be around 6 million
  // metres, where neighbouring floats are 0.5 m apart, far too coarse for the 0.01 m tolerance
  // below.
  auto around = [](double lat, double lon) { return Flat(lat + 51.72, lon - 59.03); };
  gates.CreateGatesB2dBodies(world, around);
  const TGateBodies& bodies = gates.BodiesOf(second);
  EXPECT_EQ(bodies.buoy2, nullptr);
  const auto* edge = static_cast<const b2EdgeShape*>(bodies.line->GetFixtureList()->GetShape());
  const b2Vec2 end = bodies.line->GetWorldPoint(edge->m_vertex2);
  const b2Vec2 hidden = around(second.fBuoy2.y, second.fBuoy2.x);
  EXPECT_NEAR(end.x, hidden.x, 1e-2);
  EXPECT_NEAR(end.y, hidden.y, 1e-2);
  // 2 + 1 + 1 buoys and 3 lines.
  EXPECT_EQ(world.GetBodyCount(), 7);
}

TEST_F(GatesTest, RebuildingReplacesTheBodiesAndClearingRemovesThem) {
  gates.AddGate(0, 0, 0, 100, 5, 0, 0, "a", "A");
  gates.AddGate(0.01f, 0, 0, 100, 6, 0, 0, "b", "B");
  gates.CreateGatesB2dBodies(world, Flat);
  gates.CreateGatesB2dBodies(world, Flat);
  // Two gates of three bodies each; a second build that kept the old ones would give 12.
  EXPECT_EQ(world.GetBodyCount(), 6);
  gates.ClearGates(&world);
  EXPECT_TRUE(gates.Gates().empty());
  EXPECT_EQ(world.GetBodyCount(), 0);
}

TEST_F(GatesTest, ACentreAtThePoleIsRefused) {
  // Callers must expect null here, and a refused gate leaves the list unchanged.
  EXPECT_EQ(gates.AddGate(90, 0, 0, 100, 1, 0, 0, "", ""), nullptr);
  EXPECT_TRUE(gates.Gates().empty());
}

TEST_F(GatesTest, SailingThroughTheLineCrossesTheGateEveryTime) {
  // A north-south line of 100 m at the origin; the hull sails east through it.
  TGate* g = gates.AddGate(0, 0, 0, 100, 10002, 0, 2, "t2", "G2");
  gates.CreateGatesB2dBodies(world, Flat);
  hull = MakeHull(world, b2Vec2(-20, 0), b2Vec2(10, 0));
  clock.AdvanceSeconds(60);
  Sail(90);  // 30 m: through the line and clear of it
  EXPECT_TRUE(g->fCrossed);
  EXPECT_DOUBLE_EQ(g->fCrossTime, clock.Now());
  // The hull is 4 m wide, so it touches the line from x = -2 to x = 2 and ends at x = 10. A
  // contact begins only when an overlap starts, so it has to be clear before the way back can
  // count.
  EXPECT_EQ(listener.reported, 1);
  // Back through it: reported again.
  hull->SetLinearVelocity(b2Vec2(-10, 0));
  Sail(90);
  EXPECT_EQ(listener.reported, 2);
}

TEST_F(GatesTest, AnotherBoatThroughTheLineIsNotACrossing) {
  TGate* g = gates.AddGate(0, 0, 0, 100, 10003, 0, 3, "t3", "G3");
  gates.CreateGatesB2dBodies(world, Flat);
  hull = MakeHull(world, b2Vec2(-500, 0), b2Vec2(0, 0));
  MakeHull(world, b2Vec2(-20, 0), b2Vec2(10, 0));  // a friend's boat
  // Two seconds at 10 m/s bring this boat from x = -20 onto the line. Its filter bits match the
  // hull's, so only the comparison of body pointers tells them apart.
  Sail(60);
  EXPECT_FALSE(g->fCrossed);
  EXPECT_EQ(listener.reported, 0);
}

}  // namespace

TEST(GateBodies, DestroyedInTheWorldAndForgotten) {
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  TGateBodies g;
  g.buoy1 = world.CreateBody(&def);
  g.buoy2 = world.CreateBody(&def);
  g.line = world.CreateBody(&def);
  world.CreateBody(&def);  // not the gate's
  ASSERT_EQ(world.GetBodyCount(), 4);
  // The pointers are nulled as the bodies are destroyed, which is what makes a repeated call
  // harmless.
  DestroyB2Dbodies(g, &world);
  EXPECT_EQ(world.GetBodyCount(), 1);
  EXPECT_EQ(g.buoy1, nullptr);
  EXPECT_EQ(g.line, nullptr);
  DestroyB2Dbodies(g, &world);  // nothing left to destroy
  EXPECT_EQ(world.GetBodyCount(), 1);

  g.buoy1 = world.CreateBody(&def);
  DestroyB2Dbodies(g, nullptr);
  EXPECT_EQ(g.buoy1, nullptr);
  // The two are the unrelated body and the new buoy, which now belongs to the world alone and is
  // freed with it.
  EXPECT_EQ(world.GetBodyCount(), 2) << "no world: forgets without destroying";
}
