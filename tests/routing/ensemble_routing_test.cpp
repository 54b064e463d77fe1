// Routing one passage through several forecasts: the spread of ETAs and the track best in the
// median.
#include "routing/ensemble_routing.h"
#include "routing/ensemble_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chart/chart_model.h"
#include "chart/cht_track.h"
#include "routing_fixture.h"

namespace {

// A north wind over the whole box, 10 kn until hour 12 + shiftHours and 20 kn from six hours
// later on (6-hourly forecasts, the speed interpolated in between): the same field, shifted.
std::unique_ptr<TWindCube> FreshensAfter(int shiftHours) {
  auto cube = UniformCube(180, 10.0f, 15.0f, 20.0f, 20, 12, 24);
  cube->fForecastInterval = 0.25;
  cube->fTimeInterpolationMethod = im1linear;
  for (int k = 0; k < cube->NumForecasts(); ++k)
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 12; ++r)
        cube->getCubeNode(c, r, k)->TWS = k * 6 >= 18 + shiftHours ? 20.0f : 10.0f;
  return cube;
}

void ReachEast(TRoutingJob& job, const TWindCube&) {
  job.fPolars = TestPolars();
  job.fStartTime = kCubeTime;
  SetChartWindowRun(job, 20.0, 30.0, 20.0, 24.68, 100);  // 300 nm due east on a beam reach
  job.fbLandCollision = false;
}

}  // namespace

TEST(EnsembleRouting, MedianOfSkipsWhatIsMissing) {
  EXPECT_EQ(MedianOf({3.0, 1.0, 2.0}), 2.0);
  EXPECT_EQ(MedianOf({4.0, 1.0, NAN, 2.0, 3.0}), 2.5);
  EXPECT_TRUE(std::isnan(MedianOf({NAN})));
  EXPECT_TRUE(std::isnan(MedianOf({})));
}

// The boat's speed is in proportion to the wind on this polar, so a fresh breeze that comes s
// hours later costs s x (1 - 10/20) = s / 2 hours: shifts of 0, 6 and 12 hours give ETAs 3 and
// 6 hours apart, whatever the router's own rounding, which is the same in each run.
TEST(EnsembleRouting, ForecastsShiftedInTimeSpreadTheEtaAsTheShiftsPredict) {
  const auto a = FreshensAfter(0), b = FreshensAfter(6), c = FreshensAfter(12);
  const TEnsembleResult r = RouteEnsemble({c.get(), a.get(), b.get()}, {"late", "early", "mid"},
                                          ReachEast);
  ASSERT_EQ(r.Members.size(), 3u);
  for (const TEnsembleMember& m : r.Members) {
    EXPECT_TRUE(m.Reached) << m.Name << " " << m.Error;
    EXPECT_GT(m.Track.Points.size(), 2u) << m.Name;
  }
  EXPECT_NEAR(r.Median - r.Earliest, 3.0, 0.1);
  EXPECT_NEAR(r.Latest - r.Earliest, 6.0, 0.1);
  EXPECT_NEAR(r.Members[1].EtaHours, r.Earliest, 1e-9) << "the earliest breeze arrives first";
  EXPECT_NEAR(r.Members[0].EtaHours, r.Latest, 1e-9);
  // Every track sailed through its own forecast takes about its routed time, and through the
  // others about theirs: the tracks are all the same straight reach.
  ASSERT_GE(r.BestInMedian, 0);
  for (const TEnsembleMember& m : r.Members) {
    ASSERT_EQ(m.EtaThrough.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(m.EtaThrough[k], r.Members[k].EtaHours, 0.02 * r.Members[k].EtaHours)
          << m.Name << " through " << r.Members[k].Name;
    EXPECT_NEAR(m.MedianThrough, r.Median, 0.02 * r.Median) << m.Name;
  }
}

// A run that cannot route (no wind where it starts) is a member without an ETA: the spread is
// that of the others, and its track is not best in the median.
TEST(EnsembleRouting, AFailedRunLeavesTheOthersSpread) {
  const auto a = FreshensAfter(0), b = FreshensAfter(6);
  auto elsewhere = UniformCube(180, 10.0f, 50.0f, 100.0f, 5, 5, 24);
  const TEnsembleResult r =
      RouteEnsemble({a.get(), elsewhere.get(), b.get()}, {"a", "elsewhere", "b"}, ReachEast);
  ASSERT_EQ(r.Members.size(), 3u);
  EXPECT_FALSE(r.Members[1].Reached);
  EXPECT_TRUE(r.Members[0].Reached);
  EXPECT_NEAR(r.Latest - r.Earliest, 3.0, 0.1);
  EXPECT_NEAR(r.Median, (r.Earliest + r.Latest) / 2, 1e-9);
  EXPECT_NE(r.BestInMedian, 1);
  EXPECT_GE(r.BestInMedian, 0);
}

// The chart gets one track per forecast that routed, named and coloured apart, the best one
// labelled at its end; a second ensemble replaces the first one's tracks and leaves others be.
TEST(EnsembleRouting, TracksOnTheChartReplaceTheLastEnsemble) {
  const auto a = FreshensAfter(0), b = FreshensAfter(6);
  auto elsewhere = UniformCube(180, 10.0f, 50.0f, 100.0f, 5, 5, 24);
  const TEnsembleResult r =
      RouteEnsemble({a.get(), elsewhere.get(), b.get()}, {"a", "elsewhere", "b"}, ReachEast);
  chart::TChartModel model;
  auto own = std::make_unique<chart::TChtTrack>(&model.Chart());
  own->Name = "my track";
  model.Document().Tracks.push_back(std::move(own));
  EXPECT_EQ(AddEnsembleToChart(model, r), 2);
  EXPECT_EQ(AddEnsembleToChart(model, r), 2);
  std::vector<std::string> names;
  for (const auto& t : model.Document().Tracks) names.push_back(t->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"my track", "WR_ens 1 a", "WR_ens 3 b"}));
  EXPECT_NE(model.FindTrack("WR_ens 1 a")->Color, model.FindTrack("WR_ens 3 b")->Color);
  const std::vector<std::string> lines = EnsembleSummaryLines(r);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("earliest ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2], "2 elsewhere no route");
  EXPECT_NE(lines[1 + r.BestInMedian].find("best in the median"), std::string::npos);
}
