// Tacks and gybes cost time: the router charges them where a track changes tack or gybe, which
// turns the zig-zag of free manoeuvres into a handful of long boards, and the ETA holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "routing/routing_job.h"
#include "routing_fixture.h"

namespace {

struct TPenaltyRun {
  int manoeuvres = 0;     // changes of tack or gybe along the best track
  double etaHours = NAN;  // NAN when the destination was not reached
  double sailedHours = 0;  // the legs' lengths over their speeds, without any manoeuvre
};

// 200 nm along 30 N, eastward (lonEnd < lonStart) in 12 kn of uniform wind.
TPenaltyRun Route(int twd, double tackSeconds, double gybeSeconds) {
  TRoutingJob job;
  job.fPolars = TestPolars();
  job.SetOwnedWindCube(UniformCube(twd, 12.0f, 22.0f, 30.0f, 20, 16));
  job.fStartTime = kCubeTime;
  SetChartWindowRun(job, 30.0, 40.0, 30.0, 36.15, 150);
  job.fbLandCollision = false;
  job.fManoeuvrePenalty = TManoeuvrePenalty{tackSeconds, gybeSeconds};
  job.Execute();
  TPenaltyRun r;
  EXPECT_EQ(job.fStatus, 1) << job.fErrorMessage;
  const std::vector<TwrPoint*> track = job.FinalTrack();
  if (track.size() < 2) return r;
  for (size_t i = 1; i < track.size(); ++i) {
    if (track[i]->fBoatSpeed > 0) r.sailedHours += track[i]->fLengthTo / track[i]->fBoatSpeed;
    if (i > 1 && track[i]->fTackSide != track[i - 1]->fTackSide) ++r.manoeuvres;
  }
  if (track.back()->gcDistanceToDestination < 1.0)
    r.etaHours = (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
  return r;
}

}  // namespace

TEST(ManoeuvrePenalty, TurnsThroughTheWindAreTacksTheOthersGybes) {
  TWeatherRoutingCalculator calc;
  calc.fTackPenaltySeconds = 86.4;  // a thousandth of a day
  calc.fGybePenaltySeconds = 172.8;
  const struct {
    int parentSide, parentAngle, side, angle;
    double days;
  } cases[] = {
      {1, 40, -1, 40, 0.001},   // close-hauled to close-hauled
      {-1, 80, 1, 95, 0.001},   // the shorter turn still passes head to wind
      {1, 95, -1, 90, 0.002},   // ... and here stern to wind
      {1, 150, -1, 165, 0.002},  // broad reach to broad reach
      {1, 40, 1, 150, 0.0},     // bearing away on one tack costs nothing
      {0, 0, -1, 40, 0.0},      // the first leg from the start
  };
  for (const auto& c : cases) {
    TwrPoint parent;
    parent.fTackSide = static_cast<int8_t>(c.parentSide);
    parent.fWindAngle = c.parentAngle;
    EXPECT_DOUBLE_EQ(calc.ManoeuvreDays(parent, c.side, c.angle), c.days)
        << c.parentSide << "/" << c.parentAngle << " to " << c.side << "/" << c.angle;
  }
}

// Dead upwind (a beat) and dead downwind (gybing from broad reach to broad reach): with a
// penalty the track makes at most five manoeuvres (a handful: one when written), and its ETA is
// the sailing time plus exactly one penalty per manoeuvre it made. Free manoeuvres add no time.
// Along 30 N the optimum is one long board each way even when manoeuvres are free (away from the
// equator a mile east is more longitude); the router zig-zagged there (86 tacks on the beat)
// while it pruned its front every 15 minutes and so fell short of that optimum.
TEST(ManoeuvrePenalty, ABeatOrARunTakesAFewBoardsAndTheEtaPaysForThem) {
  const struct {
    const char* name;
    int twd;  // uniform wind blowing towards this
    double tack, gybe;
  } cases[] = {{"beat", 270, 180.0, 0.0}, {"run", 90, 0.0, 180.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TPenaltyRun free = Route(c.twd, 0.0, 0.0);
    const TPenaltyRun paid = Route(c.twd, c.tack, c.gybe);
    ASSERT_FALSE(std::isnan(free.etaHours));
    ASSERT_FALSE(std::isnan(paid.etaHours));
    EXPECT_NEAR(free.etaHours, free.sailedHours, 1e-4) << "free manoeuvres add no time";
    EXPECT_GE(paid.manoeuvres, 1) << "both boards are needed";
    EXPECT_LE(paid.manoeuvres, 5) << "a handful of manoeuvres at most";
    const double penaltyHours = std::max(c.tack, c.gybe) / 3600.0;
    EXPECT_NEAR(paid.etaHours, paid.sailedHours + paid.manoeuvres * penaltyHours, 1e-4);
    EXPECT_GE(paid.etaHours, free.etaHours - 1e-6) << "paying for manoeuvres saves no time";
    EXPECT_LE(paid.etaHours, free.etaHours + paid.manoeuvres * penaltyHours + 0.02 * free.etaHours);
  }
}

