#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "routing/weather_routing_calculator.h"

namespace {

// End points of one isochrone given by their course and distance from the pivot, in the order the
// router ranked them (the first is the best). All at tree level 1 after a root.
class PruneTest : public ::testing::Test {
 protected:
  struct Pt {
    float course, distance;
  };
  void Build(const std::vector<Pt>& pts) {
    auto root = std::make_unique<TwrPoint>();
    calc.fPoints.push_back(std::move(root));
    for (size_t i = 0; i < pts.size(); ++i) {
      auto p = std::make_unique<TwrPoint>();
      p->fParent = calc.fPoints.front().get();
      p->fTreeLevel = 1;
      p->gcCourseFromPivot = pts[i].course;
      p->gcDistanceFromPivot = pts[i].distance;
      p->Lat = static_cast<float>(i);  // identifies the point
      calc.fSuccessfullEndPoints.push_back(p.get());
      calc.fPoints.push_back(std::move(p));
    }
  }
  std::vector<int> Survivors() const {
    std::vector<int> ids;
    for (const TwrPoint* p : calc.fSuccessfullEndPoints) ids.push_back(static_cast<int>(p->Lat));
    return ids;
  }
  TWeatherRoutingCalculator calc;
};

TEST_F(PruneTest, FewerPointsThanTheTargetAreLeftAlone) {
  std::vector<Pt> pts;
  for (int i = 0; i < 119; ++i) pts.push_back({static_cast<float>(i) * 0.001f, 1.0f});
  Build(pts);
  calc.fBaseIsoPointCount = 120;
  calc.PruneUsingFan();
  EXPECT_EQ(calc.fSuccessfullEndPoints.size(), 119u);
  EXPECT_EQ(calc.fPoints.size(), 120u);
}

TEST_F(PruneTest, SectorsAreFinestBesideTheBestPoint) {
  // 40 sectors over a fan of 24 degrees. Beside the best point, points 0.3 degrees apart each
  // keep a sector (even sectors would be 0.6 degrees wide and pair them); out on each flank, 21
  // points 0.25 degrees apart from 7 to 12 degrees share about 5 sectors.
  std::vector<Pt> pts = {{100, 5}};
  for (int i = 1; i <= 3; ++i) {
    pts.push_back({100.0f + 0.3f * i, 5});
    pts.push_back({100.0f - 0.3f * i, 5});
  }
  for (int i = 0; i <= 20; ++i) {
    pts.push_back({107.0f + 0.25f * i, 5});
    pts.push_back({93.0f - 0.25f * i, 5});
  }
  Build(pts);
  calc.fBaseIsoPointCount = 40;
  calc.PruneUsingFan();
  const std::vector<int> kept = Survivors();
  auto keptAt = [&](int id) { return std::find(kept.begin(), kept.end(), id) != kept.end(); };
  for (int id = 0; id <= 6; ++id) EXPECT_TRUE(keptAt(id)) << "point " << id;
  int right = 0, left = 0;
  for (int id = 7; id < static_cast<int>(pts.size()); ++id) (id % 2 ? right : left) += keptAt(id);
  EXPECT_GE(right, 3);
  EXPECT_LE(right, 6);
  EXPECT_GE(left, 3);
  EXPECT_LE(left, 6);
}

TEST_F(PruneTest, OnePointPerSectorTheFarthestFromThePivot) {
  // Relative courses 0, 10, 12 and 20 with 2 sectors of 10 degrees: 10 and 12 share the second
  // sector and are equally far (the earlier in course order wins); 20 opens a sector of its own.
  Build({{100, 5}, {110, 9}, {112, 9}, {120, 1}});
  calc.fBaseIsoPointCount = 2;
  calc.PruneUsingFan();
  EXPECT_EQ(Survivors(), (std::vector<int>{0, 1, 3}));
  // The losers of the last tree level are freed.
  EXPECT_EQ(calc.fPoints.size(), 4u);
  EXPECT_EQ(calc.fIsoPtLeft.y, 0.0f);
  EXPECT_EQ(calc.fIsoPtRight.y, 3.0f);
  EXPECT_EQ(calc.fIsoPtBest.y, 0.0f);
}

TEST_F(PruneTest, TheBestPointSurvivesEvenWhenItLosesItsSector) {
  // Point 1 went farther from the pivot in the best point's sector; both stay, so the point
  // nearest the destination is never lost.
  Build({{100, 5}, {102, 9}, {103, 8}, {120, 1}});
  calc.fBaseIsoPointCount = 2;
  calc.PruneUsingFan();
  EXPECT_EQ(Survivors(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(calc.fPoints.size(), 4u);
}

TEST_F(PruneTest, CoursesAreTakenRelativeToTheBestPointAcrossNorth) {
  // The best point at 350, others at 10 and 352: relative 0, 20 and 2, so the point at 10 is the
  // right edge, not the left one, and 352 shares the best point's sector.
  Build({{350, 7}, {10, 3}, {352, 6}});
  calc.fBaseIsoPointCount = 2;
  calc.PruneUsingFan();
  EXPECT_EQ(Survivors(), (std::vector<int>{0, 1}));
  EXPECT_EQ(calc.fIsoPtLeft.y, 0.0f);
  EXPECT_EQ(calc.fIsoPtRight.y, 1.0f);
}

TEST_F(PruneTest, FanOfZeroWidthKeepsTheFarthestPoint) {
  Build({{30, 5}, {30, 7}, {30, 6}});
  calc.fBaseIsoPointCount = 3;
  calc.PruneUsingFan();
  EXPECT_EQ(Survivors(), (std::vector<int>{0, 1}));  // the farthest, and the best
}

TEST_F(PruneTest, EveryPointOfTheIsochroneThatLosesIsFreed) {
  // Points 1 and 2 lose the first sector to the best point; point 2 lies a level deeper (its leg
  // was cut at a forecast boundary on the way), and both are freed all the same. Points made
  // before the isochrone (the root) stay.
  Build({{0, 9}, {0.3f, 1}, {0.5f, 7}, {2, 4}});
  calc.fPoints[3]->fTreeLevel = 2;
  calc.fIsoFirstPoint = 1;
  calc.fBaseIsoPointCount = 1;
  const int64_t liveBefore = TwrPoint::LiveCount();
  calc.PruneUsingFan();
  EXPECT_EQ(Survivors(), (std::vector<int>{0, 3}));
  ASSERT_EQ(calc.fPoints.size(), 3u);
  EXPECT_EQ(calc.fPoints[1]->Lat, 0.0);
  EXPECT_EQ(calc.fPoints[2]->Lat, 3.0);
  EXPECT_EQ(TwrPoint::LiveCount(), liveBefore - 2);
}

TEST(PivotTest, PivotMovesWhenTheEdgesStraddleTheDirectLine) {
  TWeatherRoutingCalculator calc;
  calc.fSuccessfullEndPoints.push_back(nullptr);  // only counted
  calc.fStartLat = 0;
  calc.fStartLon = 0;
  calc.fDestLat = 10;
  calc.fDestLon = 0;
  calc.fIsoPtLeft = {-2.0f, 4.0f};
  calc.fIsoPtRight = {2.0f, 6.0f};
  calc.UpdatePivotAndPointCount();
  EXPECT_FLOAT_EQ(calc.fPivotLat, 2.5f);
  EXPECT_FLOAT_EQ(calc.fPivotLon, 0.0f);

  // Edges both on one side: the pivot stays.
  calc.fIsoPtLeft = {1.0f, 4.0f};
  calc.fIsoPtRight = {2.0f, 6.0f};
  calc.UpdatePivotAndPointCount();
  EXPECT_FLOAT_EQ(calc.fPivotLat, 2.5f);
}

TEST(PivotTest, TargetGrowsWithTheIsochroneWidth) {
  struct Case {
    TWRPointDensityType density;
    float widthNm;
    int32_t before, after;
  } cases[] = {
      {pdLow, 1600, 80, 150},
      {pdLow, 1200, 80, 140},
      {pdLow, 800, 80, 130},
      {pdLow, 600, 80, 120},
      {pdLow, 300, 80, 100},
      {pdLow, 200, 80, 80},
      {pdMed, 1600, 80, 200},
      {pdMed, 1200, 80, 180},
      {pdMed, 800, 80, 150},
      {pdMed, 600, 80, 120},
      {pdMed, 300, 80, 100},
      {pdHi, 1600, 80, 300},
      {pdHi, 1200, 80, 250},
      {pdHi, 800, 80, 200},
      {pdHi, 600, 174, 175},
      {pdHi, 600, 175, 175},
      {pdHi, 300, 80, 150},
      // Only the first width that holds is considered, and the target never drops.
      {pdMed, 1600, 250, 250},
      {pdMed, 300, 180, 180},
  };
  for (const Case& c : cases) {
    TWeatherRoutingCalculator calc;
    calc.fSuccessfullEndPoints.push_back(nullptr);
    calc.fIsoPtDensity = c.density;
    calc.fBaseIsoPointCount = c.before;
    // Edges on the equator, widthNm apart, away from the start-destination line.
    calc.fStartLat = 20;
    calc.fDestLat = 30;
    calc.fIsoPtLeft = {0.0f, 0.0f};
    calc.fIsoPtRight = {c.widthNm / 60.0f, 0.0f};
    calc.UpdatePivotAndPointCount();
    EXPECT_EQ(calc.fBaseIsoPointCount, c.after) << c.density << " " << c.widthNm;
  }
}

}  // namespace

TEST_F(PruneTest, ABoardOutToOneSideKeepsItsPlaceSeenFromTheDestination) {
  // Point 2 loses its sector around the pivot to point 1, which went farther (point 3 is the far
  // flank of both fans), but it is the
  // nearest to the destination of the points that see it on its bearing: it stays, unless
  // forecast times fall inside the isochrones (there the second fan is left out).
  const struct {
    double isoHours, forecastHours;
    std::vector<int> survivors;
  } cases[] = {{1.0, 12.0, {0, 1, 2, 3}}, {5.0, 12.0, {0, 1, 3}}};
  for (const auto& c : cases) {
    calc.fPoints.clear();
    calc.fSuccessfullEndPoints.clear();
    Build({{100, 5}, {130, 9}, {129, 8}, {160, 1}});
    const double toDest[][2] = {{90, 50}, {60, 80}, {20, 60}, {150, 200}};  // course, distance
    for (int i = 0; i < 4; ++i) {
      calc.fSuccessfullEndPoints[i]->gcCourseToDestination = toDest[i][0];
      calc.fSuccessfullEndPoints[i]->gcDistanceToDestination = toDest[i][1];
    }
    calc.fIsochroneInterval = c.isoHours;
    calc.fForecastInterval = c.forecastHours;
    calc.fBaseIsoPointCount = 2;
    calc.PruneUsingFan();
    EXPECT_EQ(Survivors(), c.survivors) << c.isoHours << " h isochrones";
  }
}
