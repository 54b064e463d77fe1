#pragma once
// Tacks or gybes of the physics boat, measured: the boat settles on starboard at a wind angle with
// the autopilot, then the target angle goes to port and, a while later, back to starboard; the
// helmsman eases the bow sheet as the bow (or the stern) passes through the wind and trims it back
// once the boat is on her new course. What a manoeuvre costs is the distance made good towards (or
// away from) the wind against sailing on at the steady VMG, half of the two manoeuvres' together,
// and that distance in seconds of the steady VMG.
//
// Simulated time only: same inputs, same outputs.

#include <string>

#include "sim/sailboat.h"

// The helmsman's marks, degrees: the bow sheet is let go this close to head to wind (a gybe:
// dead downwind), and the boat is on her new course this close to it.
inline constexpr double kEaseDeg = 10.0;
inline constexpr double kOnCourseDeg = 5.0;

struct TManoeuvreOptions {
  double tws = 15.0;           // knots
  double twa = 40.0;           // unsigned wind angle sailed before and after, degrees
  TBowSailType sail = bstJib;
  double bowSheet = 0.15, mainSheet = 0.25;
  double easedBowSheet = 0.6;  // the bow sheet while the boat turns through the wind
  double settleSeconds = 270.0;  // before the first manoeuvre (its last measureSeconds measured)
  double measureSeconds = 120.0;  // steady speed averaged before, and again at the end
  double afterSeconds = 120.0;   // from the helm going over to the next manoeuvre (or the end)
  double frameSeconds = 1.0 / 30.0;
  bool thinAirfoil = true;
};

struct TManoeuvreResult {
  bool gybe = false;
  double speedBefore = 0.0, speedAfter = 0.0;  // knots, steady means
  double vmgBefore = 0.0;                      // knots made good towards the wind (a gybe: away)
  double minimumSpeed = 0.0;                   // knots, slowest moment of the manoeuvre
  // The longer of the two, from the helm going over; -1 when a manoeuvre did not get there.
  double turnSeconds = 0.0;     // to the new angle (within 5 degrees)
  double recoverSeconds = 0.0;  // to 90% of the speed before
  bool completed = false;  // both boards reached, speed back within 2% on the starting board
  double metresLost = 0.0;   // per manoeuvre, towards the wind (a gybe: away), against sailing on
  double secondsLost = 0.0;  // metresLost at the steady VMG
};

// A tack when twa < 90, else a gybe.
TManoeuvreResult RunManoeuvre(const TManoeuvreOptions& o);
std::string FormatManoeuvre(const TManoeuvreOptions& o, const TManoeuvreResult& r);

struct TSweepOptions;
// The wind angle the gybes are measured at, degrees.
inline constexpr double kGybeTWA = 150.0;
// Seconds lost per tack (at tackTWA) and per gybe (at kGybeTWA) at every wind speed of the
// sweep's list, each with the sail and sheets the sweep's search finds fastest there (searched on
// the sweep's thread count); the means over the wind speeds.
struct TPenalties {
  double tackSeconds = 0.0, gybeSeconds = 0.0;
  std::string text;  // one FormatManoeuvre line per manoeuvre
};
TPenalties MeasurePenalties(const TSweepOptions& search, const TManoeuvreOptions& base,
                            double tackTWA);
