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
  SetChartWindowRun(job, 30.0, 40.0, 30.0, 32.0, 150);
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

TEST(Route2TrackVsRouter, DesignMarksFallOnTheForecastIntervalsOfATimeVaryingCube) {
  // 3-hourly forecasts whose wind veers and freshens with time.
  const int cols = 30, rows = 20, nf = 40;
  auto cube = std::make_unique<TWindCube>(cols, rows, nf);
  cube->fLatMin = 20.0f;
  cube->fLonMin = 20.0f;
  cube->fGridRes = 1.0f;
  cube->fForecastInterval = 3.0 / 24.0;
  cube->fTimestamp = kCubeTime;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < nf; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWD = (k * 7) % 360;
        n->TWS = 8.0f + 0.5f * static_cast<float>(k % 10);
      }
  auto polars = TestPolars();
  chart::TChtChart chart;
  chart::TChtRoute route(&chart);
  route.InsertPoint(30.0, 40.0, 0, "");
  route.InsertPoint(30.0, 36.0, 0, "");
  chart::TWindCubeRouteWind wind(*cube);
  chart::TRoute2TrackConverter conv;
  chart::TChtTrackDesignMarks marks(&chart);
  auto trk = conv.calcDesignedTrack(route, &chart, wind, *polars, kCubeTime, 0, nullptr, &marks);
  int marked = 0;
  for (int i = 0; i < trk->Count(); ++i) {
    const auto* p = static_cast<const chart::TChtTrackPoint*>(trk->GetItem(i));
    if (p->Text().empty()) continue;
    const double h = (p->PosTime - kCubeTime) * 24;
    ++marked;
    EXPECT_EQ(p->Text(), std::to_string(3 * marked) + "h ");
    EXPECT_NEAR(h, 3.0 * marked, 1.0 / 60) << p->Text();
    EXPECT_TRUE(marks.GetMark(marked - 1)->fVisible);
    EXPECT_NEAR(marks.GetMark(marked - 1)->Lat, p->Lat, 1e-9);
  }
  const double total = (static_cast<const chart::TChtTrackPoint*>(trk->GetLast())->PosTime -
                        kCubeTime) * 24;
  EXPECT_GE(marked, 3);
  EXPECT_EQ(marked, static_cast<int>(total / 3.0));
  EXPECT_FALSE(marks.GetMark(marked)->fVisible);
}
