#pragma once
// The physics boat sailing a routed track through a wind cube: the check that a route keeps its
// promise. The boat starts at the route's first point at its first time; every simulated minute
// the scene's true wind is set from the cube at the boat's position and time (as the main window
// does with the regatta window's wind); the autopilot steers for the next point of the route,
// holding a TWA instead where the course would point the bow too high; the sheets are trimmed for
// each wind angle and speed by the same sheet search the polar sweep uses, and the bow sail is the
// one of the sweep's sails that is fastest there. Where the next course is on the other board the
// boat tacks or gybes as a helmsman would: the bow sheet is let go as the bow (or the stern) passes
// through the wind and trimmed again once she is on her new course.
//
// Simulated time only: same inputs, same outputs, as fast as the physics runs.

#include <iosfwd>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "sim/sailboat.h"
#include "sweep.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

// A point of a routed track. Longitude positive WEST, as everywhere inside the program.
struct TRoutePoint {
  TDateTime time = 0.0;  // UTC
  double lat = 0.0;      // degrees north
  double lon = 0.0;      // degrees west
};

// The router's CSV ("time_utc,lat,lon,..." with east-positive longitudes) or a GPX 1.1 file
// (the first track's points, or else the first route's, each with its time), by the file's
// extension. Throws Exception with the file's name and what is wrong.
std::vector<TRoutePoint> ReadRouteFile(const std::string& aFileName);

struct TRouteSailOptions {
  double frameSeconds = 1.0 / 30.0;  // one physics step per frame
  double windUpdateSeconds = 60.0;   // the scene's wind follows the cube this often
  double steerSeconds = 5.0;         // the autopilot's target is renewed this often
  double trackSeconds = 60.0;        // one sailed-track point this often
  double arrivalMetres = 60.0;       // a route point within this is reached
  double minimumTWA = 38.0;          // a course closer to the wind is sailed at this TWA instead
  double retrimTWA = 10.0;           // degrees of wind-angle change before the sheets are set again
  double retrimTWS = 2.0;            // knots of wind-speed change before they are
  double timeLimitFactor = 2.0;      // gives up after this times the routed duration
  double easedBowSheet = 0.6;        // the bow sheet while the boat tacks or gybes
  TSweepOptions trim;                // the sheet search (settle and measure windows, sails)
};

// One sailed-track point.
struct TSailedPoint {
  TDateTime time = 0.0;
  double lat = 0.0, lon = 0.0;  // degrees, longitude west
  double sogKnots = 0.0, course = 0.0, tws = 0.0;
  double twa = 0.0;  // signed degrees, positive: wind from starboard
  int leg = 0;  // index of the route leg being sailed (0: towards route point 1)
};

// A leg of the route: routed against sailed.
struct TLegReport {
  double distanceNm = 0.0;
  double routedHours = 0.0, sailedHours = 0.0;
  double RoutedKnots() const { return routedHours > 0 ? distanceNm / routedHours : 0.0; }
  double SailedKnots() const { return sailedHours > 0 ? distanceNm / sailedHours : 0.0; }
  std::string sail;  // the bow sail used most of the leg
};

// A tack or a gybe the boat made on the way, and what it cost.
struct TManoeuvreCost {
  TDateTime time = 0.0;  // when the helm went over
  bool gybe = false;
  double knotsBefore = 0.0;  // mean speed over the half minute before
  double slowestKnots = 0.0;
  double recoverSeconds = -1.0;  // from the helm going over to 90% of the speed before; -1: never
  // The speed given up, in seconds of sailing at the speed before: the integral of
  // (1 - speed / speed before) from the helm going over until the speed is back to 90%.
  double secondsLost = 0.0;
};

struct TRouteSailResult {
  bool arrived = false;
  std::string failure;  // why the boat did not arrive
  TDateTime routedArrival = 0.0, sailedArrival = 0.0;
  std::vector<TLegReport> legs;
  std::vector<TSailedPoint> track;
  int tacks = 0, gybes = 0;  // changes of board in the sailed track, through the wind and away
  std::vector<TManoeuvreCost> manoeuvres;
};

// The best trim for a wind angle and speed, found once per rounded (TWA, TWS) and kept.
class TTrimTable {
 public:
  explicit TTrimTable(const TSweepOptions& aSearch) : fSearch(aSearch) {}
  struct TTrim {
    TBowSailType sail = bstJib;
    double bowSheet = 0.15, mainSheet = 0.25;
    double knots = 0.0;  // the steady speed the search found
  };
  // TWA unsigned degrees, TWS knots.
  const TTrim& For(double aTWA, double aTWS);

 private:
  TSweepOptions fSearch;
  std::map<std::pair<int, int>, TTrim> fTrims;
};

TRouteSailResult SailRoute(const std::vector<TRoutePoint>& aRoute, const TWindCube& aCube,
                           TDateTime aStartTime, const TRouteSailOptions& aOptions);

// The sailed track as CSV (east-positive longitudes, UTC times) and as GPX 1.1.
void WriteSailedCsv(std::ostream& out, const TRouteSailResult& r);
void WriteSailedGpx(std::ostream& out, const TRouteSailResult& r, const std::string& aName);
// Arrival times and the per-leg table, routed against sailed.
void WriteLegTable(std::ostream& out, const TRouteSailResult& r);
