// The loop closed: the router plans on the shipped polars, the physics boat sails the plan.

#include "route_sail.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "polars/boat_polars_database.h"
#include "routing/route_export.h"
#include "routing/routing_job.h"
#include "routing_fixture.h"
#include "util/angles.h"
#include "util/great_circle.h"

namespace {

std::shared_ptr<TBoatPolarsDatabase> ShippedPolars() {
  auto db = std::make_shared<TBoatPolarsDatabase>();
  EXPECT_TRUE(db->LoadFromXML(std::string(SAIL_DATA_DIR) + "/polars.xml"));
  return db;
}

// The router's best track from (lat1, lon1) to (lat2, lon2) in a uniform wind.
std::vector<TRoutePoint> Route(const TWindCube& cube, float lat1, float lon1, float lat2, float lon2) {
  TRoutingJob job;
  job.fPolars = ShippedPolars();
  job.SetWindCube(cube);
  job.fStartTime = cube.fTimestamp;
  job.fLatIni = lat1;
  job.fLonIni = lon1;
  job.fLatDest = lat2;
  job.fLonDest = lon2;
  job.fLastIsochrone = 48;
  job.fbLandCollision = false;
  job.Execute();
  EXPECT_EQ(job.fStatus, 1) << job.fErrorMessage;
  std::vector<TRoutePoint> r;
  for (const TWRTrackPoint& p : job.BestTrack().Points) r.push_back({p.fTime, p.Lat, p.Lon});
  return r;
}

// Sails the router's route and returns the sailed hours against the routed ones.
struct TLoop {
  double routed = 0, sailed = 0;
  std::string table;
  bool arrived = false;
  int tacks = 0, gybes = 0;
  std::vector<TManoeuvreCost> manoeuvres;
};

TLoop SailTheRoute(const TWindCube& cube, const std::vector<TRoutePoint>& route) {
  TLoop l;
  if (route.size() < 2) return l;
  const TRouteSailResult r = SailRoute(route, cube, route.front().time, TRouteSailOptions());
  std::ostringstream table;
  WriteLegTable(table, r);
  l.table = table.str();
  l.arrived = r.arrived;
  l.tacks = r.tacks;
  l.gybes = r.gybes;
  l.manoeuvres = r.manoeuvres;
  l.routed = (r.routedArrival - route.front().time) * 24.0;
  l.sailed = (r.sailedArrival - route.front().time) * 24.0;
  std::printf("%s", l.table.c_str());  // the routed-against-sailed table, for the record
  return l;
}

TLoop SailTheRoute(const TWindCube& cube, float lat1, float lon1, float lat2, float lon2) {
  return SailTheRoute(cube, Route(cube, lat1, lon1, lat2, lon2));
}

TEST(RouteSail, SteadyBeamReachArrivesWhenTheRouterSaid) {
  // Wind from the north at 15 kn; 15 nm due east along 20 N.
  const auto cube = UniformCube(180, 15.0f, 15.0f, 25.0f, 11, 11);
  const TLoop l = SailTheRoute(*cube, 20.0f, 30.0f, 20.0f, 29.734f);
  ASSERT_TRUE(l.arrived) << l.table;
  EXPECT_NEAR(l.sailed, l.routed, 0.02 * l.routed) << l.table;
}

TEST(RouteSail, BeatAndRunWithManoeuvresArriveWithinFivePercent) {
  // A beat: 8 nm straight into a 12 kn northerly, tacking.
  const auto northerly = UniformCube(180, 12.0f, 15.0f, 25.0f, 11, 11);
  const TLoop beat = SailTheRoute(*northerly, 20.0f, 30.0f, 20.1333f, 30.0f);
  ASSERT_TRUE(beat.arrived) << beat.table;
  EXPECT_NEAR(beat.sailed, beat.routed, 0.05 * beat.routed) << beat.table;
  // Two boards, one tack, in steady wind with tacks priced: the router's legs turn at most once
  // an hour, and it made six tacks while they turned every 15 minutes.
  EXPECT_GE(beat.tacks, 1) << beat.table;

  // A run: 10 nm due south in 15 kn that backs from 020 to 340 after the first hour, so the
  // boat on port gybe must gybe onto starboard (dead downwind is this boat's best run, so a
  // steady wind would never make it gybe).
  auto shifty = UniformCube(200, 15.0f, 15.0f, 25.0f, 11, 11, 60);
  shifty->fForecastInterval = 1.0 / 24.0;
  for (int c = 0; c < shifty->NumCols(); ++c)
    for (int r = 0; r < shifty->NumRows(); ++r)
      for (int k = 1; k < shifty->NumForecasts(); ++k) shifty->getCubeNode(c, r, k)->TWD = 160;
  const TLoop run = SailTheRoute(*shifty, 20.0f, 30.0f, 19.8333f, 30.0f);
  ASSERT_TRUE(run.arrived) << run.table;
  EXPECT_NEAR(run.sailed, run.routed, 0.05 * run.routed) << run.table;
  EXPECT_GE(run.gybes, 1) << run.table;
}

// Changes of board along a route in a uniform wind from `twdFrom`: the tacks the router planned.
int PlannedTacks(const std::vector<TRoutePoint>& route, double twdFrom) {
  int tacks = 0, side = 0;
  for (size_t i = 1; i < route.size(); ++i) {
    double course = 0, nm = 0;
    bool undefined = false;
    GreatCircleCourseDistance(route[i - 1].lat, route[i - 1].lon, route[i].lat, route[i].lon,
                              course, nm, undefined);
    const double twa = Normalized180(twdFrom - course);
    if (std::fabs(twa) < 1.0) continue;  // the last leg, straight up to the mark
    const int s = twa > 0 ? 1 : -1;
    if (side != 0 && s != side) ++tacks;
    side = s;
  }
  return tacks;
}

// 100 nm dead to windward in a steady breeze: the boat tacks where the router planned (a boat
// that made leeway steering her heading for each point fell below the route's line, pinched up
// to the next point and tacked for it and back: 170 tacks where the route had 3), every tack
// completes and the arrival keeps the router's promise.
class HundredMileBeat : public testing::TestWithParam<float> {};

TEST_P(HundredMileBeat, ArrivesWithinFivePercentTackingWhereTheRouterPlanned) {
  const auto northerly = UniformCube(180, GetParam(), 15.0f, 25.0f, 11, 11);
  const std::vector<TRoutePoint> route = Route(*northerly, 16.0f, 30.0f, 17.6667f, 30.0f);
  const TLoop beat = SailTheRoute(*northerly, route);
  ASSERT_TRUE(beat.arrived) << beat.table;
  EXPECT_NEAR(beat.sailed, beat.routed, 0.05 * beat.routed) << beat.table;
  const int planned = PlannedTacks(route, 0.0);
  EXPECT_GE(planned, 1);
  EXPECT_GE(beat.tacks, planned) << beat.table;
  EXPECT_LE(beat.tacks, planned + 2) << beat.table;
  for (const TManoeuvreCost& m : beat.manoeuvres) {
    EXPECT_FALSE(m.gybe) << beat.table;
    EXPECT_GE(m.recoverSeconds, 0.0) << beat.table;  // back to 90% of her speed
  }
}

INSTANTIATE_TEST_SUITE_P(RouteSail, HundredMileBeat, testing::Values(10.0f, 15.0f, 20.0f),
                         [](const testing::TestParamInfo<float>& i) {
                           return std::to_string(int(i.param)) + "Knots";
                         });

}  // namespace
