#include "util/great_circle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "util/angles.h"

namespace {
struct CourseCase {
  const char* what;
  double lat1, lon1, lat2, lon2;
  double course, distance;
};
}  // namespace

TEST(GreatCircle, CourseAndDistanceWithWestPositiveLongitudes) {
  const CourseCase cases[] = {
      {"west along the equator", 0, 0, 0, 10, 270, 600},
      {"east along the equator", 0, 0, 0, -10, 90, 600},
      {"north along a meridian", 0, 0, 10, 0, 0, 600},
      {"south along a meridian", 10, 0, 0, 0, 180, 600},
      {"identical points", 12, 34, 12, 34, 0, 0},
  };
  for (const CourseCase& c : cases) {
    double course = -1, distance = -1;
    bool undefined = true;
    GreatCircleCourseDistance(c.lat1, c.lon1, c.lat2, c.lon2, course, distance, undefined);
    EXPECT_NEAR(distance, c.distance, 1e-6) << c.what;
    if (c.distance > 0) {
      EXPECT_NEAR(course, c.course, 1e-6) << c.what;
      EXPECT_FALSE(undefined) << c.what;
    }

    float fc = -1, fd = -1;
    GreatCircleCourseDistanceSingle(float(c.lat1), float(c.lon1), float(c.lat2), float(c.lon2), fc,
                                    fd, undefined);
    EXPECT_NEAR(fd, c.distance, 0.05) << c.what;
    if (c.distance > 0) {
      EXPECT_NEAR(fc, c.course, 1e-3) << c.what;
    }
  }
}

TEST(GreatCircle, DestinationAtThePoleLeavesTheCourseUndefined) {
  double course = -1, distance = -1;
  bool undefined = false;
  GreatCircleCourseDistance(30, 20, 90, 0, course, distance, undefined);
  EXPECT_TRUE(undefined);
  EXPECT_EQ(course, 0);
  EXPECT_NEAR(distance, 60 * 60, 1e-6);
}

TEST(GreatCircle, CosineSumRoundedAboveOneGivesZeroDistance) {
  double course, distance;
  bool undefined;
  GreatCircleCourseDistance(45.123456789, -3.3, 45.123456789, -3.3, course, distance, undefined);
  EXPECT_EQ(distance, 0);
}

TEST(GreatCircle, DestinationEastIsNegativeLongitude) {
  double lat, lon;
  GreatCircleDestination(0, 0, 60, 90, lat, lon);
  EXPECT_NEAR(lat, 0, 1e-9);
  EXPECT_NEAR(lon, -1, 1e-9);
  GreatCircleDestination(0, 179.5, 60, 270, lat, lon);  // crossing the date line westwards
  EXPECT_NEAR(lon, -179.5, 1e-9);
}

TEST(GreatCircle, DestinationInvertsCourseAndDistance) {
  const double starts[][2] = {{48.4, 5.1}, {-33.9, -18.4}, {10, 170}, {60, -30}};
  for (const auto& s : starts)
    for (double course = 5; course < 360; course += 40) {
      double lat2, lon2, c, d;
      bool undefined;
      GreatCircleDestination(s[0], s[1], 500, course, lat2, lon2);
      GreatCircleCourseDistance(s[0], s[1], lat2, lon2, c, d, undefined);
      EXPECT_NEAR(d, 500, 1e-6);
      EXPECT_NEAR(c, course, 1e-6) << s[0] << "," << s[1] << " course " << course;
    }
}

TEST(GreatCircle, PlaneDistanceUsesTheFirstLatitude) {
  EXPECT_NEAR(PlaneDistance(60, 0, 60, 1), 30, 1e-9);
  EXPECT_NEAR(PlaneDistance(0, 0, 60, 1), std::sqrt(3600.0 * 3600 + 3600), 1e-6);
}

TEST(GreatCircle, LatitudeAtLongitude) {
  double lat = 99;
  // The equator through two equatorial points.
  ASSERT_TRUE(GreatCircleLatitudeAtLongitude(0, 10, 0, 20, 15, lat));
  EXPECT_NEAR(lat, 0, 1e-12);
  // The circle passes through its own end points.
  ASSERT_TRUE(GreatCircleLatitudeAtLongitude(40, 10, 50, 60, 60, lat));
  EXPECT_NEAR(lat, 50, 1e-9);
  lat = 99;
  EXPECT_FALSE(GreatCircleLatitudeAtLongitude(10, 5, 40, 5, 5, lat));
  EXPECT_EQ(lat, 99);  // left unwritten
}
