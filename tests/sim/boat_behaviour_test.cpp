// Headless runs of the whole scene: the boat must behave like a boat. Tolerances are stated with
// each check; runs are 1/60 s frames of the 1/30 s physics.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sim_runner.h"
#include "util/units.h"

#include "sailboat_probe.h"

namespace {

// Mean of a quantity sampled once a second over `seconds` more of the run.
struct Means {
  double sog = 0, heel = 0, leeway = 0, vmg = 0, twaErr = 0, courseErr = 0, signedTWA = 0;
};

Means Measure(TSimRunner& run, double seconds, double targetTWA = 0, double targetCourse = 0) {
  Means m;
  const int n = static_cast<int>(seconds);
  for (int i = 0; i < n; ++i) {
    run.Run(1.0);
    const TSimSample s = run.Sample();
    m.sog += s.sogKnots / n;
    m.heel += s.heel / n;
    m.leeway += s.leeway / n;
    m.vmg += s.vmgKnots / n;
    m.signedTWA += s.signedTWA / n;
    m.twaErr += std::fabs(s.signedTWA - targetTWA) / n;
    m.courseErr += std::fabs(std::remainder(s.course - targetCourse, 360.0)) / n;
  }
  return m;
}

TSimSetup Reach(double signedTWA, double bowSheet = 0.6, double mainSheet = 0.6) {
  TSimSetup s;
  s.twsKnots = 15;
  s.twdDeg = 90;
  s.autopilot = TSimSetup::apTWA;
  s.autopilotTarget = signedTWA;
  s.initialCourse = std::fmod(720.0 + 90.0 - signedTWA, 360.0);
  s.bowSheet = bowSheet;
  s.mainSheet = mainSheet;
  return s;
}

TEST(BoatBehaviour, MooredBoatSwingsButStaysOnItsAnchor) {
  TSimSetup s;
  s.released = false;
  s.twsKnots = 15;
  s.twdDeg = 90;
  TSimRunner run(s);
  const b2Vec2 start = run.Boat().getBoatPosition();
  run.Run(120);
  EXPECT_LT((run.Boat().getBoatPosition() - start).Length(), 0.5f);  // metres
  // It swings, slowly: the anchor joint's motor (1000 N m) resists the turn.
  EXPECT_GT(std::fabs(std::remainder(run.Sample().course, 360.0)), 1.0);
}

TEST(BoatBehaviour, BeamReachOnEitherTackReachesASteadySpeedAndHeelsToLeeward) {
  for (double twa : {90.0, -90.0}) {
    TSimRunner run(Reach(twa));
    run.Run(60);
    const Means a = Measure(run, 30);
    const Means b = Measure(run, 30);
    // A few knots, steady within 10 % between two half-minutes.
    EXPECT_GT(a.sog, 2.0) << twa;
    EXPECT_LT(a.sog, 20.0) << twa;
    EXPECT_NEAR(b.sog, a.sog, 0.1 * a.sog) << twa;
    // Wind from starboard (positive TWA) heels the boat to port (negative) and slips it to port
    // (negative leeway); the other tack mirrors both.
    const double side = twa > 0 ? -1.0 : 1.0;
    EXPECT_GT(side * b.heel, 2.0) << twa;
    EXPECT_GT(side * b.leeway, 0.0) << twa;
  }
}

TEST(BoatBehaviour, HeadToWindLosesGroundButCloseHauledGainsIt) {
  TSimSetup s;
  s.twsKnots = 15;
  s.twdDeg = 0;
  s.initialCourse = 0;
  TSimRunner headToWind(s);
  double northMost = 0;
  const double lat0 = headToWind.Sample().lat;
  for (int i = 0; i < 10; ++i) {
    headToWind.Run(1.0);
    northMost = std::max(northMost, (headToWind.Sample().lat - lat0) * kMetresPerDegree);
  }
  EXPECT_LT(northMost, 0.2);  // metres to windward in the first 10 s: none
  for (double twa : {40.0, 50.0}) {
    TSimSetup c = s;
    c.autopilot = TSimSetup::apTWA;
    c.autopilotTarget = twa;
    c.initialCourse = 360.0 - twa;
    // Jib hard in, main a little eased: sheeted harder the main rounds the boat up into the wind.
    c.bowSheet = 0.05;
    c.mainSheet = 0.35;
    TSimRunner run(c);
    run.Run(60);
    EXPECT_GT(Measure(run, 30).vmg, 0.5) << twa;  // knots to windward
  }
}

// In a light wind, where hull speed does not even out the differences.
TEST(BoatBehaviour, EasingFullyOrPinningHardInCostsSpeedOnAReach) {
  auto speed = [](double bow, double main) {
    TSimSetup s = Reach(90, bow, main);
    s.twsKnots = 8;
    TSimRunner run(s);
    run.Run(60);
    return Measure(run, 30).sog;
  };
  const double trimmed = speed(0.6, 0.6);
  EXPECT_LT(speed(1.0, 1.0), 0.8 * trimmed);
  // Pinned in, the sails lose about half their drive; the wave making that rises steeply towards
  // hull speed turns that into a tenth of the speed.
  EXPECT_LT(speed(0.0, 0.0), 0.92 * trimmed);
}

TEST(BoatBehaviour, AutopilotHoldsACourseAndAWindAngle) {
  TSimSetup s = Reach(90);
  s.autopilot = TSimSetup::apCourse;
  s.autopilotTarget = 20;  // TWA 70 with the wind from 90
  s.initialCourse = 0;     // the pilot has to turn the boat first
  TSimRunner course(s);
  course.Run(60);
  EXPECT_LT(Measure(course, 30, 0, 20).courseErr, 5.0);  // degrees, mean absolute error
  TSimRunner twa(Reach(-100));
  twa.Run(60);
  EXPECT_LT(Measure(twa, 30, -100).twaErr, 5.0);
}

// The water forces and damping act once per physics step whatever the painted frame rate: a
// frame's forces applied straight to Box2D would act twice per step at 60 frames per second and
// about seven times at 200, and not at all in the second step of a 15-frame second.
TEST(BoatBehaviour, SteadyBeamReachSpeedDoesNotDependOnTheFrameRate) {
  auto steady = [](double fps) {
    TSimSetup s = Reach(90);
    s.frameSeconds = 1.0 / fps;
    TSimRunner run(s);
    run.Run(120);
    return Measure(run, 90).sog;
  };
  const double at30 = steady(30);
  EXPECT_GT(at30, 2.0);
  for (double fps : {15.0, 60.0, 120.0, 200.0}) EXPECT_NEAR(steady(fps), at30, 0.03 * at30) << fps;
}

// A 10 m keelboat of 1.6 t: hull speed is about 7.7 knots, and a 30-foot cruiser-racer makes
// about 6.9 knots on a beam reach in 15 knots of wind.
TEST(BoatBehaviour, BeamReachInFifteenKnotsSettlesBelowHullSpeed) {
  TSimRunner run(Reach(90));
  run.Run(90);
  const double sog = Measure(run, 60).sog;
  EXPECT_GT(sog, 6.0);
  EXPECT_LT(sog, 9.0);
}

// Head to wind the sails cannot drive the boat: whatever the sheets, holding TWA 15 makes next
// to nothing to windward (a whole-sail lift near 5 once made about a knot; trimmed at TWA 40 the
// boat makes 5).
TEST(BoatBehaviour, NoSheetSettingMakesGroundToWindwardAtTWAFifteen) {
  const double grid[] = {0.05, 0.35, 0.65, 0.95};
  for (double bow : grid)
    for (double main : grid) {
      TSimSetup s = Reach(15, bow, main);
      TSimRunner run(s);
      run.Run(60);
      EXPECT_LT(Measure(run, 40).vmg, 0.75) << bow << " / " << main;
    }
}

// A stowed sail comes back on the boat where it was rigged, however far the boat has sailed, and
// the boat sails on with it.
TEST(BoatBehaviour, ASailChosenAfterSailingAwayComesUpOnTheBoat) {
  TSimRunner run(Reach(90));
  run.Run(40);
  TSailboat& boat = run.Boat();
  ASSERT_GT((boat.getBoatPosition() - b2Vec2(kHullStartX, kHullStartY)).Length(), 50.0f);
  // Where the genoa's head sits on the hull as built: 5.5 m ahead of the hull's origin.
  boat.SetBowSailType(bstGenoa);
  const TSailboatProbe rig(boat);
  const b2Vec2 head = boat.HullBody()->GetLocalPoint(rig.Genoa().getSegment(0)->GetPosition());
  EXPECT_NEAR(head.x, 0.0f, 1.0f);
  EXPECT_NEAR(head.y, 4.5f, 1.5f);
  for (b2Body* seg : rig.Genoa().Segments()) {
    EXPECT_TRUE(seg->IsEnabled());
    EXPECT_LT((seg->GetPosition() - boat.getBoatPosition()).Length(), 8.0f);
  }
  EXPECT_TRUE(rig.GenoaCar()->IsEnabled());
  EXPECT_FALSE(rig.JibCar()->IsEnabled());
  run.Run(30);
  EXPECT_GT(run.Sample().sogKnots, 4.0);
  EXPECT_LT((boat.State().bowSail.chain.back() - boat.getBoatPosition()).Length(), 8.0f);
}

TEST(BoatBehaviour, SameInputsSameRun) {
  TSimRunner a(Reach(60)), b(Reach(60));
  a.Run(20);
  b.Run(20);
  const TSimSample x = a.Sample(), y = b.Sample();
  EXPECT_EQ(x.lat, y.lat);
  EXPECT_EQ(x.lon, y.lon);
  EXPECT_EQ(x.heel, y.heel);
  EXPECT_EQ(x.rudderAngle, y.rudderAngle);
}

}  // namespace
