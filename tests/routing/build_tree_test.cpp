#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "routing/weather_routing_calculator.h"
#include "util/great_circle.h"

namespace {

constexpr TDateTime kForecast = 46000.25;

// A boat that makes `speed` knots on every course, with candidates every 5 degrees.
struct MotorBoatRun {
  explicit MotorBoatRun(float speed = 6.0f) : speed(speed) {
    WRTimeScale().fForecastTime = kForecast;
    WRTimeScale().fStartTime = kForecast + 0.3 / 24.0;
    calc.fBranchCount = 60;
    calc.fTreeConeAngle = 79;
    calc.fBaseIsoPointCount = 80;
    calc.fIsochroneInterval = 1.0f;
    calc.fMaxIsoTravel = speed * calc.fIsochroneInterval;
    calc.OnGetBoatspeed = [this](float, float, float, TDateTime, float& b, float& twa, float& tws) {
      b = this->speed;
      twa = 90;
      tws = 10;
    };
    calc.OnGetOptimumCourses = [](float, float, float aCourse, TDateTime, int32_t& n, int32_t& ix,
                                  TWRCoursesArray& courses) {
      n = 72;
      for (int i = 0; i < n; ++i) courses[i] = static_cast<int16_t>(i * 5);
      ix = static_cast<int32_t>(std::lround(aCourse / 5.0f)) % 72;
    };
    calc.OnLogMessage = [this](const std::string& s) { log.push_back(s); };
    calc.OnProgress = [this](void*, float pct) { progress.push_back(pct); };
  }
  void Route(float lat1, float lon1, float lat2, float lon2) {
    calc.fStartLat = lat1;
    calc.fStartLon = lon1;
    calc.fDestLat = lat2;
    calc.fDestLon = lon2;
    calc.BuildTree();
  }
  float speed;
  TWeatherRoutingCalculator calc;
  std::vector<std::string> log;
  std::vector<float> progress;
};

TEST(BuildTreeTest, ConstantSpeedGoesStraightToTheDestination) {
  MotorBoatRun run;
  run.Route(10.0f, 20.0f, 13.0f, 16.0f);  // about 295 nm to the north-east
  const std::vector<TwrPoint*> track = run.calc.GetBestTrack();
  ASSERT_GE(track.size(), 3u);
  EXPECT_EQ(track.front(), run.calc.fStartPoint);
  EXPECT_LT(track.back()->gcDistanceToDestination, 1.0f);
  const double hours = (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
  const double ideal = run.calc.LGCDistance() / 6.0;
  EXPECT_NEAR(hours, ideal, 0.02 * ideal);
  EXPECT_NEAR(track.back()->TrackLength(), run.calc.LGCDistance(), 0.02 * run.calc.LGCDistance());
  // Times grow along the track, each leg at the boat's speed.
  for (size_t i = 1; i < track.size(); ++i) {
    const double legHours = (track[i]->fTrackTime - track[i - 1]->fTrackTime) * 24.0;
    EXPECT_GT(legHours, 0.0);
    EXPECT_NEAR(track[i]->fLengthTo / legHours, 6.0, 0.01);
  }
  // One recorded isochrone per hour, the first at the first whole hour after the start.
  ASSERT_FALSE(run.calc.fIsochronesList.empty());
  EXPECT_FLOAT_EQ(run.calc.fIsochronesList[0]->fIsoTime, 1.0f);
  for (size_t i = 1; i < run.calc.fIsochronesList.size(); ++i)
    EXPECT_FLOAT_EQ(run.calc.fIsochronesList[i]->fIsoTime,
                    run.calc.fIsochronesList[i - 1]->fIsoTime + 1.0f);
  EXPECT_TRUE(run.calc.fFinished);
  double shortest, longest;
  EXPECT_GT(run.calc.CountSuccessTracks(shortest, longest), 0);
  EXPECT_LE(shortest, longest);
}

TEST(BuildTreeTest, LastIsochroneStopsTheRunWithProgress) {
  MotorBoatRun run;
  run.calc.fLastIsochrone = 6;
  run.Route(10.0f, 20.0f, 13.0f, 16.0f);
  ASSERT_EQ(run.calc.fIsochronesList.size(), 6u);
  EXPECT_FLOAT_EQ(run.calc.fIsochronesList.back()->fIsoTime, 6.0f);
  ASSERT_EQ(run.progress.size(), 6u);
  EXPECT_NEAR(run.progress[0], 100.0f / 6.0f, 1e-4);
  EXPECT_EQ(run.progress.back(), 100.0f);
  // The best point of the last isochrone is 5.7 hours out, the nearest to the destination.
  const std::vector<TwrPoint*> track = run.calc.GetBestTrack();
  ASSERT_FALSE(track.empty());
  EXPECT_NEAR(track.back()->gcDistanceFromStart, 5.7f * 6.0f, 0.5f);
  EXPECT_NEAR(track.back()->gcDistanceToDestination, run.calc.LGCDistance() - 5.7f * 6.0f, 1.5f);
}

TEST(BuildTreeTest, ShortIsochronesTurnAndPruneOnTheHour) {
  MotorBoatRun run;
  run.calc.fIsochroneInterval = 0.25;
  run.calc.fMaxIsoTravel = run.speed * 0.25;
  run.calc.fBranchInterval = 1.0;
  run.calc.fLastIsochrone = 6;
  run.Route(10.0f, 20.0f, 13.0f, 16.0f);
  // Every quarter hour is recorded, from the first after the start (0.3 h) to the last.
  const auto& isos = run.calc.fIsochronesList;
  ASSERT_EQ(isos.size(), 23u);
  for (size_t i = 0; i < isos.size(); ++i) EXPECT_DOUBLE_EQ(isos[i]->fIsoTime, 0.5 + 0.25 * i);
  // The quarters between two whole hours hold the points the later hour's pruning kept a
  // descendant of: one per point of that hour's isochrone, since legs do not turn between.
  for (size_t i = 0; i < isos.size(); ++i) {
    const size_t hour = i + (4 - (i + 2) % 4) % 4;  // index of the next whole hour
    EXPECT_EQ(isos[i]->fPoints.size(), isos[hour]->fPoints.size()) << isos[i]->fIsoTime;
  }
  EXPECT_GT(isos.back()->fPoints.size(), 60u) << "the front was pruned, not left at one chain";
  // Between turns every leg keeps its parent's course.
  for (const TwrPoint* p : run.calc.GetBestTrack()) {
    const double quarters = p->fIsochroneTime * 4.0;
    if (p->fParent && p->fParent->fParent && std::fmod(quarters, 4.0) != 1.0) {
      EXPECT_DOUBLE_EQ(p->fCourseTo, p->fParent->fCourseTo) << p->fIsochroneTime;
    }
  }
  // Nothing is left of the chains the last pruning dropped: every point of the last hour leads
  // to an end point.
  std::vector<const TwrPoint*> live;
  for (const TwrPoint* end : run.calc.fSuccessfullEndPoints)
    for (const TwrPoint* q = end; q && q->fIsochroneTime > 5.0; q = q->fParent) live.push_back(q);
  std::sort(live.begin(), live.end());
  live.erase(std::unique(live.begin(), live.end()), live.end());
  size_t lastHour = 0;
  for (const auto& p : run.calc.fPoints) lastHour += p->fIsochroneTime > 5.0;
  EXPECT_EQ(lastHour, live.size());
}

TEST(BuildTreeTest, StartAtTheDestinationIsTheWholeTrack) {
  // Within a mile of the destination the start is terminal; its first children land on the
  // destination and finish the run, and the start, having the earliest time, is the best track.
  struct Case {
    const char* what;
    float destLon;
  } cases[] = {{"same point", 20.0f}, {"a few metres away", 20.0001f}};
  for (const Case& c : cases) {
    MotorBoatRun run;
    run.Route(10.0f, 20.0f, 10.0f, c.destLon);
    ASSERT_LT(run.calc.fStartPoint->gcDistanceToDestination, 1.0f) << c.what;
    const std::vector<TwrPoint*> track = run.calc.GetBestTrack();
    ASSERT_EQ(track.size(), 1u) << c.what;
    EXPECT_EQ(track[0], run.calc.fStartPoint) << c.what;
    EXPECT_TRUE(run.calc.fFinished) << c.what;
    EXPECT_EQ(run.calc.fIsochronesList.size(), 1u) << c.what;
  }
}

TEST(BuildTreeTest, NoWindAnywhereGivesNoTrack) {
  MotorBoatRun run(6.0f);
  run.speed = 0.0f;
  run.Route(10.0f, 20.0f, 13.0f, 16.0f);
  EXPECT_TRUE(run.calc.GetBestTrack().empty());
  EXPECT_TRUE(run.calc.fFinished);
  double shortest, longest;
  EXPECT_EQ(run.calc.CountSuccessTracks(shortest, longest), 0);
  EXPECT_TRUE(std::isnan(shortest));
  EXPECT_TRUE(std::isnan(longest));
}

TEST(BuildTreeTest, CancelEndsTheRunAndKeepsTheLastIsochrone) {
  MotorBoatRun run;
  int checks = 0;
  run.calc.OnCheckCancel = [&](bool& cancel) { cancel = ++checks > 3; };
  EXPECT_THROW(run.Route(10.0f, 20.0f, 13.0f, 16.0f), EWeatherRoutingError);
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back(), "** WR calc cancelled **");
  EXPECT_TRUE(run.calc.fFinished);
  // Three isochrones were built before the fourth cancel check (one per walk here).
  EXPECT_FALSE(run.calc.fIsochronesList.empty());
  EXPECT_FALSE(run.calc.GetBestTrack().empty());
}

TEST(BuildTreeTest, TreeStopsAtTwoMillionPoints) {
  MotorBoatRun run;
  // No pruning, every course, 360 children per point: 360, 129600, then past 2M.
  run.calc.fAutoPrune = false;
  run.calc.fBranchCount = 360;
  run.calc.fTreeConeAngle = 180;
  run.calc.OnGetOptimumCourses = [](float, float, float, TDateTime, int32_t& n, int32_t& ix,
                                    TWRCoursesArray& courses) {
    n = 360;
    ix = 0;
    for (int i = 0; i < n; ++i) courses[i] = static_cast<int16_t>(i);
  };
  const int64_t liveBefore = TwrPoint::LiveCount();
  try {
    run.Route(10.0f, 20.0f, 20.0f, 16.0f);
    FAIL() << "no failure";
  } catch (const EWeatherRoutingError& e) {
    EXPECT_STREQ(e.what(), "too many pts: > 2M");
  }
  EXPECT_EQ(run.log.back(), "too many pts: > 2M");
  EXPECT_EQ(run.calc.fPoints.size(), TWeatherRoutingCalculator::kMaxPoints + 1);
  // The second isochrone's end points stay the result.
  EXPECT_EQ(run.calc.fIsochronesList.size(), 2u);
  run.calc.Reset();
  EXPECT_EQ(TwrPoint::LiveCount(), liveBefore);
}

}  // namespace
