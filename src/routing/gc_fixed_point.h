#pragma once
// Great circles between one fixed position (the destination, the start, the pivot) and many
// others, with the fixed position's sines and cosines worked out once: the router computes three
// per tree point, and the trigonometry of the general routine was a third of its run time. Same
// conventions as GreatCircleCourseDistance: degrees, longitude positive WEST, nm (60 per degree
// of arc), initial course true; course 0 at a pole.

#include <algorithm>
#include <cmath>

#include "util/angles.h"

struct TGCFixedPoint {
  double Lat = 0.0, Lon = 0.0, SinLat = 0.0, CosLat = 1.0;

  void Set(double aLat, double aLon) {
    Lat = aLat;
    Lon = aLon;
    SinLat = DegSin(aLat);
    CosLat = DegCos(aLat);
  }

  // From the fixed position to the position at longitude aLon whose latitude has the sine and
  // cosine given.
  void To(double aLon, double aSinLat, double aCosLat, double& aCourse, double& aDistance) const {
    Solve(SinLat, CosLat, Lon, aSinLat, aCosLat, aLon, aCourse, aDistance);
  }
  // From that position to the fixed one.
  void From(double aLon, double aSinLat, double aCosLat, double& aCourse,
            double& aDistance) const {
    Solve(aSinLat, aCosLat, aLon, SinLat, CosLat, Lon, aCourse, aDistance);
  }

 private:
  static void Solve(double s1, double c1, double lon1, double s2, double c2, double lon2,
                    double& course, double& distance) {
    const double d = DegToRad(lon1 - lon2);  // east-positive longitude difference
    const double cd = std::cos(d), sd = std::sin(d);
    double k = s1 * s2 + c1 * c2 * cd;
    k = std::clamp(k, -1.0, 1.0);
    distance = RadToDeg(std::acos(k)) * 60.0;
    const double y = sd * c2, x = c1 * s2 - s1 * c2 * cd;
    if (c2 == 0.0 || (x == 0.0 && y == 0.0)) {
      course = 0.0;
      return;
    }
    course = RadToDeg(std::atan2(y, x));
    if (course < 0.0) course += 360.0;
    if (course >= 360.0) course -= 360.0;
  }
};
