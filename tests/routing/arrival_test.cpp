// Does the router arrive? Uniform winds where the answer is known, and random open-ocean routes
// on a smooth, changing wind at several isochrone intervals, some of which do not divide the
// forecast interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "routing/routing_job.h"
#include "routing_fixture.h"
#include "synthetic_ocean.h"
#include "util/angles.h"
#include "util/great_circle.h"

namespace {

// A smooth wind that turns and changes strength over space and time, every 3 hours for 10 days
// on a 1-degree grid from 0 to 40 N and 0 to 60 W: 8 to 20 kn, blowing towards 190 to 290.
std::unique_ptr<TWindCube> SmoothCube() {
  const int cols = 61, rows = 41, nf = 81;
  auto cube = std::make_unique<TWindCube>(cols, rows, nf);
  cube->fLatMin = 0.0f;
  cube->fLonMin = 0.0f;
  cube->fGridRes = 1.0f;
  cube->fForecastInterval = 3.0 / 24.0;
  cube->fTimestamp = kCubeTime;
  cube->fTimeInterpolationMethod = im1linear;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < nf; ++k) {
        const double h = k * 3.0;
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = static_cast<float>(14.0 + 4.0 * std::sin(r / 6.0 + h / 30.0) +
                                    2.0 * std::cos(c / 8.0 - h / 45.0));
        n->TWD = static_cast<int32_t>(std::lround(240.0 + 40.0 * std::sin(c / 10.0 + h / 50.0) +
                                                  10.0 * std::cos(r / 7.0)));
        n->Pressure = 1013.0f;
      }
  return cube;
}

struct Route {
  double lat1, lon1, lat2, lon2;
};

// A job with the chart tool window's settings.
void SetupJob(TRoutingJob& job, const Route& r, double interval, int lastHours) {
  job.fStartTime = kCubeTime;
  SetChartWindowRun(job, r.lat1, r.lon1, r.lat2, r.lon2, lastHours, static_cast<float>(interval));
}

struct Outcome {
  bool reached = false;
  double hours = NAN, sailed = NAN, legSum = 0.0;
  std::string stop;
};

Outcome RunJob(TRoutingJob& job) {
  job.Execute();
  Outcome o;
  o.stop = job.fStatus == 2 ? job.fErrorMessage : job.fWRCalc.fStopReason;
  const std::vector<TwrPoint*> track = job.fWRCalc.GetBestTrack();
  if (track.empty()) return o;
  o.reached = track.back()->gcDistanceToDestination < 1.0;
  o.hours = (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
  o.sailed = track.back()->TrackLength();
  for (const TwrPoint* p : track) o.legSum += p->fLengthTo;
  return o;
}

// The quickest a boat can cover d nm against a wind from dead ahead: at the polar's best VMG.
double BestVmgHours(const IPolarDatabase& polars, double tws, double d) {
  double best = 0.0;
  for (int a = 30; a <= 90; ++a) {
    bool zigzag;
    int32_t sail;
    best = std::max(best, polars.CalcBoatSpeed(a, tws, zigzag, sail) * DegCos(static_cast<double>(a)));
  }
  return d / best;
}

// The front loses a little of its lead at every pruning, so a run that pruned every 15 minutes
// arrived about 1% later than an hourly one on a beat; legs now turn and the front is pruned once
// an hour whatever the interval, and the interval hardly changes the ETA.
TEST(ArrivalTest, TheEtaHardlyDependsOnTheIsochroneInterval) {
  auto polars = TestPolars();
  const Route r{30.0, 40.0, 30.0, 34.2};  // 300 nm due east along 30 N
  for (int twd : {270, 225}) {              // dead upwind, and a close reach
    double hourly = NAN;
    for (double interval : {1.0, 0.5, 0.25}) {
      TRoutingJob job;
      job.fPolars = polars;
      job.SetOwnedWindCube(UniformCube(twd, 12.0f, 20.0f, 20.0f, 30, 20));
      SetupJob(job, r, interval, 150);
      job.fManoeuvrePenalty = TManoeuvrePenalty{0.0, 0.0};
      const Outcome o = RunJob(job);
      ASSERT_TRUE(o.reached) << twd << " at " << interval << " h: " << o.stop;
      if (interval == 1.0) hourly = o.hours;
      EXPECT_NEAR(o.hours, hourly, 0.004 * hourly) << "wind to " << twd << ", " << interval << " h";
    }
  }
}

TEST(ArrivalTest, UniformWindRoutesTakeDistanceOverPolarSpeed) {
  // 600 nm due east along 30 N: a beam reach, the wind at 60 degrees, and dead upwind, where the
  // best the boat can do is tack at its best VMG. Each arrives, and the summary's sailed distance
  // is the sum of its legs.
  auto polars = TestPolars();
  polars->SetAutoZigZag(false);  // the ideal from the table speeds, which the router sails
  const Route r{30.0, 40.0, 30.0, 28.0};
  struct Case {
    const char* what;
    int twd;  // where the wind blows towards
    int twa;  // the angle sailed, 0 for upwind
  } cases[] = {{"beam reach", 0, 90}, {"TWA 60", 210, 60}, {"dead upwind", 270, 0}};
  for (const Case& c : cases) {
    TRoutingJob job;
    job.fPolars = polars;
    job.SetOwnedWindCube(UniformCube(c.twd, 15.0f, 20.0f, 20.0f, 30, 20));
    SetupJob(job, r, 0.25, 150);
    const Outcome o = RunJob(job);
    ASSERT_TRUE(o.reached) << c.what << ": " << o.stop;
    const double d = job.fWRCalc.LGCDistance();
    bool zigzag;
    int32_t sail;
    const double ideal = c.twa ? d / polars->CalcBoatSpeed(c.twa, 15.0, zigzag, sail)
                               : BestVmgHours(*polars, 15.0, d);
    // Dead upwind the flat ideal, a zig-zag at the best VMG along the great circle, is not the
    // optimum on the globe: one long board north and one back is quicker, since a mile east is
    // more longitude up there (106.3 h against the ideal's 108.4 h when written).
    EXPECT_GT(o.hours, (c.twa ? 0.99 : 0.97) * ideal) << c.what;
    EXPECT_LT(o.hours, 1.005 * ideal) << c.what;
    EXPECT_NEAR(o.sailed, o.legSum, 0.001 * o.legSum) << c.what;
    if (c.twa) {
      EXPECT_NEAR(o.sailed, d, 0.005 * d) << c.what;
    }
  }
}

TEST(ArrivalTest, RandomOceanRoutesAllArriveAtEveryInterval) {
  // 40 routes of 150 to 450 nm in any direction on the smooth wind, at isochrone intervals of
  // half an hour, one hour and two hours (two does not divide the cube's three).
  static const std::unique_ptr<TWindCube> cube = SmoothCube();
  auto polars = TestPolars();
  std::mt19937 random(19);
  std::uniform_real_distribution<double> lat(10.0, 30.0), lon(12.0, 48.0), course(0.0, 360.0),
      distance(150.0, 450.0);
  std::vector<Route> routes;
  while (routes.size() < 40) {
    Route r{lat(random), lon(random), 0, 0};
    GreatCircleDestination(r.lat1, r.lon1, distance(random), course(random), r.lat2, r.lon2);
    if (r.lat2 < 5 || r.lat2 > 35 || r.lon2 < 5 || r.lon2 > 55) continue;
    routes.push_back(r);
  }
  for (double interval : {0.5, 1.0, 2.0}) {
    int arrived = 0;
    for (size_t i = 0; i < routes.size(); ++i) {
      TRoutingJob job;
      job.fPolars = polars;
      job.SetWindCube(*cube);
      SetupJob(job, routes[i], interval, 200);
      const Outcome o = RunJob(job);
      EXPECT_TRUE(o.reached) << "route " << i << " at " << interval << " h: " << o.stop;
      if (!o.reached) continue;
      ++arrived;
      EXPECT_TRUE(o.stop.empty()) << "route " << i;
      EXPECT_NEAR(o.sailed, o.legSum, 0.001 * o.legSum) << "route " << i;
      // No faster than the top speed of the polar along the great circle.
      EXPECT_GT(o.hours * polars->getMaxBoatspeed(), job.fWRCalc.LGCDistance()) << "route " << i;
    }
    EXPECT_EQ(arrived, 40) << interval << " h";
  }
}

TEST(ArrivalTest, AWindCubeThatEndsSaysSo) {
  // Two days of wind for a route of four: the run stops when the wind does, and says why.
  TRoutingJob job;
  job.fPolars = TestPolars();
  job.SetOwnedWindCube(UniformCube(0, 10.0f, 20.0f, 20.0f, 30, 20, 4));
  SetupJob(job, {30.0, 40.0, 30.0, 28.0}, 1.0, 200);
  const Outcome o = RunJob(job);
  EXPECT_FALSE(o.reached);
  EXPECT_EQ(o.stop, "the wind cube ends");
  EXPECT_TRUE(std::any_of(job.fLog.begin(), job.fLog.end(), [](const std::string& s) {
    return s.ends_with("\r\nthe wind cube ends");
  }));
  EXPECT_NEAR(o.hours, 48.0, 1.0);
}

}  // namespace
