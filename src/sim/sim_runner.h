#pragma once
// A headless run of the sailing scene: its own settings record and manual clock, frames of a
// fixed length stepped one after the other, the once-a-second position update, and a sample of
// the boat's state. Same inputs, same outputs: nothing reads the wall clock.

#include <memory>
#include <string>

#include "sim/scene/sailboat_scene.h"
#include "sim/settings.h"
#include "util/clock.h"

struct TSimSetup {
  bool released = true;    // false: the boat stays moored
  double twsKnots = 15.0;  // true wind speed
  double twdDeg = 90.0;    // where the true wind comes FROM
  TBowSailType bowSail = bstJib;
  double bowSheet = 0.15;  // [0, 1], 0 hard in
  double mainSheet = 0.25;
  double outhaul = 0.75;  // m
  double rudder = 0.5;    // [0, 1], 0.5 amidships (ignored with an autopilot mode)
  enum { apOff, apCourse, apTWA } autopilot = apOff;
  double autopilotTarget = 0.0;  // degrees: course, or signed TWA (positive: wind from starboard)
  double initialCourse = 0.0;    // degrees; the hull is turned to it before release
  double frameSeconds = 1.0 / 60.0;  // length of one frame (Step call)
  bool thinAirfoil = true;           // settings.useThinAirfoilTheory
};

struct TSimSample {
  double time = 0.0;            // s since the start of the run
  double lat = 0.0, lon = 0.0;  // degrees, longitude positive west
  double sogKnots = 0.0;
  double course = 0.0;       // degrees
  double heel = 0.0;         // degrees, averaged (positive and negative for the two sides)
  double TWA = 0.0;          // degrees [0, 180]
  double signedTWA = 0.0;    // degrees, positive: wind from starboard
  double AWA = 0.0;          // signed apparent wind angle, degrees, positive: from starboard
  double AWS = 0.0;          // knots
  double leeway = 0.0;       // degrees, signed: positive when slipping to starboard
  double rudderAngle = 0.0;  // degrees, actual rudder angle relative to the hull
  double bowSheetLength = 0.0, mainSheetLength = 0.0;  // m
  double vmgKnots = 0.0;  // speed towards the wind (positive) or away from it
};

class TSimRunner {
 public:
  explicit TSimRunner(const TSimSetup& setup);
  // Steps frames until `seconds` more of simulated time have passed (to the nearest frame).
  void Run(double seconds) { RunUntil(fTime + seconds); }
  // Steps frames while the next frame ends no later than half a frame after t (seconds since
  // the start).
  void RunUntil(double t);
  TSimSample Sample() const;
  double Time() const { return fTime; }
  TSailboatTest& Scene() { return *fScene; }
  TSailboat& Boat() { return *fScene->m_Sailboat; }
  TSettings& Settings() { return fSettings; }
  const TSimSetup& Setup() const { return fSetup; }

 private:
  TSimSetup fSetup;
  TSettings fSettings;
  TManualClock fClock;
  std::unique_ptr<TSailboatTest> fScene;
  long long fFrames = 0;
  double fTime = 0.0;  // fFrames frames, s
  double fNextTick = 1.0;
};
