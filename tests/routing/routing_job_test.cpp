#include "routing/routing_job.h"

#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <string>
#include <vector>

#include "polars/boat_polars_database.h"
#include "routing/weather_routing_calculator.h"
#include "routing_fixture.h"
#include "synthetic_ocean.h"
#include "util/angles.h"
#include "util/great_circle.h"

namespace {

// A job over a uniform wind, starting at the cube's forecast time.
struct JobRun {
  JobRun(int twd, float tws, float lat1, float lon1, float lat2, float lon2) {
    job.fPolars = TestPolars();
    const float latMin = std::floor(std::min(lat1, lat2)) - 5;
    const float lonMin = std::floor(std::min(lon1, lon2)) - 5;
    const int rows = static_cast<int>(std::fabs(lat2 - lat1)) + 12;
    const int cols = static_cast<int>(std::fabs(lon2 - lon1)) + 12;
    job.SetOwnedWindCube(UniformCube(twd, tws, latMin, lonMin, cols, rows));
    job.fStartTime = kCubeTime;
    SetChartWindowRun(job, lat1, lon1, lat2, lon2, 120);
  }
  double EtaHours() {
    const std::vector<TwrPoint*> track = job.fWRCalc.GetBestTrack();
    if (track.empty() || track.back()->gcDistanceToDestination >= 1.0f) return NAN;
    return (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
  }
  TRoutingJob job;
};

double SpeedFactorAt(int twa) {
  for (auto [a, f] : PolarShape())
    if (a == twa) return f;
  return NAN;
}

TEST(RoutingJobTest, BeamReachTakesDistanceOverPolarSpeed) {
  // Wind from the north (blowing towards 180) at 10 kn; 280 nm due east along 20 N.
  JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
  run.job.Execute();
  ASSERT_EQ(run.job.fStatus, 1) << run.job.fErrorMessage;
  const double ideal = run.job.fWRCalc.LGCDistance() / (SpeedFactorAt(90) * 10.0);
  EXPECT_NEAR(run.EtaHours(), ideal, 0.02 * ideal);
}

TEST(RoutingJobTest, DeadUpwindTheRouteTacksAtTheBestVmg) {
  // Wind from the north at 10 kn; destination 100 nm due north. Best VMG at 40 degrees.
  JobRun run(180, 10.0f, 20.0f, 30.0f, 21.6667f, 30.0f);
  run.job.Execute();
  ASSERT_EQ(run.job.fStatus, 1) << run.job.fErrorMessage;
  const double vmg = SpeedFactorAt(40) * 10.0 * DegCos(40.0);
  const double ideal = run.job.fWRCalc.LGCDistance() / vmg;
  EXPECT_NEAR(run.EtaHours(), ideal, 0.04 * ideal);
  // Both tacks are sailed, close-hauled.
  bool starboard = false, port = false;
  const std::vector<TwrPoint*> track = run.job.fWRCalc.GetBestTrack();
  for (size_t i = 1; i < track.size(); ++i) {
    const float c = track[i]->fCourseTo;
    if (track[i]->fLengthTo < 0.5f) continue;
    if (std::fabs(c - 40.0f) < 1.0f) starboard = true;
    if (std::fabs(c - 320.0f) < 1.0f) port = true;
    // Every leg but the last (which takes the course to the destination) sails a polar angle.
    if (i + 1 < track.size()) {
      EXPECT_GE(track[i]->fWindAngle, 30) << "leg " << i;
    }
  }
  EXPECT_TRUE(starboard);
  EXPECT_TRUE(port);
}

TEST(RoutingJobTest, BestTrackGoesRoundLandAndNoLegCrossesIt) {
  struct Case {
    const char* what;
    TGSHHSPolygon land;
  } cases[] = {
      {"an island on the direct line",
       LandPolygon({{19.7, 28.0}, {19.7, 27.0}, {20.3, 27.0}, {20.3, 28.0}})},
      {"a cape reaching down across it",
       LandPolygon({{19.6, 27.6}, {19.6, 27.4}, {21.5, 27.0}, {21.5, 28.0}})},
  };
  for (const Case& c : cases) {
    JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
    const TCoastlineSet coast = CoastlineOf({c.land});
    ASSERT_GT(run.job.BuildPolygonCache(coast), 0) << c.what;
    run.job.Execute();
    ASSERT_EQ(run.job.fStatus, 1) << run.job.fErrorMessage;
    const std::vector<TwrPoint*> track = run.job.fWRCalc.GetBestTrack();
    ASSERT_GE(track.size(), 2u) << c.what;
    EXPECT_LT(track.back()->gcDistanceToDestination, 1.0f) << c.what;
    for (size_t i = 1; i < track.size(); ++i) {
      EXPECT_FALSE(LegTouchesLand(track[i - 1]->Lat, track[i - 1]->Lon, track[i]->Lat,
                                  track[i]->Lon, c.land))
          << c.what << ": leg " << i;
    }
    // Going round costs time over the open-water route.
    const double open = run.job.fWRCalc.LGCDistance() / (SpeedFactorAt(90) * 10.0);
    EXPECT_GT(run.EtaHours(), open) << c.what;
    EXPECT_LT(run.EtaHours(), 1.3 * open) << c.what;

    // Without land checks the same run sails straight through.
    JobRun free(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
    free.job.BuildPolygonCache(coast);
    free.job.fbLandCollision = false;
    free.job.Execute();
    bool crossed = false;
    const std::vector<TwrPoint*> t2 = free.job.fWRCalc.GetBestTrack();
    for (size_t i = 1; i < t2.size(); ++i)
      crossed =
          crossed || LegTouchesLand(t2[i - 1]->Lat, t2[i - 1]->Lon, t2[i]->Lat, t2[i]->Lon, c.land);
    EXPECT_TRUE(crossed) << c.what;
  }
}

TEST(RoutingJobTest, CandidateCoursesFollowThePolarAngles) {
  TRoutingJob job;
  job.fPolars = TestPolars();
  job.SetOwnedWindCube(UniformCube(180, 10.0f, 0, 0, 10, 10));
  TWRCoursesArray courses(360);
  int32_t n = -1, ix = -1;
  // Course to the destination 100: starboard courses 30..180 in the line's order, then port
  // courses 180..330 in reverse; angles below 30 are skipped.
  job.GetOptimumCourses(5, 5, 100, 0.0, n, ix, courses);
  const std::vector<int16_t> expected = {30,  40,  50,  60,  75,  90,  110, 135, 150, 165, 180,
                                         180, 195, 210, 225, 250, 270, 285, 300, 310, 320, 330};
  ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(std::vector<int16_t>(courses.begin(), courses.begin() + n), expected);
  EXPECT_EQ(ix, 5);  // 90 is the first at 10 degrees from 100; 110 only equals it

  // Outside the cube: no wind, no candidates, no speed.
  job.GetOptimumCourses(50, 5, 100, 0.0, n, ix, courses);
  EXPECT_EQ(n, 0);
  float b, twa, tws;
  job.GetBoatspeed(50, 5, 90, 0.0, b, twa, tws);
  EXPECT_EQ(b, -1.0f);
  EXPECT_EQ(twa, -1.0f);
  EXPECT_EQ(tws, -1.0f);
  // Inside: the polar speed at the course's true wind angle.
  job.GetBoatspeed(5, 5, 90.7f, 0.0, b, twa, tws);
  EXPECT_EQ(twa, 90.0f);
  EXPECT_FLOAT_EQ(tws, 10.0f);
  EXPECT_NEAR(b, 6.6f, 1e-4);
  EXPECT_EQ(TestPolars()->FindLine(10, true)->Count(), static_cast<int>(PolarShape().size()));
}

// A polar whose closest angle is 30 degrees holds that angle's speed closer to the wind; no boat
// sails there. The router gives such a leg no speed, also the last leg straight to a destination
// dead to windward, which the track reaches on a tack instead.
TEST(RoutingJobTest, NoLegCloserToTheWindThanThePolar) {
  std::string xml = PolarsXml();
  xml.erase(xml.find("\n0;0.000") + 1, xml.find("\n30;") - xml.find("\n0;0.000"));
  auto polars = std::make_shared<TBoatPolarsDatabase>();
  polars->SetXMLText(xml);
  ASSERT_EQ(polars->FindLine(10, true)->Count(), static_cast<int>(PolarShape().size()) - 1);
  // 20 nm dead to windward of a 10 kn northerly.
  JobRun run(180, 10.0f, 20.0f, 30.0f, 20.3333f, 30.0f);
  run.job.fPolars = polars;
  run.job.fbLandCollision = false;
  run.job.Execute();
  ASSERT_EQ(run.job.fStatus, 1) << run.job.fErrorMessage;
  ASSERT_FALSE(std::isnan(run.EtaHours()));
  const std::vector<TwrPoint*> track = run.job.FinalTrack();
  for (size_t i = 1; i < track.size(); ++i)
    EXPECT_GE(track[i]->fWindAngle, 30) << "leg " << i << " of " << track.size() - 1;
  // Asked directly, with the zigzag switch off: nothing at 20 degrees, the table at 30.
  polars->SetAutoZigZag(false);
  float b, twa, tws;
  run.job.GetBoatspeed(20.0, 30.0, 340.0, 0.0, b, twa, tws);
  EXPECT_EQ(twa, -20.0f);
  EXPECT_EQ(b, 0.0f);
  run.job.GetBoatspeed(20.0, 30.0, 30.0, 0.0, b, twa, tws);
  EXPECT_NEAR(b, 0.35f * 10.0f, 1e-4);
}

TEST(RoutingJobTest, RunLogsItsFigures) {
  JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 29.0f);
  run.job.Execute();
  ASSERT_EQ(run.job.fStatus, 1) << run.job.fErrorMessage;
  const std::vector<std::string>& log = run.job.fLog;
  ASSERT_GE(log.size(), 10u);
  EXPECT_EQ(log.front(), "Building track tree..");
  auto has = [&](const std::string& prefix) {
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  };
  for (const char* p :
       {"----", "calculation finished", "calc time=", "LGC dist= 56.4 NM", "shortest=", "longest=",
        "points=", "successfull tracks=", "best time= 0d 08:", "average boatspeed="})
    EXPECT_TRUE(has(p)) << p;
}

TEST(RoutingJobTest, ResultsBecomeTrackAndIsochroneSet) {
  JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
  run.job.fIsochroneFrequency = IsochroneFrequencyForLength(24);  // labels every 3 hours
  run.job.Execute();
  ASSERT_EQ(run.job.fStatus, 1);
  const TWRBestTrack track = run.job.BestTrack();
  EXPECT_EQ(track.Name, "WR_best");
  EXPECT_EQ(track.Alpha, 128);
  ASSERT_GT(track.Points.size(), 10u);
  int labels = 0;
  for (const TWRTrackPoint& p : track.Points) {
    if (p.Text.empty()) continue;
    ++labels;
    EXPECT_EQ(std::fmod(p.fIsochroneTime, 3.0f), 0.0f) << p.Text;
    EXPECT_EQ(p.Text, IsochroneTimeText(p.fIsochroneTime));
  }
  EXPECT_EQ(labels, static_cast<int>(run.EtaHours() / 3.0));
  EXPECT_EQ(run.job.fStartText.rfind("best cap=", 0), 0u);
  EXPECT_NE(run.job.fStartText.find(" kn twa=90°"), std::string::npos) << run.job.fStartText;

  const TWRIsochroneSet set = run.job.Isochrones();
  EXPECT_EQ(set.Name, "WR_Isochrones");
  EXPECT_EQ(set.StartText, run.job.fStartText);
  ASSERT_FALSE(set.IsoTimes.empty());
  for (float t : set.IsoTimes) EXPECT_EQ(std::fmod(t, 3.0f), 0.0f);
  // Every point appears once in the line index; each isochrone's run ends with -1.
  size_t separators = 0, indexes = 0;
  for (int32_t i : set.LineIndex) (i == -1 ? separators : indexes)++;
  EXPECT_EQ(separators, set.IsoTimes.size());
  EXPECT_EQ(indexes, set.Points.size());
  EXPECT_EQ(set.LineIndex.back(), -1);
  // Each labelled time is written once: on the best track where it crosses the isochrone, on
  // the isochrone's first point otherwise.
  std::map<std::string, int> written;
  for (const TWRTrackPoint& p : track.Points)
    if (!p.Text.empty()) ++written[p.Text];
  for (const TWRIsoSetPoint& p : set.Points)
    if (!p.Text.empty()) ++written[p.Text];
  for (float t : set.IsoTimes) EXPECT_EQ(written[IsochroneTimeText(t)], 1) << t;
  // Within a run the points go across the fan: bearings from the start ascend.
  double startCourse, d;
  bool u;
  GreatCircleCourseDistance(set.StartLat, set.StartLon, 20.0, 25.0, startCourse, d, u);
  double last = -1000;
  for (int32_t i : set.LineIndex) {
    if (i == -1) {
      last = -1000;
      continue;
    }
    double c;
    GreatCircleCourseDistance(set.StartLat, set.StartLon, set.Points[i].Lat, set.Points[i].Lon, c,
                              d, u);
    double rel = c - startCourse;
    NormalizeAngle180(rel);
    EXPECT_GE(rel, last);
    last = rel;
  }
}

TEST(RoutingJobTest, Failures) {
  struct Case {
    const char* what;
    void (*spoil)(TRoutingJob&);
    const char* message;
  } cases[] = {
      {"no polar data", [](TRoutingJob& j) { j.fPolars = std::make_shared<TBoatPolarsDatabase>(); },
       "No polar data"},
      {"zero grid resolution",
       [](TRoutingJob& j) {
         auto cube = j.WindCube()->CloneCube();
         cube->fGridRes = 0;
         j.SetOwnedWindCube(std::move(cube));
       },
       "grid resolution invalid"},
      {"cancel at the first progress notice",
       [](TRoutingJob& j) {
         j.fProgressIsoFrequency = 1;
         j.OnProgress = [](TRoutingJob& job, float, double) { job.Cancel(); };
       },
       "** WR calc cancelled **"},
  };
  for (const Case& c : cases) {
    JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
    c.spoil(run.job);
    run.job.Execute();
    EXPECT_EQ(run.job.fStatus, 2) << c.what;
    EXPECT_EQ(run.job.fErrorMessage, c.message) << c.what;
  }
  // A cancelled run's log ends with the engine's own line.
  JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
  run.job.OnProgress = [](TRoutingJob& job, float, double) { job.Cancel(); };
  run.job.Execute();
  ASSERT_FALSE(run.job.fLog.empty());
  EXPECT_EQ(run.job.fLog.back(), "** WR calc cancelled **");
  EXPECT_FALSE(run.job.fWRCalc.fIsochronesList.empty());
}

TEST(RoutingJobTest, ProgressEverySixIsochroneHours) {
  JobRun run(180, 10.0f, 20.0f, 30.0f, 20.0f, 25.0f);
  run.job.fLastIsochrone = 30;
  std::vector<float> hours;
  std::vector<double> percents;
  run.job.OnProgress = [&](TRoutingJob& job, float hour, double pct) {
    hours.push_back(hour);
    percents.push_back(pct);
    EXPECT_FALSE(job.fWRCalc.fIsochronesList.empty());
  };
  run.job.Execute();
  EXPECT_EQ(hours, (std::vector<float>{6, 12, 18, 24, 30}));
  EXPECT_NEAR(percents.front(), 20.0, 1e-4);
  EXPECT_EQ(percents.back(), 100.0);
}

TEST(LabelStepTest, FrequencyToStepAndRunLength) {
  const float steps[] = {0, 0.5f, 1, 3, 6, 12, 24, 0};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(IsochroneLabelStep(f), steps[f]) << f;
  EXPECT_TRUE(IsOnLabelStep(12.0, 6.0f));
  EXPECT_TRUE(IsOnLabelStep(11.9995, 6.0f));
  EXPECT_FALSE(IsOnLabelStep(13.0, 6.0f));
  EXPECT_TRUE(IsOnLabelStep(13.25, 0.0f));
  EXPECT_EQ(IsochroneLabelStep(IsochroneFrequencyForLength(72)), 12.0f);
  EXPECT_EQ(IsochroneLabelStep(IsochroneFrequencyForLength(48)), 6.0f);
  EXPECT_EQ(IsochroneLabelStep(IsochroneFrequencyForLength(47)), 3.0f);
  EXPECT_EQ(IsochroneLabelStep(IsochroneFrequencyForLength(24)), 3.0f);
}

}  // namespace

namespace {

// The trade-wind crossing of the benchmark (Cape Verde to Antigua, 2,100 nm): the front passes
// within 20 nm of the destination, where a point farther from the pivot outruns the nearest one in
// its sector. Keeping each isochrone's best point is what brings the route in.
TEST(RoutingJobTest, OceanCrossingArrives) {
  static const std::unique_ptr<TWindCube> cube = OceanCube();
  auto polars = std::make_shared<TBoatPolarsDatabase>();
  ASSERT_TRUE(polars->SetXMLText(CruiserPolarsXml()));
  TRoutingJob job;
  job.fPolars = polars;
  job.SetWindCube(*cube);
  job.fStartTime = kOceanForecastTime;
  job.fLatIni = 16.5f;
  job.fLonIni = 25.3f;
  job.fLatDest = 16.9f;
  job.fLonDest = 61.8f;
  job.fIsoInterval = 1.0f;
  job.fLastIsochrone = 360;
  job.fTreeConeAngle = 79;
  job.fBaseIsoPointCount = 80;
  job.Execute();
  ASSERT_EQ(job.fStatus, 1) << job.fErrorMessage;
  const std::vector<TwrPoint*> track = job.fWRCalc.GetBestTrack();
  ASSERT_FALSE(track.empty());
  EXPECT_LT(track.back()->gcDistanceToDestination, 1.0f);
  // A straight-ish crossing: within 5% of the great circle.
  EXPECT_LT(track.back()->TrackLength(), 1.05f * job.fWRCalc.LGCDistance());
}

}  // namespace

// The polar source is shared with the chart and the boat: a run reads table speeds without
// touching its zigzag switch, and routes the same whichever way the switch stands.
TEST(RoutingJobTest, ARunLeavesTheSharedZigzagSwitchAlone) {
  double eta[2];
  for (bool zigzag : {true, false}) {
    JobRun run(180, 10.0f, 20.0f, 30.0f, 21.6667f, 30.0f);  // a beat, where zigzag would tell
    auto polars = TestPolars();
    polars->SetAutoZigZag(zigzag);
    run.job.fPolars = polars;
    run.job.Execute();
    ASSERT_EQ(run.job.fStatus, 1) << run.job.fErrorMessage;
    EXPECT_EQ(polars->GetAutoZigZag(), zigzag);
    eta[zigzag] = run.EtaHours();
  }
  EXPECT_FALSE(std::isnan(eta[0]));
  EXPECT_DOUBLE_EQ(eta[0], eta[1]);
}
