#include "util/angles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <type_traits>

TEST(Angles, ArcTan2CoversTheFourQuadrantsAndTheAxes) {
  struct Case {
    double y, x, expected;
  } cases[] = {{1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315},
               {1, 0, 90}, {-1, 0, 270}, {0, 0, 0},     {0, -1, 180}};
  for (const Case& c : cases)
    EXPECT_NEAR(DegArcTan2(c.y, c.x), c.expected, 1e-12) << c.y << "," << c.x;
}

TEST(Angles, InverseFunctionsAtTheirEnds) {
  EXPECT_DOUBLE_EQ(RadArcSin(1.0), kPi / 2);
  EXPECT_DOUBLE_EQ(RadArcSin(-1.0), -kPi / 2);
  EXPECT_DOUBLE_EQ(RadArcCos(0.0), kPi / 2);
  EXPECT_NEAR(RadArcCos(-1.0), kPi, 1e-15);
  EXPECT_NEAR(DegArcCos(-0.5), 120.0, 1e-12);
  EXPECT_NEAR(DegArcSin(0.5), 30.0, 1e-12);
}

TEST(Angles, WrapAndNormaliseRules) {
  struct Case {
    const char* what;
    double in, wrapped360, normalized180;
  } cases[] = {
      {"360 stays 360 when wrapping", 360, 360, 0}, {"720 wraps to 360", 720, 360, 0},
      {"negative wraps up", -30, 330, -30},         {"just below zero", -0.5, 359.5, -0.5},
      {"180 kept at the end", 180, 180, 180},       {"190 becomes -170", 190, 190, -170},
      {"540 becomes 180", 540, 180, 180},           {"-180 kept", -180, 180, -180},
  };
  for (const Case& c : cases) {
    double w = c.in, n = c.in;
    WrapAngle360(w);
    NormalizeAngle180(n);
    EXPECT_DOUBLE_EQ(w, c.wrapped360) << c.what;
    EXPECT_DOUBLE_EQ(n, c.normalized180) << c.what;
  }
  int32_t i = 360;
  EXPECT_EQ(WrapAngle360Int(i), 0);
  i = -1;
  EXPECT_EQ(WrapAngle360Int(i), 359);
  i = 725;
  EXPECT_EQ(WrapAngle360Int(i), 5);
  double v = 25;
  EXPECT_DOUBLE_EQ(WrapAngle(v, 10), 5);
}

TEST(Angles, WrapEndsForEveryValue) {
  // Huge values used to loop for ever (adding 360 to 1e17 changes nothing).
  for (double big : {1e17, -1e17, 3.6e10 + 30, -3.6e10 - 30}) {
    double w = big, n = big;
    WrapAngle360(w);
    NormalizeAngle180(n);
    EXPECT_TRUE(w >= 0 && w <= 360) << big << " -> " << w;
    EXPECT_TRUE(n >= -180 && n <= 180) << big << " -> " << n;
  }
  double w = 3.6e10 + 30;
  EXPECT_NEAR(WrapAngle360(w), 30, 1e-3);
  float f = 1e30f;
  WrapAngle360(f);
  EXPECT_TRUE(f >= 0 && f <= 360);
  double inf = INFINITY, zeroPeriod = 5;
  EXPECT_EQ(WrapAngle360(inf), INFINITY);  // left as it is, not looped on
  EXPECT_EQ(WrapAngle(zeroPeriod, 0), 5);
  int32_t i = INT32_MIN;
  EXPECT_EQ(WrapAngle360Int(i), 232);  // -2147483648 = -5965233 * 360 + 232
}

TEST(Angles, WindAngleOperations) {
  // Wind blowing towards 180 (a northerly): a course of 0 is dead upwind.
  EXPECT_EQ(AngleToReciprocal(0, 180), 0);
  EXPECT_EQ(AngleToReciprocal(90, 180), 90);
  EXPECT_EQ(AngleToReciprocal(180, 180), 180);
  EXPECT_EQ(AngleToReciprocal(350, 180), 10);
  EXPECT_EQ(SignedAngleToReciprocal(10, 180), 10);
  EXPECT_EQ(SignedAngleToReciprocal(350, 180), -10);
  EXPECT_EQ(SignedAngleToReciprocal(10, 170), 20);   // reciprocal 350, a clockwise of it
  EXPECT_EQ(SignedAngleToReciprocal(340, 10), 150);  // reciprocal 190
  for (int b = 0; b < 360; b += 37)
    for (int a = 0; a < 360; a += 13)
      EXPECT_EQ(DirectionFromReciprocal(SignedAngleToReciprocal(a, b), b), a) << a << " " << b;
}

TEST(Angles, SingleFormsComputeInSinglePrecision) {
  static_assert(std::is_same_v<decltype(DegSin(1.0f)), float>);
  static_assert(std::is_same_v<decltype(DegArcTan2(1.0f, 1.0f)), float>);
  // 1/3 of pi in float differs from the double result past float's precision.
  const float f = DegSin(60.0f);
  const double d = DegSin(60.0);
  EXPECT_NE(static_cast<double>(f), d);
  EXPECT_NEAR(f, d, 1e-6);
  float v = -0.5f;
  EXPECT_FLOAT_EQ(WrapAngle360(v), 359.5f);
}
