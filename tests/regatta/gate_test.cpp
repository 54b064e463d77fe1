// Gate buoys, the seeded direction and the gate's text form.

#include "regatta/gate.h"

#include <gtest/gtest.h>

#include <cmath>
#include "util/units.h"

namespace {

// An orientation of -1 lets the id decide the direction. The buoys get their places only when
// SetCenter is called.
TGate MakeGate(int id, int orientation, int len = 100) {
  TGate g;
  g.fGateID = id;
  g.fOrientation = orientation;
  g.fLineLen = len;
  return g;
}

TEST(GateSetCenter, NorthSouthLineOnTheEquator) {
  TGate g = MakeGate(1, 0);
  ASSERT_TRUE(g.SetCenter(0, 10));
  // Each buoy lies half the line length from the centre: 50 / 111120 = 0.00045 degrees, the first
  // one to the south.
  EXPECT_NEAR(g.fBuoy1.y, -0.00045, 5e-6);
  EXPECT_NEAR(g.fBuoy2.y, 0.00045, 5e-6);
  EXPECT_DOUBLE_EQ(g.fBuoy1.x, 10);
  EXPECT_DOUBLE_EQ(g.fBuoy2.x, 10);
  // 100 m apart: 2 x 0.00045 degrees of 111120 m.
  EXPECT_NEAR((g.fBuoy2.y - g.fBuoy1.y) * kMetresPerDegree, 100, 0.01);
}

TEST(GateSetCenter, EastWestOffsetWidensWithLatitude) {
  TGate equator = MakeGate(1, 90), north = MakeGate(1, 90);
  // Centred on the zero meridian so that single precision keeps the small offsets exact.
  ASSERT_TRUE(equator.SetCenter(0, 0));
  ASSERT_TRUE(north.SetCenter(60, 0));
  // A degree of longitude shrinks with the cosine of the latitude; cos 60 is 0.5, so the same
  // distance takes twice the degrees.
  EXPECT_NEAR(north.fBuoy2.x / equator.fBuoy2.x, 2.0, 1e-5);
  EXPECT_NEAR(equator.fBuoy2.x, 0.00045, 5e-6);
  EXPECT_NEAR(north.fBuoy1.y, 60, 1e-6);
  EXPECT_LT(equator.fBuoy1.x, 0) << "buoy 1 lies at the centre minus the offset";
}

TEST(GateSetCenter, PoleIsRefusedAndNothingChanges) {
  TGate g = MakeGate(1, 0);
  ASSERT_TRUE(g.SetCenter(10, 20));
  const TGatePoint b1 = g.fBuoy1;
  // At the pole that cosine is 0 and the widening has no finite value. Callers must look at the
  // result, since a refused gate keeps its old centre and buoys.
  EXPECT_FALSE(g.SetCenter(90, 5));
  EXPECT_FALSE(g.SetCenter(-91, 5));
  EXPECT_FLOAT_EQ(g.fLat, 10);
  EXPECT_FLOAT_EQ(g.fLon, 20);
  EXPECT_DOUBLE_EQ(g.fBuoy1.y, b1.y);
}

TEST(GateSetCenter, SeededDirectionIsTheSameForTheSameId) {
  EXPECT_EQ(TGate::SeededOrientation(7), 79);
  EXPECT_EQ(TGate::SeededOrientation(0), 0);
  EXPECT_EQ(TGate::SeededOrientation(-1), 348);
  EXPECT_EQ(TGate::SeededOrientation(10001), 299);
  // The third gate has the seeded direction of id 10001 set by hand, so it must get the same
  // buoys.
  TGate a = MakeGate(10001, -1), b = MakeGate(10001, -1), fixed = MakeGate(10001, 299);
  a.SetCenter(-23, 43);
  b.SetCenter(-23, 43);
  fixed.SetCenter(-23, 43);
  EXPECT_DOUBLE_EQ(a.fBuoy1.x, b.fBuoy1.x);
  EXPECT_DOUBLE_EQ(a.fBuoy2.y, b.fBuoy2.y);
  EXPECT_DOUBLE_EQ(a.fBuoy2.x, fixed.fBuoy2.x);
  EXPECT_EQ(a.fOrientation, -1) << "the stored orientation stays -1";
}

TEST(GateText, LongitudeThenLatitudePaddedToEight) {
  TGate g = MakeGate(7, -1);
  g.fName = "A";
  g.fLat = 1.5f;
  g.fLon = -2.25f;
  // Eight characters is a minimum width: 1.50000 gets a leading space, while -123.45679 below runs
  // to ten uncut.
  EXPECT_EQ(g.getAsStr(), "gate A id=7 pos:-2.25000  1.50000 ori:-1 len:100m");
  g.fLon = -123.456789f;
  g.fLineLen = 250;
  g.fOrientation = 45;
  EXPECT_EQ(g.getAsStr(), "gate A id=7 pos:-123.45679  1.50000 ori:45 len:250m");
}

}  // namespace
