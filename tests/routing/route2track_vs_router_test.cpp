// A route drawn along the router's best track, sailed by the chart's route-to-track converter
// through the same uniform wind cube, arrives when the router said it would.

#include <gtest/gtest.h>

#include "chart/cht_chart.h"
#include "chart/route2track_converter.h"
#include "routing/routing_job.h"
#include "routing_fixture.h"

TEST(Route2TrackVsRouter, UniformCubeArrivalWithinOnePercentOfTheRouterEta) {
  auto polars = TestPolars();
  auto cube = UniformCube(0, 15.0f, 20.0f, 20.0f, 30, 20);  // blowing north: a beam reach east
  const TWindCube& cubeRef = *cube;
  TRoutingJob job;
  job.fPolars = polars;
  job.SetOwnedWindCube(std::move(cube));
  job.fStartTime = kCubeTime;
  job.fLatIni = 30.0;
  job.fLonIni = 40.0;
  job.fLatDest = 30.0;
  job.fLonDest = 32.0;
  job.fTreeConeAngle = 79;
  job.fBranchCount = 60;
  job.fBaseIsoPointCount = 80;
  job.fIsoInterval = 0.25f;
  job.fLastIsochrone = 150;
  job.Execute();
  const std::vector<TwrPoint*> best = job.fWRCalc.GetBestTrack();
  ASSERT_GE(best.size(), 2u);
  ASSERT_LT(best.back()->gcDistanceToDestination, 1.0);
  const double routerHours = (best.back()->fTrackTime - best.front()->fTrackTime) * 24;

  chart::TChtChart chart;
  chart::TChtRoute route(&chart);
  for (const TwrPoint* p : best) route.InsertPoint(p->Lat, p->Lon, 0, "");
  chart::TWindCubeRouteWind wind(cubeRef);
  chart::TRoute2TrackConverter conv;
  auto trk = conv.calcDesignedTrack(route, &chart, wind, *polars, kCubeTime, 0);
  const auto* last = static_cast<const chart::TChtTrackPoint*>(trk->GetLast());
  const double hours = (last->PosTime - kCubeTime) * 24;
  EXPECT_NEAR(hours, routerHours, 0.01 * routerHours);
  EXPECT_NEAR(last->Lat, best.back()->Lat, 1e-9);
}
