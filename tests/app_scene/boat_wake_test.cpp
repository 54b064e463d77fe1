/*
 * The wake is made of small Box2D bodies that Update creates, limits in number and destroys when
 * their life is over. A manual clock drives it, so intervals and lifetimes are exact and no test
 * waits. While the boat is anchored the particles scatter around it with one default look; once
 * released, the boat's heading, rudder position and wind decide their place, speed and colour.
 * Each body carries a creation record with its look and times, and the tests read that record next
 * to the body's own motion.
 */
#include "app/scene/boat_wake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "sim/collision_category.h"
#include "util/clock.h"

namespace {

// The clock is declared before scoped, which takes it, and so outlives it; that order must stay.
class BoatWakeTest : public ::testing::Test {
 protected:
  BoatWakeTest() : world(b2Vec2(0, 0)), scoped(clock) {}
  // One update per creation, bypassing the 0.04 s interval without moving the clock.
  void CreateMany(int n) {
    for (int i = 0; i < n; ++i) {
      wake.lastBubbleCreated = 0;
      wake.Update(world, boat, rnd);
    }
  }
  TManualClock clock;
  b2World world;
  TScopedClock scoped;
  TSceneRandom rnd{7};
  TBoatWake wake;
  TWakeBoatState boat;
};

// The values follow 400 + 0.75 x wind squared, with the fraction dropped: 41 knots give 1660.75,
// hence 1660.
TEST(BoatWakeLimit, GrowsWithTheSquareOfTheWind) {
  struct Case {
    double tws;
    int limit;
  } cases[] = {{0, 400}, {10, 475}, {20, 700}, {40, 1600}, {41, 1660}};
  for (const Case& c : cases) EXPECT_EQ(TBoatWake::ParticleLimit(c.tws), c.limit) << c.tws;
}

// Calls at 0, 0 and 0.03 s yield one particle, and the call at 0.041 s the second, because the
// interval counts from the last creation and not from the last call.
TEST_F(BoatWakeTest, CreatesAtMostOneParticleEvery40Milliseconds) {
  wake.Update(world, boat, rnd);
  EXPECT_EQ(wake.Count(), 1);
  wake.Update(world, boat, rnd);
  clock.AdvanceSeconds(0.03);
  wake.Update(world, boat, rnd);
  EXPECT_EQ(wake.Count(), 1);
  clock.AdvanceSeconds(0.011);
  wake.Update(world, boat, rnd);
  EXPECT_EQ(wake.Count(), 2);
}

// With the default wind 450 attempts stop at 400. At 40 knots the ceiling rises to 1600, which the
// next 1300 attempts would exceed by 100. The body count shows that each particle owns one body.
TEST_F(BoatWakeTest, StopsAtTheLimitOfTheWind) {
  CreateMany(450);
  EXPECT_EQ(wake.Count(), 400);
  boat.TWS = 40;
  CreateMany(1300);
  EXPECT_EQ(wake.Count(), 1600);
  EXPECT_EQ(world.GetBodyCount(), 1600);
}

TEST_F(BoatWakeTest, ExpiredParticlesAreFreedFromTheWorld) {
  CreateMany(50);
  clock.AdvanceSeconds(4.9);             // every life is at least 5 s
  wake.lastBubbleCreated = clock.Now();  // no new particle in this update
  wake.Update(world, boat, rnd);
  EXPECT_EQ(wake.Count(), 50);
  clock.AdvanceSeconds(7.2);  // and at most 12 s while anchored
  wake.lastBubbleCreated = clock.Now();
  // The particles are now 12.1 s old, past the longest life, so all 50 must go in a single update,
  // out of the list and out of the world alike.
  wake.Update(world, boat, rnd);
  EXPECT_EQ(wake.Count(), 0);
  EXPECT_EQ(world.GetBodyCount(), 0);
}

TEST_F(BoatWakeTest, AnchoredParticlesScatterAroundTheBoatWithTheDefaultLook) {
  boat.hullPos.Set(100, -50);
  CreateMany(300);
  for (b2Body* b : wake.m_particles) {
    const TBubbleCreationRec* rec = TBoatWake::Rec(b);
    EXPECT_LE(std::fabs(b->GetPosition().x - 100), 20);
    EXPECT_LE(std::fabs(b->GetPosition().y + 50), 30);
    EXPECT_LE(std::fabs(b->GetLinearVelocity().x), 0.7);
    EXPECT_LE(std::fabs(b->GetLinearVelocity().y), 0.7);
    EXPECT_EQ(rec->m_color.a, 1);
    EXPECT_EQ(rec->m_type, btWave);
    EXPECT_EQ(rec->m_WaveAngle, 30);
    EXPECT_EQ(rec->m_WaveROC, 1);
    // Lives and times are kept in days, like the clock, so they are converted before being
    // compared with seconds.
    const double lifeSeconds = rec->m_Life * kSecondsPerDay;
    EXPECT_GE(lifeSeconds, 5);
    EXPECT_LE(lifeSeconds, 12);
    EXPECT_DOUBLE_EQ(rec->m_expirationTime, rec->m_creationTime + rec->m_Life);
  }
}

// The record names no kind, so each particle is recognised by its colour, and the order of the
// branches matters: the last one takes whatever the earlier colours did not match. The keys of
// seen only have to differ per kind.
TEST_F(BoatWakeTest, ReleasedBoatSpreadsTheSixKindsWhereTheyBelong) {
  boat.released = true;
  boat.hullPos.Set(10, 20);
  boat.heading.Set(1, 0);  // bow east: starboard is south
  boat.rudderPos.Set(5, 20);
  boat.TWS = 20;
  boat.TWD = 270;  // from the west: the air moves east
  CreateMany(800);
  std::map<int, int> seen;
  // With the bow to the east, the stern point lies 2 m west of the rudder, at (3, 20).
  const b2Vec2 P = boat.hullPos, stern(5 - 2, 20);
  for (b2Body* b : wake.m_particles) {
    const TBubbleCreationRec* rec = TBoatWake::Rec(b);
    const b2Vec2 x = b->GetPosition(), v = b->GetLinearVelocity();
    const double life = rec->m_Life * kSecondsPerDay;
    const TRGBAColor c = rec->m_color;
    if (c.a == 0.3f) {  // drifting foam
      seen[0]++;
      EXPECT_LE(std::fabs(x.x - P.x), 40);
      EXPECT_LE(std::fabs(x.y - P.y), 40);
      // Carried by 5 to 15 % of the wind (10.29 m/s east).
      EXPECT_NEAR(v.y, 0, 1e-4);
      // At 20 knots this allows roughly 0.51 to 1.54 m/s, and eastward only, since TWD names where
      // the wind comes from.
      EXPECT_GE(v.x, 0.05 * 10.28);
      EXPECT_LE(v.x, 0.15 * 10.29);
    } else if (c.a == 0.4f) {  // wide ripples of 20 s
      seen[20]++;
      EXPECT_LE(std::fabs(x.x - P.x), 50);
      EXPECT_LE(std::fabs(x.y - P.y), 60);
      EXPECT_DOUBLE_EQ(life, 20);
      EXPECT_EQ(rec->m_WaveAngle, 20);
    } else if (c.g == 0.7f) {  // wash behind the stern, 12 s
      seen[35]++;
      EXPECT_LE(std::fabs(x.x - stern.x), 0.7);
      EXPECT_LE(std::fabs(x.y - stern.y), 0.7);
      EXPECT_LE(std::fabs(v.x), 0.1);
      EXPECT_DOUBLE_EQ(life, 12);
      EXPECT_EQ(rec->m_WaveAngle, 10);
    } else if (c.r == 1) {  // stirred by the rudder
      seen[14]++;
      EXPECT_LE(std::fabs(x.x - stern.x), 0.7);
      EXPECT_LE(std::fabs(x.y - stern.y), 0.7);
    } else {  // bow waves, thrown to port (north) or starboard (south)
      // Bow waves of both sides look alike, so the side is read from the position: port starts
      // near (11, 23) and starboard near (11, 17). Flipping the sign of v.y lets one check cover
      // both.
      const bool port = x.y > P.y;
      seen[port ? 16 : 18]++;
      EXPECT_NEAR(x.x, P.x + 1, 0.5);
      EXPECT_NEAR(x.y, P.y + (port ? 3 : -3), 0.5);
      EXPECT_GT(port ? v.y : -v.y, 0.4);  // moving away from the hull
    }
  }
  EXPECT_EQ(seen.size(), 6u);
  // r in 0..39: 14 drifting, 15 wide ripples out of 40.
  EXPECT_NEAR(seen[0] / 800.0, 14 / 40.0, 0.06);
  EXPECT_NEAR(seen[20] / 800.0, 15 / 40.0, 0.06);
}

TEST_F(BoatWakeTest, ParticlesAreLightTrianglesThatMeetHullsAndLand) {
  boat.TWS = 20;
  CreateMany(30);
  for (b2Body* b : wake.m_particles) {
    const b2Fixture* f = b->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFilterData().categoryBits, kCategoryWake);
    EXPECT_EQ(f->GetFilterData().maskBits, kWakeMask);
    EXPECT_FLOAT_EQ(f->GetDensity(), 2500);  // 20 knots squared / 1600 x 10000
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
    const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
    EXPECT_EQ(poly->m_count, 3);
    EXPECT_EQ(b->GetType(), b2_dynamicBody);
  }
}

// A record without a life counts as fully used up, which also avoids dividing by zero. With a life
// of 10 s, 2.5 s give 0.25.
TEST(BubbleCreationRec, LifePercentIsOneWithoutALife) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TBubbleCreationRec rec;
  rec.m_creationTime = clock.Now();
  EXPECT_EQ(rec.GetLifePercent(), 1.0);
  rec.m_Life = 10 / kSecondsPerDay;
  clock.AdvanceSeconds(2.5);
  EXPECT_NEAR(rec.GetLifePercent(), 0.25, 1e-6);
}

}  // namespace
