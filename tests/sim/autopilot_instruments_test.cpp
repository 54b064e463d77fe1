// The autopilot's steps and wrap-arounds, the instruments and the position keeping.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/auto_pilot.h"
#include "sim/sailboat.h"
#include "sim/scene/sailboat_scene.h"
#include "util/units.h"

#include "sailboat_probe.h"

namespace {

struct Pilot {
  TManualClock clock;
  TAutoPilot ap{&clock};
  Pilot() {
    ap.SetEnabled(true);
    ap.SetMode(apmCourse);
  }
  // One evaluation a little over two physics steps (1/15 s) after the previous one.
  double Next(double course, double speed, double twd = 0.0) {
    clock.AdvanceSeconds(0.068);
    return ap.getRudderSetting(course, speed, twd);
  }
};

TEST(AutoPilot, ShortestTurnAcrossNorth) {
  Pilot p;
  p.ap.setCourse(350.0);
  EXPECT_DOUBLE_EQ(p.Next(10.0, 2.0), 0.45);  // delta -20: turn to port, the value steps down
  Pilot q;
  q.ap.setCourse(10.0);
  EXPECT_DOUBLE_EQ(q.Next(350.0, 2.0), 0.55);
}

TEST(AutoPilot, NoErrorNoMoveButTheClockRestarts) {
  Pilot p;
  p.ap.setCourse(123.0);
  EXPECT_DOUBLE_EQ(p.Next(123.0, 2.0), 0.5);
  EXPECT_DOUBLE_EQ(p.ap.m_lastChg, p.clock.Now());
}

TEST(AutoPilot, StepsAtMostEveryTwoPhysicsSteps) {
  Pilot p;
  p.ap.setCourse(30.0);
  EXPECT_DOUBLE_EQ(p.Next(0.0, 2.0), 0.55);
  p.clock.AdvanceSeconds(0.03);
  EXPECT_DOUBLE_EQ(p.ap.getRudderSetting(0.0, 2.0, 0.0), 0.55);
  p.clock.AdvanceSeconds(0.03);  // 60 ms after the last change: not yet
  EXPECT_DOUBLE_EQ(p.ap.getRudderSetting(0.0, 2.0, 0.0), 0.55);
  p.clock.AdvanceSeconds(0.01);
  EXPECT_DOUBLE_EQ(p.ap.getRudderSetting(0.0, 2.0, 0.0), 0.6);
  // Frames that add up to exactly 1/15 s count as 1/15 s, at any frame rate.
  for (int fps : {30, 60, 120, 200}) {
    Pilot q;
    q.ap.setCourse(30.0);
    EXPECT_DOUBLE_EQ(q.Next(0.0, 2.0), 0.55) << fps;
    for (int i = 0; i < fps / 15 - 1; ++i) q.clock.AdvanceSeconds(1.0 / fps);
    if (fps % 15 == 0) {
      EXPECT_DOUBLE_EQ(q.ap.getRudderSetting(0.0, 2.0, 0.0), 0.55) << fps;
      q.clock.AdvanceSeconds(1.0 / fps);
    } else {
      q.clock.AdvanceSeconds(2.0 / fps);  // 200: 14 frames, the first past 1/15 s
    }
    EXPECT_DOUBLE_EQ(q.ap.getRudderSetting(0.0, 2.0, 0.0), 0.6) << fps;
  }
  p.ap.SetEnabled(false);
  EXPECT_DOUBLE_EQ(p.Next(0.0, 2.0), 0.6);
}

TEST(AutoPilot, SlowBoatClimbsToItsWantedValueAndStaysNearIt) {
  Pilot p;
  p.ap.setCourse(30.0);  // delta 30 at 2 m/s: wanted value 0.7
  double v = 0.5, maxV = 0.0;
  for (int i = 0; i < 4; ++i) v = p.Next(0.0, 2.0);
  EXPECT_NEAR(v, 0.7, 1e-9);
  for (int i = 0; i < 20; ++i) {
    v = p.Next(0.0, 2.0);
    maxV = std::max(maxV, v);
    EXPECT_NEAR(v, 0.7, 0.05 + 1e-9);
  }
  EXPECT_LE(maxV, 0.75 + 1e-9);
}

TEST(AutoPilot, FastBoatAlternatesAroundAmidships) {
  Pilot p;
  p.ap.setCourse(30.0);  // at 16 m/s: wanted 0.52
  EXPECT_NEAR(p.Next(0.0, 16.0), 0.55, 1e-9);
  EXPECT_NEAR(p.Next(0.0, 16.0), 0.50, 1e-9);
  EXPECT_NEAR(p.Next(0.0, 16.0), 0.55, 1e-9);
}

TEST(AutoPilot, WindAngleModeRaisesTheValueWhenTheWindIsTooFarToStarboard) {
  Pilot p;
  p.ap.SetMode(apmTWA);
  p.ap.setTWA(45.0);
  // Wind from 90 on course 0: signed TWA 90, 45 too far on the starboard side.
  EXPECT_GT(p.Next(0.0, 2.0, 90.0), 0.5);
  Pilot q;
  q.ap.SetMode(apmTWA);
  q.ap.setTWA(-170.0);
  // Wind from 200 on course 0: signed TWA -160 wraps; delta +10 raises too.
  EXPECT_GT(q.Next(0.0, 2.0, 200.0), 0.5);
  EXPECT_EQ(q.ap.AutopilotModeStr(), "Angle:");
}

TEST(AutoPilot, TargetChangesWrapAround) {
  TSettings settings;
  TManualClock clock;
  TSailboatTest scene(settings, &clock);
  IAutoPilotControl& ap = scene.m_Sailboat->AutoPilot();
  scene.CycleAutopilot();
  ASSERT_TRUE(scene.getAutopilotEnabled());
  EXPECT_EQ(scene.m_Sailboat->getAutopilotModeNumber(), 1);
  ap.setCourse(359.0);
  scene.ChangeAutopilotTargetCourse(1);
  EXPECT_DOUBLE_EQ(ap.TargetCourse(), 0.0);
  scene.ChangeAutopilotTargetCourse(-1);
  EXPECT_DOUBLE_EQ(ap.TargetCourse(), 359.0);
  scene.CycleAutopilot();
  EXPECT_EQ(scene.m_Sailboat->getAutopilotModeNumber(), 2);
  ap.setTWA(179.0);
  scene.ChangeAutopilotTargetCourse(1);
  EXPECT_DOUBLE_EQ(ap.TargetTWA(), -180.0);
  scene.ChangeAutopilotTargetCourse(-1);
  EXPECT_DOUBLE_EQ(ap.TargetTWA(), 179.0);
  // The steering steps (the F/G keys) move the course target, also in wind-angle mode.
  ap.setCourse(0.0);
  scene.SteerStep(true);
  EXPECT_DOUBLE_EQ(ap.TargetCourse(), 359.0);
  scene.SteerStep(false);
  EXPECT_DOUBLE_EQ(ap.TargetCourse(), 0.0);
  EXPECT_DOUBLE_EQ(ap.TargetTWA(), 179.0);
  EXPECT_DOUBLE_EQ(scene.fRudderPosition, 0.5);  // the keys leave the manual rudder alone
  scene.CycleAutopilot();
  EXPECT_EQ(scene.m_Sailboat->getAutopilotModeNumber(), 0);
}

struct Boat {
  b2World world{b2Vec2(0, 0)};
  TManualClock clock;
  TSailboat boat{&world, nullptr, b2Vec2(0, 10), &clock};
};

TEST(Instruments, DirectionsAndAngles) {
  struct Case {
    const char* name;
    float hullAngleDeg;
    b2Vec2 wind;
    double course, TWD, TWDfrom, TWA, signedTWA;
  } cases[] = {
      {"north wind on course north", 0, {0, -5}, 0, 0, 180, 0, 0},
      {"bow pointing west", 90, {0, -5}, 270, 0, 180, 90, 90},
      {"west wind, course north", 0, {5, 0}, 0, 270, 90, 90, -90},
      {"east wind, course north", 0, {-5, 0}, 0, 90, 270, 90, 90},
      {"south wind, course north: dead run", 0, {0, 5}, 0, 180, 360, 180, 180},
  };
  for (const Case& c : cases) {
    Boat b;
    TSailboatProbe(b.boat).Hull()->SetTransform(b.boat.getBoatPosition(),
                                                float(c.hullAngleDeg * M_PI / 180.0));
    b.boat.updateWindVectors(c.wind);
    b.boat.UpdateInstruments();
    EXPECT_NEAR(b.boat.State().course, c.course, 1e-4) << c.name;
    EXPECT_NEAR(b.boat.State().TWD, c.TWD, 1e-4) << c.name;
    EXPECT_NEAR(b.boat.State().TWDfrom, c.TWDfrom, 1e-4) << c.name;
    EXPECT_NEAR(b.boat.State().TWA, c.TWA, 1e-4) << c.name;
    EXPECT_NEAR(b.boat.State().signedTWA, c.signedTWA, 1e-4) << c.name;
    EXPECT_NEAR(b.boat.State().TWS, 5 * kKnotsPerMetrePerSecond, 1e-4) << c.name;
  }
}

TEST(Instruments, ApparentWindCountsOnlyTheSpeedAlongTheHeading) {
  Boat b;
  b.boat.SetLogSpeed(3.0);
  b.boat.updateWindVectors(b2Vec2(-4.0f, 0.0f));  // from the east
  EXPECT_FLOAT_EQ(b.boat.State().apparentWind.x, -4.0f);
  EXPECT_FLOAT_EQ(b.boat.State().apparentWind.y, -3.0f);
  b.boat.UpdateInstruments();
  EXPECT_NEAR(b.boat.State().AWS, 5 * kKnotsPerMetrePerSecond, 1e-4);
  EXPECT_NEAR(b.boat.State().AWD, 90 - std::atan2(3.0, 4.0) * 180 / M_PI, 1e-3);
}

TEST(Position, DisplacementsBecomeLatitudeLongitudeAndOdometer) {
  struct Case {
    const char* name;
    double lat0;
    b2Vec2 move;
    double dLat, dLon;
  } cases[] = {
      {"1852 m north", 0.0, {0, 1852}, 1.0 / 60, 0.0},
      {"1852 m east at 60 N lowers the longitude", 60.0, {1852, 0}, 0.0, -1.0 / 30},
  };
  for (const Case& c : cases) {
    Boat b;
    b.boat.Release();
    b.boat.setBoatLatLon(c.lat0, 10.0);
    b.boat.AnchorPositionReferenceAtHull();
    b2Body* hull = TSailboatProbe(b.boat).Hull();
    hull->SetTransform(hull->GetPosition() + c.move, 0.0f);
    b.clock.AdvanceSeconds(1.0);
    b.boat.calcPositionalInfo();
    EXPECT_NEAR(b.boat.PositionReference().lat - c.lat0, c.dLat, 1e-6) << c.name;
    EXPECT_NEAR(b.boat.PositionReference().lon - 10.0, c.dLon, 1e-6) << c.name;
    EXPECT_NEAR(b.boat.OdometerMetres(), 1852.0, 1e-3) << c.name;
    EXPECT_EQ(b.boat.PointHistory().size(), 1u) << c.name;
  }
}

TEST(Position, SameInstantPolesAndPause) {
  Boat b;
  b.boat.Release();
  b2Body* hull = TSailboatProbe(b.boat).Hull();
  const double lat = b.boat.PositionReference().lat;
  hull->SetTransform(hull->GetPosition() + b2Vec2(0, 100), 0.0f);
  b.boat.calcPositionalInfo();  // same instant as the creation: nothing at all
  EXPECT_EQ(b.boat.PositionReference().lat, lat);
  EXPECT_EQ(b.boat.OdometerMetres(), 0.0);
  b.clock.AdvanceSeconds(1.0);
  b.boat.calcPositionalInfo(/*paused=*/true);  // follows the displacement, no history
  EXPECT_GT(b.boat.PositionReference().lat, lat);
  EXPECT_TRUE(b.boat.PointHistory().empty());
  b.boat.setBoatLatLon(90.0, 0.0);
  hull->SetTransform(hull->GetPosition() + b2Vec2(0, 100), 0.0f);
  b.clock.AdvanceSeconds(1.0);
  b.boat.calcPositionalInfo();
  EXPECT_EQ(b.boat.PositionReference().lat, 90.0);  // frozen at the pole
  // A moored boat keeps no history.
  Boat moored;
  moored.clock.AdvanceSeconds(1.0);
  moored.boat.calcPositionalInfo();
  EXPECT_TRUE(moored.boat.PointHistory().empty());
}

TEST(Position, GeographicMappingRoundTrip) {
  TSailboatPositionReference ref;
  ref.lat = -23.5;
  ref.lon = 46.5;
  ref.b2DPosition.Set(5.0f, 10.0f);
  const b2Vec2 p = LatLonToBox2D(ref, -23.49, 46.49);  // north-east of the reference
  EXPECT_GT(p.x, 5.0f);
  EXPECT_NEAR(p.y, 10.0 + 0.01 * kMetresPerDegree, 0.01);
  double lat, lon;
  Box2DToLatLon(ref, p, lat, lon);
  EXPECT_NEAR(lat, -23.49, 1e-7);
  EXPECT_NEAR(lon, 46.49, 1e-7);
}

}  // namespace
