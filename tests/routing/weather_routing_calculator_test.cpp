#include "routing/weather_routing_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "util/angles.h"
#include "util/great_circle.h"

namespace {

constexpr TDateTime kForecast = 46000.0;  // forecast time of the synthetic wind

// An engine with simple callbacks: a constant boat speed on every course and candidate courses
// every `step` degrees. Records the courses asked and the log.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WRTimeScale().fForecastTime = kForecast;
    WRTimeScale().fStartTime = kForecast;
    calc.fBranchCount = 60;
    calc.fTreeConeAngle = 90;
    calc.fMaxIsoTravel = 10.0f;
    calc.OnGetBoatspeed = [this](float, float, float aCourse, TDateTime, float& b, float& twa,
                                 float& tws) {
      askedCourses.push_back(static_cast<int>(aCourse));
      b = speed;
      twa = 90.0f;
      tws = 12.0f;
    };
    calc.OnGetOptimumCourses = [this](float, float, float aCourse, TDateTime, int32_t& n,
                                      int32_t& ix, TWRCoursesArray& courses) {
      n = 0;
      int best = 181;
      for (int c : candidates) {
        int d = std::abs(c - static_cast<int>(aCourse));
        if (d > 180) d = 360 - d;
        if (d < best) {
          best = d;
          ix = n;
        }
        courses[n++] = static_cast<int16_t>(c);
      }
    };
    calc.OnLogMessage = [this](const std::string& s) { log.push_back(s); };
    for (int c = 0; c < 360; c += 10) candidates.push_back(c);
  }

  // A tree point with its great circles to the engine's destination.
  TwrPoint* AddRoot(float lat, float lon, double relHours) {
    auto p = std::make_unique<TwrPoint>();
    p->Lat = lat;
    p->Lon = lon;
    p->fTrackTime = kForecast + relHours / 24.0;
    bool u;
    GreatCircleCourseDistance(lat, lon, calc.fDestLat, calc.fDestLon,
                                    p->gcCourseToDestination, p->gcDistanceToDestination, u);
    calc.fPoints.push_back(std::move(p));
    return calc.fPoints.back().get();
  }

  TWeatherRoutingCalculator calc;
  float speed = 6.0f;
  std::vector<int> candidates;
  std::vector<int> askedCourses;
  std::vector<std::string> log;
};

TEST_F(EngineTest, LegIsCutAtTheNextIsochrone) {
  calc.fNextIsochrone = 1.0f;
  TwrPoint parent;
  parent.fTrackTime = kForecast;
  TwrPoint child;
  double g = 50.0f / 60.0f;  // a 50 nm leg at 6 kn would take 8.3 h
  calc.AdvancePoint(child, parent, 0.0f, g);
  EXPECT_DOUBLE_EQ(child.fTrackTime, kForecast + 1.0 / 24.0);
  EXPECT_FLOAT_EQ(child.fIsochroneTime, 1.0f);
  EXPECT_NEAR(g * 60.0f, 6.0f, 1e-4);  // one hour at 6 kn
  EXPECT_NEAR(child.Lat, 0.1f, 1e-6);
  EXPECT_EQ(child.fWindAngle, 90);
  EXPECT_FLOAT_EQ(child.fBoatSpeed, 6.0f);
  EXPECT_TRUE(calc.IsTerminal(child));
}

TEST_F(EngineTest, LegAcrossAForecastBoundaryIsCutThereAndStaysOpen) {
  // 11:30 to 12:30 relative, 12-hour forecasts, next isochrone 13:00: cut at 12:00.
  calc.fNextIsochrone = 13.0f;
  calc.fDestLat = 10.0f;
  TwrPoint* parent = AddRoot(0.0f, 0.0f, 11.5);
  TwrPoint child;
  double g = 6.0f / 60.0f;  // one hour at 6 kn
  calc.AdvancePoint(child, *parent, 0.0f, g);
  EXPECT_NEAR(child.fTrackTime, kForecast + 0.5, 1e-9);
  EXPECT_FLOAT_EQ(child.fIsochroneTime, 12.0f);
  EXPECT_NEAR(g * 60.0f, 3.0f, 1e-4);

  bool open = false;
  EXPECT_TRUE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 0.0f, 6.0f / 60.0f, open));
  EXPECT_TRUE(open);
  ASSERT_EQ(calc.fBranchPoints.size(), 1u);
  EXPECT_EQ(calc.fBranchPoints[0]->fParent, parent);
}

TEST_F(EngineTest, PointOnAForecastBoundaryIsNotCutThereAgain) {
  // Hourly forecasts: a point cut at 13:00 relative is stored as an absolute time, which can read
  // back a hair before 13:00. Its next leg must not be cut at 13:00 again (a zero-length leg that
  // would stay open and multiply in every walk).
  calc.fForecastInterval = 1.0;
  const double cut = 13.0 / 24.0;
  TDateTime base = kForecast;
  for (int i = 0; i < 100000 && ((base + cut) - base) * 24.0 >= 13.0; ++i) base += 0.0137;
  ASSERT_LT(((base + cut) - base) * 24.0, 13.0);
  WRTimeScale().fForecastTime = base;
  calc.fNextIsochrone = 14.0f;
  TwrPoint parent;
  parent.fTrackTime = base + cut;
  TwrPoint child;
  double g = 3.0f / 60.0f;  // half an hour
  calc.AdvancePoint(child, parent, 0.0f, g);
  EXPECT_FLOAT_EQ(child.fIsochroneTime, 0.0f);
  EXPECT_NEAR(g * 60.0f, 3.0f, 1e-5);
  EXPECT_NEAR((child.fTrackTime - base) * 24.0, 13.5, 1e-6);
}

TEST_F(EngineTest, NoSpeedDropsTheLeg) {
  speed = 0.0f;
  calc.fNextIsochrone = 1.0f;
  calc.fDestLat = 10.0f;
  TwrPoint* parent = AddRoot(0.0f, 0.0f, 0.0);
  bool open = true;
  EXPECT_FALSE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 0.0f, 0.1f, open));
  EXPECT_FALSE(open);
  EXPECT_EQ(calc.fPoints.size(), 1u);
}

TEST_F(EngineTest, LegOntoLandIsDropped) {
  calc.fNextIsochrone = 1.0f;
  calc.fDestLat = 10.0f;
  calc.OnCheckLandCollision = [](float lat1, float lon1, float lat2, float, bool& hit,
                                 float& lastLat, float& lastLon) {
    hit = lat2 > 0.05f;
    lastLat = lat1 + 0.01f;
    lastLon = lon1;
  };
  TwrPoint* parent = AddRoot(0.0f, 0.0f, 0.0);
  TwrPoint child;
  double g = 0.1f;
  calc.AdvancePoint(child, *parent, 0.0f, g);
  EXPECT_TRUE(child.fbHitLand);
  EXPECT_FLOAT_EQ(child.Lat, 0.01f);
  bool open;
  EXPECT_FALSE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 0.0f, 0.1f, open));
  EXPECT_TRUE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 180.0f, 0.1f, open));
}

TEST_F(EngineTest, LegOntoLandStopsShortOfTheCoastAndTurnsThere) {
  // The coast 2.4 nm north: a leg of 6 nm north stops 0.9 of the way (2.16 nm), as an open point
  // that turns; a leg onto land from that stop is dropped, not stopped again.
  calc.fNextIsochrone = 1.0f;
  calc.fDestLat = 10.0f;
  calc.fMaxIsoTravel = 6.0;
  calc.fBranching = false;
  calc.OnCheckLandCollision = [](float lat1, float lon1, float lat2, float, bool& hit,
                                 float& lastLat, float& lastLon) {
    hit = lat2 > 0.04f;
    lastLat = hit ? 0.04f : lat2;
    lastLon = lon1;
  };
  TwrPoint* parent = AddRoot(0.0f, 0.0f, 0.0);
  bool open = false;
  ASSERT_TRUE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 0.0f, 0.1f, open));
  const TwrPoint& stop = *calc.fPoints.back();
  EXPECT_TRUE(open);
  EXPECT_TRUE(stop.fTurnsHere);
  EXPECT_NEAR(stop.Lat, 0.036, 1e-4);
  EXPECT_NEAR(stop.fLengthTo, 2.16, 1e-3);
  TwrPoint* from = calc.fPoints.back().get();
  EXPECT_FALSE(calc.AddChild(from, std::make_unique<TwrPoint>(), 0.0f, 0.1f, open));
  // A coast nearer than the smallest stop: the leg is dropped.
  calc.OnCheckLandCollision = [](float lat1, float lon1, float lat2, float, bool& hit,
                                 float& lastLat, float& lastLon) {
    hit = lat2 > 0.005f;
    lastLat = hit ? 0.005f : lat2;
    lastLon = lon1;
  };
  EXPECT_FALSE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 0.0f, 0.1f, open));
}

TEST_F(EngineTest, DestinationCloserThanALegIsReachedOnTheDestinationCourse) {
  calc.fNextIsochrone = 1.0f;
  calc.fDestLat = 0.05f;  // 3 nm north
  calc.fDestLon = 0.0f;
  TwrPoint* parent = AddRoot(0.0f, 0.0f, 0.0);
  bool open = true;
  ASSERT_TRUE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 45.0f, 10.0f / 60.0f, open));
  const TwrPoint& child = *calc.fPoints.back();
  EXPECT_FLOAT_EQ(child.Lat, 0.05f);
  EXPECT_FLOAT_EQ(child.Lon, 0.0f);
  EXPECT_FLOAT_EQ(child.fCourseTo, 0.0f);
  // Single-precision great circles are coarse at short range (about 0.1 nm here).
  EXPECT_NEAR(child.fLengthTo, 3.0f, 0.15f);
  EXPECT_NEAR((child.fTrackTime - kForecast) * 24.0 * 6.0, child.fLengthTo, 1e-3);
  EXPECT_TRUE(calc.fFinished);
  EXPECT_FALSE(open);

  // With the isochrone before the arrival, the leg stops at the isochrone instead.
  calc.fIsochroneInterval = 0.25f;
  calc.fNextIsochrone = 0.25f;
  calc.fFinished = false;
  ASSERT_TRUE(calc.AddChild(parent, std::make_unique<TwrPoint>(), 45.0f, 10.0f / 60.0f, open));
  EXPECT_NEAR(calc.fPoints.back()->Lat, 0.025f, 1e-5);
  EXPECT_FALSE(calc.fFinished);
}

TEST_F(EngineTest, TerminalPoints) {
  struct Case {
    const char* what;
    float next, isoTime, distance;
    bool terminal;
  } cases[] = {
      {"within 1 nm of the destination", 5, 0, 0.9f, true},
      {"cut at the isochrone being built", 5, 5, 100, true},
      {"cut at a later time", 5, 6, 100, true},
      {"cut a hair before the isochrone", 5, 4.9999995f, 100, true},
      {"cut at an earlier forecast boundary", 5, 4, 100, false},
      {"not cut", 5, 0, 100, false},
      {"no isochrone yet", 0, 5, 100, false},
  };
  for (const Case& c : cases) {
    calc.fNextIsochrone = c.next;
    TwrPoint p;
    p.fIsochroneTime = c.isoTime;
    p.gcDistanceToDestination = c.distance;
    EXPECT_EQ(calc.IsTerminal(p), c.terminal) << c.what;
  }
}

TEST_F(EngineTest, CandidatesAreTriedClosestFirstThenAlternatelyBelowAndAbove) {
  calc.fDestLat = 10.0f;  // due north
  calc.fNextIsochrone = 1.0f;
  calc.fBranchCount = 5;
  TwrPoint* p = AddRoot(0.0f, 0.0f, 0.0);
  calc.ExpandPoint(p);
  EXPECT_EQ(askedCourses, (std::vector<int>{0, 350, 10, 340, 20}));  // wraps round the list
  EXPECT_EQ(calc.fPoints.size(), 6u);
}

TEST_F(EngineTest, CandidatesOutsideTheConeAreNeverUsed) {
  struct Case {
    const char* what;
    std::vector<int> candidates;
    int cone, branches;
    std::vector<int> used;
  } cases[] = {
      {"only those within the cone, up to branch count + 20 tries",
       {0,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110, 120, 130, 140, 150, 160, 170,
        180, 190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300, 310, 320, 330, 340, 350},
       15,
       10,
       {0, 350, 10}},
      {"closest candidate outside the cone", {100, 200, 260}, 90, 2, {}},
      {"a cone edge is inside", {90, 180}, 90, 2, {90}},
  };
  for (const Case& c : cases) {
    askedCourses.clear();
    calc.Reset();
    calc.fDestLat = 10.0f;
    calc.fNextIsochrone = 1.0f;
    candidates = c.candidates;
    calc.fTreeConeAngle = c.cone;
    calc.fBranchCount = c.branches;
    TwrPoint* p = AddRoot(0.0f, 0.0f, 0.0);
    calc.ExpandPoint(p);
    // Tried repeatedly (the list wraps) but each used course gives one child per try.
    std::vector<int> distinct;
    for (int a : askedCourses)
      if (std::find(distinct.begin(), distinct.end(), a) == distinct.end()) distinct.push_back(a);
    EXPECT_EQ(distinct, c.used) << c.what;
  }
}

TEST_F(EngineTest, TriesStopAtBranchCountPlusTwenty) {
  // No leg survives (no speed), so the tries run out: 3 wanted, 23 tried, the six candidates
  // visited again and again as the alternation wraps round the list.
  speed = 0.0f;
  candidates = {0, 60, 120, 180, 240, 300};
  calc.fDestLat = 10.0f;
  calc.fNextIsochrone = 1.0f;
  calc.fTreeConeAngle = 180;
  calc.fBranchCount = 3;
  TwrPoint* p = AddRoot(0.0f, 0.0f, 0.0);
  EXPECT_FALSE(calc.ExpandPoint(p));
  ASSERT_EQ(askedCourses.size(), 23u);
  EXPECT_EQ(std::vector<int>(askedCourses.begin(), askedCourses.begin() + 8),
            (std::vector<int>{0, 300, 60, 240, 120, 180, 180, 120}));
}

TEST(IsochroneTimeTextTest, WholeAndFractionalHours) {
  EXPECT_EQ(IsochroneTimeText(12.0f), "12h");
  EXPECT_EQ(IsochroneTimeText(0.0f), "0h");
  EXPECT_EQ(IsochroneTimeText(1.5f), "1.5h");
  EXPECT_EQ(IsochroneTimeText(100.25f), "100.2h");
}

}  // namespace

namespace {

TEST(GCFixedPointTest, AgreesWithTheGeneralGreatCircle) {
  // Random pairs over the globe, both ways round, against the general routine.
  uint32_t seed = 12345;
  auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (seed >> 8) / double(1u << 24);
  };
  for (int i = 0; i < 2000; ++i) {
    const double lat1 = next(-80, 80), lon1 = next(-180, 180);
    // Near and far: within a mile of the fixed point, and anywhere.
    const bool near = i % 2 == 0;
    const double lat2 = near ? lat1 + next(-0.01, 0.01) : next(-80, 80);
    const double lon2 = near ? lon1 + next(-0.01, 0.01) : next(-180, 180);
    TGCFixedPoint fixed;
    fixed.Set(lat1, lon1);
    double c, d, cRef, dRef;
    bool undefined;
    fixed.To(lon2, DegSin(lat2), DegCos(lat2), c, d);
    GreatCircleCourseDistance(lat1, lon1, lat2, lon2, cRef, dRef, undefined);
    EXPECT_NEAR(d, dRef, 1e-6) << i;
    double dc = std::fabs(c - cRef);
    EXPECT_LT(std::min(dc, 360.0 - dc), 1e-6) << i << " " << c << " " << cRef;
    fixed.From(lon2, DegSin(lat2), DegCos(lat2), c, d);
    GreatCircleCourseDistance(lat2, lon2, lat1, lon1, cRef, dRef, undefined);
    EXPECT_NEAR(d, dRef, 1e-6) << i;
    dc = std::fabs(c - cRef);
    EXPECT_LT(std::min(dc, 360.0 - dc), 1e-6) << i;
  }
}

}  // namespace
