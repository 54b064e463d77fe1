// Face forces and their tables, the sheet length law, the rudder servo, the heel solution, hull
// drag and the rotation brake.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sailboat.h"
#include "sim/settings.h"
#include "sim/surface_face_force.h"
#include "util/errors.h"
#include "util/units.h"

#include "sailboat_probe.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

TEST(LiftDragTable, RowsInterpolationAndTheStallStep) {
  struct Case {
    const char* name;
    double alpha, CL, CD;
  } cases[] = {
      {"no angle, no force", 0.0, 0.0, 0.0},
      {"exact row", 20.0, 1.0, 0.31},
      {"half-way between rows", 4.0, 0.175, 0.015},
      {"top of the lift curve", 42.5, 1.37, 1.2},
      {"stall, half-way down the near step", 42.55, 1.05, 0.93},
      {"plate across the flow", 90.0, 0.0, 1.2},
  };
  for (const Case& c : cases) {
    double CL = -1, CD = -1;
    LookupLiftDrag(SailLiftDragTable(), c.alpha, CL, CD);
    EXPECT_NEAR(CL, c.CL, 0.01) << c.name;
    EXPECT_NEAR(CD, c.CD, 0.01) << c.name;
  }
  double CL, CD;
  LookupLiftDrag(FoilLiftDragTable(), 42.5, CL, CD);
  EXPECT_NEAR(CL, 1.3, 1e-6);  // the keel table stalls lower
}

TEST(LiftDragTable, AnglesOutsideTheTableAreReported) {
  double CL, CD;
  try {
    LookupLiftDrag(SailLiftDragTable(), 91.0, CL, CD);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error: invalid angle of attack:91.000");
  }
  EXPECT_THROW(LookupLiftDrag(SailLiftDragTable(), std::nan(""), CL, CD), Exception);
  // A non-numeric flow reaches the look-up through the face routine.
  const b2Transform xf(b2Vec2(0, 0), b2Rot(0));
  EXPECT_THROW(EdgeFaceForces(b2Vec2(0, 0), b2Vec2(0, 1), SailLiftDragTable(), 1.8,
                              b2Vec2(std::nanf(""), 0), xf),
               Exception);
}

TEST(FaceForce, ParallelAcrossAndOblique) {
  const b2Transform xf(b2Vec2(3, 4), b2Rot(0));
  // An edge along the flow: no lift, no drag from either face.
  b2Vec2 f =
      EdgeFaceForces(b2Vec2(0, 0), b2Vec2(1, 0), SailLiftDragTable(), 1.8, b2Vec2(10, 0), xf);
  EXPECT_FLOAT_EQ(f.x, 0.0f);
  EXPECT_FLOAT_EQ(f.y, 0.0f);
  // Across the flow: drag q * 1.2 with q = s^2 * rho/2 * length, along the flow; no lift.
  f = EdgeFaceForces(b2Vec2(0, 0), b2Vec2(0, 2), SailLiftDragTable(), 1.8, b2Vec2(10, 0), xf);
  EXPECT_NEAR(f.x, 100 * 0.9 * 2 * 1.2, 1e-3);
  EXPECT_NEAR(f.y, 0.0, 1e-3);
  // A plate at 30 degrees to a flow towards +x ("/" shape): lift pushes it down (to the right of
  // the flow), drag downstream.
  const b2Vec2 e(std::cos(30 * kDeg), std::sin(30 * kDeg));
  f = EdgeFaceForces(b2Vec2(0, 0), e, SailLiftDragTable(), 1.8, b2Vec2(10, 0), xf);
  EXPECT_NEAR(f.x, 90 * 0.71, 0.1);
  EXPECT_NEAR(f.y, -90 * 1.48, 0.1);
  // The same plate seen from its other face gives the same force: only the face the flow hits
  // counts.
  const b2Vec2 g = EdgeFaceForces(e, b2Vec2(0, 0), SailLiftDragTable(), 1.8, b2Vec2(10, 0), xf);
  EXPECT_NEAR(g.x, f.x, 1e-3);
  EXPECT_NEAR(g.y, f.y, 1e-3);
  // Zero flow: zero force.
  f = EdgeFaceForces(b2Vec2(0, 0), e, SailLiftDragTable(), 1.8, b2Vec2(0, 0), xf);
  EXPECT_FLOAT_EQ(f.Length(), 0.0f);
}

TEST(FaceForce, OnlyTheFaceTheFlowHits) {
  const b2Transform xf(b2Vec2(0, 0), b2Rot(0));
  b2Vec2 f(0, 0);
  // Face (0,0)->(0,1), outward normal (1, 0); a flow towards +x leaves that face.
  SurfaceFaceForce(b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 0), f, SailLiftDragTable(), 1.8,
                   b2Vec2(5, 0), xf);
  EXPECT_FLOAT_EQ(f.Length(), 0.0f);
  SurfaceFaceForce(b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 0), f, SailLiftDragTable(), 1.8,
                   b2Vec2(-5, 0), xf);
  EXPECT_GT(f.Length(), 0.0f);
  // The rotation of the body turns the normal: rotated by 180 degrees the face now meets the
  // flow towards +x.
  b2Vec2 g(0, 0);
  SurfaceFaceForce(b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 0), g, SailLiftDragTable(), 1.8,
                   b2Vec2(5, 0), b2Transform(b2Vec2(0, 0), b2Rot(float(M_PI))));
  EXPECT_GT(g.Length(), 0.0f);
}

TEST(SheetLength, GeometricBlendBetweenHardInAndEased) {
  struct Case {
    const char* name;
    TSheetRange r;
  } cases[] = {{"jib", kJibSheetRange},
               {"genoa", kGenoaSheetRange},
               {"spinnaker", kSpiSheetRange},
               {"main", kMainSheetRange}};
  for (const Case& c : cases) {
    EXPECT_NEAR(SheetLength(c.r, 0.0), c.r.B, 1e-12) << c.name;
    EXPECT_NEAR(SheetLength(c.r, 1.0), c.r.A, 1e-12) << c.name;
    EXPECT_NEAR(SheetLength(c.r, 0.5), std::sqrt(c.r.A * c.r.B), 1e-12) << c.name;
  }
  EXPECT_DOUBLE_EQ(SheetLength(kJibSheetRange, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(SheetLength(kJibSheetRange, 1.0), 8.0);
}

TEST(RudderServo, ThresholdsDifferBetweenTheTwoDirections) {
  struct Case {
    double errorDeg, speed;
  } cases[] = {{0.0, 0.0},  {2.9, -0.2}, {4.0, -0.3}, {7.0, -0.7},  {12.0, -1.0}, {16.0, -1.2},
               {-2.9, 0.2}, {-4.0, 0.2}, {-7.0, 0.3}, {-12.0, 0.7}, {-16.0, 1.0}, {-25.0, 1.2}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RudderServoSpeed(c.errorDeg * kDeg), c.speed) << c.errorDeg;
  EXPECT_NEAR(RudderTargetAngle(0.5), 0.0, 1e-15);
  EXPECT_NEAR(RudderTargetAngle(1.0), 60 * kDeg, 1e-12);
  EXPECT_NEAR(RudderTargetAngle(0.0), -60 * kDeg, 1e-12);
}

TEST(Heel, NewtonSolutionOfTheMomentBalance) {
  double theta = -1;
  ASSERT_TRUE(SolveHeelEquilibrium(0.0, theta));
  EXPECT_EQ(theta, 0.0);
  ASSERT_TRUE(SolveHeelEquilibrium(kRightingCoefficient, theta));
  EXPECT_NEAR(theta, M_PI / 4, 1e-9);
  ASSERT_TRUE(SolveHeelEquilibrium(0.5 * kRightingCoefficient, theta));
  EXPECT_NEAR(theta, std::atan(0.5), 1e-9);
}

struct Boat {
  b2World world{b2Vec2(0, 0)};
  TManualClock clock;
  TSailboat boat{&world, nullptr, b2Vec2(0, 10), &clock};
  TSailboatProbe rig{boat};
  Boat() { boat.Release(); }
};

TEST(Heel, NoForceNoHeelAndTheBoatHeelsToTheEquilibrium) {
  Boat b;
  TSettings settings;
  b.boat.Step(settings, 1.0 / 60);
  EXPECT_EQ(b.boat.State().heelNow, 0.0);
  // A side force on the main to port of a north-pointing boat whose moment (4 m arm) is R.
  const float side = float(kRightingCoefficient / 4.0);
  b.rig.Main().fSidewaysForce.Set(-side, 0.0f);
  b.rig.Main().SumF.Set(-side, 0.0f);
  b.rig.Jib().fSidewaysForce.SetZero();
  b.rig.KeelForce().SetZero();
  b.boat.Step(settings, 1.0 / 60);
  EXPECT_NEAR(std::fabs(b.boat.State().heelNow), 45.0, 1e-6);
  // A moment that is not a number has no solution: reported, heel at the stop, average kept.
  std::string drawn;
  b.boat.SetOnDrawText([&](const std::string& text, uint32_t) { drawn = text; });
  const double avg = b.boat.State().heel;
  b.rig.Main().fSidewaysForce.Set(std::nanf(""), 0.0f);
  b.rig.Main().SumF.Set(-1.0f, 0.0f);  // to port of the heading
  b.boat.Step(settings, 1.0 / 60);
  EXPECT_EQ(drawn, "Heel angle Not Found");
  EXPECT_EQ(b.boat.State().heelNow, -90.0);  // -90 * sigma: a force to port heels to port (-)
  EXPECT_EQ(b.boat.State().heel, avg);
}

TEST(HullDrag, CoefficientSwitchesWithSpeedAndAngle) {
  struct Case {
    const char* name;
    double knots, TWA, dragPerV2;
  } cases[] = {
      {"12 knots on a run keeps 3", 12.0, 150.0, 3.0},
      {"12.1 knots at TWA 120 drops to 2.1", 12.1, 120.0, 2.1},
      {"fast but on the wind keeps 3", 14.0, 90.0, 3.0},
      {"pinching at 38 grows by a tenth a degree", 5.0, 38.0, 3.6},
      {"pinching grows at most by half", 5.0, 30.0, 4.5},
      {"head to wind in a tack: no more than when pinching", 5.0, 0.0, 4.5},
  };
  for (const Case& c : cases) {
    Boat b;
    const double v = c.knots / kKnotsPerMetrePerSecond;
    // Straight ahead: no leeway.
    b.rig.Hull()->SetLinearVelocity(b2Vec2(0.0f, float(v)));
    b.rig.TWA() = c.TWA;
    b.boat.ApplyForcesToBoat();
    EXPECT_NEAR(b.boat.State().leeway, 0.0, 1e-3) << c.name;
    EXPECT_NEAR(b.boat.State().hullDrag.Length() / (v * v * HullWaveFactor(v)), c.dragPerV2, 1e-3)
        << c.name;
    EXPECT_LT(b.boat.State().hullDrag.y, 0.0f) << c.name;
  }
}

TEST(HullDrag, WaveMakingIsSevenTimesTheFrictionAtHullSpeed) {
  // 10 m on the waterline: 1.34 sqrt(32.8 ft) = 7.67 knots.
  EXPECT_NEAR(HullSpeed() * kKnotsPerMetrePerSecond, 7.675, 0.01);
  EXPECT_NEAR(HullWaveFactor(0.0), 1.0, 1e-12);
  EXPECT_NEAR(HullWaveFactor(HullSpeed()), 7.0, 1e-12);
  EXPECT_NEAR(HullWaveFactor(0.5 * HullSpeed()), 1.375, 1e-12);
  // Through the whole drag rule: at 1.2 times hull speed the drag per v^2 is 3 x 13.44.
  Boat b;
  const double v = 1.2 * HullSpeed();
  b.rig.Hull()->SetLinearVelocity(b2Vec2(0.0f, float(v)));
  b.rig.TWA() = 90;
  b.boat.ApplyForcesToBoat();
  EXPECT_NEAR(b.boat.State().hullDrag.Length() / (v * v), 3.0 * (1.0 + 6.0 * std::pow(1.2, 4)), 1e-2);
}

TEST(HullDrag, SidewaysMotionTriplesTheDragAndTheKeelResists) {
  Boat b;
  b.rig.Hull()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
  b.rig.TWA() = 90;
  b.boat.ApplyForcesToBoat();
  EXPECT_NEAR(b.boat.State().leeway, 90.0, 1e-3);
  EXPECT_NEAR(b.boat.State().hullDrag.Length(), 3 * 3 * 4 * HullWaveFactor(2.0), 1e-2);
  EXPECT_LT(b.boat.State().keelForce.x, 0.0f);  // the keel opposes the slip
  // At rest nothing acts.
  Boat still;
  still.boat.ApplyForcesToBoat();
  EXPECT_EQ(still.boat.State().keelForce.Length(), 0.0f);
  EXPECT_EQ(still.boat.State().rudderForce.Length(), 0.0f);
  EXPECT_EQ(still.boat.State().hullDrag.Length(), 0.0f);
}

TEST(RotationBrake, ActsFromPointFifteenRadiansPerSecond) {
  for (float w : {0.1499f, 0.15f, -0.3f}) {
    Boat b;
    b.boat.SetRotationBrake(40.0f);
    b.rig.Hull()->SetAngularVelocity(w);
    b.boat.ApplyCheats();
    const float after = b.boat.HullBody()->GetAngularVelocity();
    if (std::fabs(w) < 0.15f) {
      EXPECT_EQ(after, w);
    } else {
      // An angular impulse acts on the inertia about the centre of mass.
      const b2Body* h = b.boat.HullBody();
      const float I =
          h->GetInertia() - h->GetMass() * b2Dot(h->GetLocalCenter(), h->GetLocalCenter());
      const float expected = w - (w > 0 ? 40.0f : -40.0f) / I;
      EXPECT_NEAR(after, expected, 1e-6) << w;
    }
  }
}

TEST(Servo, RudderTurnsWhileTheBoatIsAtRestAndStopsAtItsLimit) {
  Boat b;
  for (int i = 0; i < 150; ++i) {
    b.boat.ApplyControlSettings(0.5, 0.5, 1.0);
    b.world.Step(1.0f / 30, 8, 3);
  }
  // The target is 60 degrees; the joint stops the rudder at 45 and the motor keeps pushing
  // (15 degrees short of the target: 0.7 or 1 rad/s by the thresholds).
  EXPECT_NEAR(b.boat.State().rudderAngle, 45.0, 1.0);
  EXPECT_GT(b.rig.RudderJoint()->GetMotorSpeed(), 0.0f);
  for (int i = 0; i < 200; ++i) {
    b.boat.ApplyControlSettings(0.5, 0.5, 0.5);
    b.world.Step(1.0f / 30, 8, 3);
  }
  EXPECT_NEAR(b.boat.State().rudderAngle, 0.0, 3.0);
}

}  // namespace
