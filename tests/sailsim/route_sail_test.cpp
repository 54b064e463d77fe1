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

TEST(RouteSail, SteadyBeamReachArrivesWhenTheRouterSaid) {
  // Wind from the north at 15 kn; 15 nm due east along 20 N.
  const auto cube = UniformCube(180, 15.0f, 15.0f, 25.0f, 11, 11);
  const std::vector<TRoutePoint> route = Route(*cube, 20.0f, 30.0f, 20.0f, 29.734f);
  ASSERT_GE(route.size(), 2u);
  TRouteSailOptions o;
  const TRouteSailResult r = SailRoute(route, *cube, route.front().time, o);
  std::ostringstream table;
  WriteLegTable(table, r);
  ASSERT_TRUE(r.arrived) << table.str();
  const double routed = (r.routedArrival - route.front().time) * 24.0;
  const double sailed = (r.sailedArrival - route.front().time) * 24.0;
  EXPECT_NEAR(sailed, routed, 0.02 * routed) << table.str();
}

}  // namespace
