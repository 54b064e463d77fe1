#include "chart/chart_clipping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/cht_slim_polygon.h"

namespace {

using Outline = std::vector<TPointF>;

bool Same(TPointF a, TPointF b, float tol = 1e-5f) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

TEST(ChartClipping, DirectionIsTheAngleFromPlusX) {
  EXPECT_DOUBLE_EQ(ClipDirection({0, 0}, {1, 0}), 0);
  EXPECT_DOUBLE_EQ(ClipDirection({0, 0}, {0, 1}), 90);
  EXPECT_DOUBLE_EQ(ClipDirection({0, 0}, {-1, 0}), 180);
  EXPECT_DOUBLE_EQ(ClipDirection({0, 0}, {0, -1}), 270);
  EXPECT_NEAR(ClipDirection({1, 1}, {0, 0}), 225, 1e-12);
  EXPECT_DOUBLE_EQ(ClipDirection({2, 3}, {2, 3}), 0);
}

TEST(ChartClipping, PolygonWhollyInsideComesBackClosed) {
  const Outline square{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};
  const Outline clipped = ClipOutlineToRect(square, 0, 0, 10, 10);
  ASSERT_EQ(clipped.size(), square.size());
  EXPECT_TRUE(Same(clipped.front(), clipped.back()));
  for (size_t i = 1; i < square.size(); ++i) EXPECT_TRUE(Same(clipped[i], square[i])) << i;
}

TEST(ChartClipping, HalfPlaneEmitsCrossingsAndClosesTheOutline) {
  // Keep x <= 1 of a square from 0 to 2.
  const Outline square{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
  const Outline half = ClipHalfPlane(square, {1, 0}, 90);
  const Outline expected{{0, 0}, {1, 0}, {1, 2}, {0, 2}, {0, 0}};
  ASSERT_EQ(half.size(), expected.size());
  for (size_t i = 0; i < half.size(); ++i) EXPECT_TRUE(Same(half[i], expected[i])) << i;
}

TEST(ChartClipping, OverlappingPolygonStaysInsideTheRectangle) {
  // A diamond round (5, 5) of radius 3 clipped to the square 3..7: an octagon.
  const Outline diamond{{8, 5}, {5, 8}, {2, 5}, {5, 2}, {8, 5}};
  const Outline clipped = ClipOutlineToRect(diamond, 3, 3, 7, 7);
  ASSERT_GE(clipped.size(), 9u);
  for (TPointF p : clipped) {
    EXPECT_GE(p.x, 3 - 1e-5f);
    EXPECT_LE(p.x, 7 + 1e-5f);
    EXPECT_GE(p.y, 3 - 1e-5f);
    EXPECT_LE(p.y, 7 + 1e-5f);
  }
  EXPECT_TRUE(Same(clipped.front(), clipped.back()));
  TChtSlimPolygon slim;
  slim.SetPoints(clipped);
  EXPECT_TRUE(slim.PointInside({5, 5}));
  EXPECT_TRUE(slim.PointInside({6.9f, 5}));
  EXPECT_FALSE(slim.PointInside({6.9f, 6.9f}));  // cut off with the diamond's corner region
}

TEST(ChartClipping, VertexOnTheCornerGivesNoStrayPoint) {
  // A coast vertex exactly on the rectangle's corner (Right, Top), then one up the right side:
  // the right-side clip drops the corner and crosses along the side itself.
  const Outline ring{{8, 0}, {10, 0}, {10, 2}, {12, 4}, {8, 4}, {8, 0}};
  const Outline clipped = ClipOutlineToRect(ring, 0, 0, 10, 10);
  ASSERT_GE(clipped.size(), 4u);
  for (TPointF p : clipped) {
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GE(p.x, 8);
    EXPECT_LE(p.x, 10);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 4);
  }
  TChtSlimPolygon slim;
  slim.SetPoints(clipped);
  EXPECT_TRUE(slim.PointInside({9, 2}));
  EXPECT_FALSE(slim.PointInside({9, 5}));
}

TEST(ChartClipping, GeneralHalfPlaneCrossing) {
  // The angle formula for a slanted boundary: keep the side left of the line y = x.
  const Outline edge{{0, 2}, {2, 0}};
  const Outline half = ClipHalfPlane(edge, {0, 0}, 45);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_TRUE(Same(half[1], {1, 1}));
}

TEST(ChartClipping, PolygonOutsideLeavesNothing) {
  const Outline square{{20, 20}, {21, 20}, {21, 21}, {20, 21}, {20, 20}};
  EXPECT_TRUE(ClipOutlineToRect(square, 0, 0, 10, 10).empty());
}

TEST(ChartClipping, NearCoincidentFirstPointsAreFolded) {
  // Points 0 (a copy of the last) and 1 lie within 0.01 degree: the first goes, the length stays.
  const Outline ring{{1, 1}, {1.005f, 1.005f}, {3, 1}, {3, 3}, {1, 1}};
  const Outline clipped = ClipOutlineToRect(ring, 0, 0, 10, 10);
  ASSERT_EQ(clipped.size(), ring.size());
  EXPECT_TRUE(Same(clipped[0], ring[1]));
  EXPECT_TRUE(Same(clipped[3], clipped[4]));
}

TEST(ChartClipping, MakeClippedMapTakesOverlappingPolygonsOnly) {
  TCoastline list(3);
  // Squares (lat, lon): one inside the box, one straddling its east side, one far away.
  auto square = [](TGSHHSPolygon& p, double lat, double lon) {
    for (auto [dl, dn] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}})
      p.InsertPoint(lat + dl, lon + dn);
  };
  square(list[0], 1, 1);
  square(list[1], 1, 4.5);
  square(list[2], 40, 40);
  TChtPolygonCache cache;
  MakeClippedMap(0, 0, 5, 5, list, cache);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_FLOAT_EQ(cache.Polygons[1].BoundRect.Right, 5);
  EXPECT_FLOAT_EQ(cache.Polygons[1].BoundRect.Left, 4.5f);
  EXPECT_EQ(cache.Polygons[0].Count, 5);
}

TEST(ChartClipping, LandPastTheDateLineIsFoundOnBothSides) {
  // An island from 175 E to 175 W, read as the chart reads a date-line polygon: longitudes
  // -175 .. -185 (west-positive), its eastern half past -180.
  TCoastline list(1);
  for (auto [lat, lon] : {std::pair{0.0, -175.0}, {0, -185}, {1, -185}, {1, -175}, {0, -175}})
    list[0].InsertPoint(lat, lon);
  TChtPolygonCache west, east;
  MakeClippedMap(-1, -180, 2, -170, list, west);  // 170 E .. 180
  MakeClippedMap(-1, 170, 2, 180, list, east);    // 180 .. 170 W
  ASSERT_EQ(west.Count(), 1);
  ASSERT_EQ(east.Count(), 1);
  EXPECT_FLOAT_EQ(west.Polygons[0].BoundRect.Left, -180);
  EXPECT_FLOAT_EQ(west.Polygons[0].BoundRect.Right, -175);
  EXPECT_FLOAT_EQ(east.Polygons[0].BoundRect.Left, 175);
  EXPECT_FLOAT_EQ(east.Polygons[0].BoundRect.Right, 180);
  EXPECT_TRUE(east.Polygons[0].PointInside({178, 0.5f}));
  // An ordinary polygon is not copied a turn away.
  TCoastline plain(1);
  for (auto [lat, lon] : {std::pair{0.0, -170.0}, {0, -160}, {1, -160}, {0, -170}})
    plain[0].InsertPoint(lat, lon);
  TChtPolygonCache other;
  MakeClippedMap(-1, 170, 2, 180, plain, other);
  EXPECT_EQ(other.Count(), 0);
}

TEST(SlimPolygon, PointInsideConcaveOutline) {
  // A "U": the notch between x = 1 and 2 above y = 1 is outside.
  TChtSlimPolygon u;
  u.SetPoints(Outline{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
  EXPECT_EQ(u.Count, 8);
  EXPECT_FLOAT_EQ(u.BoundRect.Right, 3);
  struct Case {
    TPointF p;
    bool inside;
  };
  for (Case c : {Case{{0.5f, 2}, true}, Case{{1.5f, 2}, false}, Case{{2.5f, 2}, true},
                 Case{{1.5f, 0.5f}, true}, Case{{4, 1}, false}, Case{{-1, 1}, false}}) {
    EXPECT_EQ(u.PointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
  }
  TChtSlimPolygon empty;
  empty.SetPoints(Outline{});
  EXPECT_EQ(empty.BoundRect.Right, 0);
  EXPECT_FALSE(empty.PointInside({0, 0}));
}

}  // namespace
