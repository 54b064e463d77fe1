#include "sim/sim_runner.h"

#include <cmath>

#include "util/angles.h"
#include "util/units.h"

namespace {}

TSimRunner::TSimRunner(const TSimSetup& setup) : fSetup(setup), fClock(45000.0) {
  fSettings.useThinAirfoilTheory = setup.thinAirfoil;
  fScene = std::make_unique<TSailboatTest>(fSettings, &fClock);
  TSailboatTest& s = *fScene;
  TSailboat& boat = *s.m_Sailboat;
  if (setup.initialCourse != 0.0) s.TurnBoat(setup.initialCourse);
  boat.SetBowSailType(setup.bowSail);
  s.SetBowSheetValue(setup.bowSheet);
  s.SetMainSheetValue(setup.mainSheet);
  boat.SetOutHaulLength(static_cast<float>(setup.outhaul));
  s.SetRudderValue(setup.rudder);
  s.SetTrueWindFrom(setup.twsKnots, setup.twdDeg);
  boat.UpdateInstruments();
  if (setup.released) s.ReleaseBoat();
  if (setup.autopilot != TSimSetup::apOff) {
    IAutoPilotControl& ap = boat.AutoPilot();
    ap.SetEnabled(true);
    if (setup.autopilot == TSimSetup::apCourse) {
      ap.SetMode(apmCourse);
      ap.setCourse(setup.autopilotTarget);
    } else {
      ap.SetMode(apmTWA);
      ap.setTWA(setup.autopilotTarget);
    }
  }
}

void TSimRunner::RunUntil(double t) {
  const double dt = fSetup.frameSeconds;
  while ((fFrames + 1) * dt <= t + dt * 0.5) {
    fClock.AdvanceSeconds(dt);
    ++fFrames;
    fTime = fFrames * dt;
    fScene->Step(fSettings, dt);
    if (fTime + 1e-9 >= fNextTick) {
      fScene->SecondTick();
      fNextTick += 1.0;
    }
  }
}

TSimSample TSimRunner::Sample() const {
  const TSailboat& b = *fScene->m_Sailboat;
  const TSailboat::TState st = b.State();
  TSimSample s;
  s.time = fTime;
  // The position of the hull now, from the last once-a-second reference.
  Box2DToLatLon(b.PositionReference(), b.getBoatPosition(), s.lat, s.lon);
  const b2Vec2 v = st.velocity;
  s.sogKnots = v.Length() * kKnotsPerMetrePerSecond;
  s.course = st.course;
  s.heel = st.heel;
  s.TWA = st.TWA;
  s.signedTWA = st.signedTWA;
  s.AWA = Normalized180(st.AWD - st.course);
  s.AWS = st.AWS;
  const b2Vec2 h = b.getBoatSpeedVector();
  const double cross = double(h.x) * v.y - double(h.y) * v.x;  // > 0: slipping to port
  s.leeway = cross > 0.0 ? -st.leeway : st.leeway;
  s.rudderAngle = st.rudderAngle;
  s.bowSheetLength = st.bowSheetLength;
  s.mainSheetLength = st.mainSheetLength;
  // VMG: the velocity's component towards where the wind comes from.
  const double twd = DegToRad(st.TWD);
  s.vmgKnots = (v.x * std::sin(twd) + v.y * std::cos(twd)) * kKnotsPerMetrePerSecond;
  return s;
}
