// The sail's cloth outline on screen: between the chain and its chord, never thinner than a
// few pixels, empty without a chain.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "app/sail_cloth.h"

namespace {

// A chain of n + 1 points from (0, 0) to (100, 0) bowed by `depth` pixels at its middle.
std::vector<QPointF> Chain(double depth, int n = 10) {
  std::vector<QPointF> pts;
  for (int i = 0; i <= n; ++i) {
    const double t = double(i) / n;
    pts.emplace_back(100 * t, depth * std::sin(M_PI * t));
  }
  return pts;
}

}  // namespace

TEST(SailCloth, OutlineFillsTheBellyAndAFlatSailStillShows) {
  struct Case {
    const char* name;
    double depth;
    QPointF inside, outside;
  } cases[] = {
      {"a full sail fills its belly", 20, {50, 10}, {50, 25}},
      {"bellied the other way", -20, {50, -10}, {50, 10}},
      {"sheeted flat: a band of cloth along the chord", 0, {50, -1.5}, {50, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPolygonF poly = SailClothPolygon(Chain(c.depth), 3.0);
    ASSERT_GE(poly.size(), 11);
    EXPECT_EQ(poly.front(), QPointF(0, 0)) << "the outline starts at the luff";
    EXPECT_TRUE(poly.containsPoint(c.inside, Qt::OddEvenFill));
    EXPECT_FALSE(poly.containsPoint(c.outside, Qt::OddEvenFill));
  }
  EXPECT_TRUE(SailClothPolygon({QPointF(1, 1)}, 3.0).isEmpty());
  EXPECT_TRUE(SailClothPolygon({QPointF(1, 1), QPointF(1, 1)}, 3.0).isEmpty());
}
