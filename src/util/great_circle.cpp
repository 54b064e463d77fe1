#include "great_circle.h"

#include <cmath>

#include "angles.h"

namespace {

template <class T>
void courseDistance(T lat1, T lon1, T lat2, T lon2, T& course, T& distance, bool& undefined) {
  undefined = true;
  T d = lon2 - lon1;
  const T c1 = T(90) - lat1;
  const T c2 = T(90) - lat2;
  T k = DegCos(c1) * DegCos(c2) + DegSin(c1) * DegSin(c2) * DegCos(d);
  if (k > T(1)) k = T(1);
  if (k < T(-1)) k = T(-1);
  distance = DegArcCos(k) * T(60);
  course = T(0);
  const T sinC2 = DegSin(c2);
  if (sinC2 == T(0)) return;  // point 2 at the pole: no defined initial course
  const T D = DegCos(c1) * DegCos(d) - DegSin(c1) * (DegCos(c2) / sinC2);
  T r, E;
  if (D != T(0)) {
    r = DegSin(d) / D;
    E = DegArcTan(r);
  } else {
    r = T(0);
    E = T(90);
  }
  WrapAngle360(d);
  if (d <= T(180))
    course = r >= T(0) ? E + T(180) : E + T(360);
  else
    course = r >= T(0) ? E : E + T(180);
  if (course == T(180) && lat1 < lat2) course = T(0);  // due north along a meridian
  undefined = false;
}

template <class T>
void destination(T lat1, T lon1, T distance, T course, T& lat2, T& lon2) {
  const T a = distance / T(60);
  lat2 = DegArcSin(DegSin(lat1) * DegCos(a) + DegSin(a) * DegCos(lat1) * DegCos(course));
  const T y = DegSin(course) * DegSin(a) * DegCos(lat1);
  const T x = DegCos(a) - DegSin(lat1) * DegSin(lat2);
  lon2 = lon1 - DegArcTan2(y, x);
  NormalizeAngle180(lon2);
}

}  // namespace

void GreatCircleCourseDistance(double lat1, double lon1, double lat2, double lon2, double& course,
                               double& distance, bool& courseUndefined) {
  courseDistance(lat1, lon1, lat2, lon2, course, distance, courseUndefined);
}

void GreatCircleCourseDistanceSingle(float lat1, float lon1, float lat2, float lon2, float& course,
                                     float& distance, bool& courseUndefined) {
  courseDistance(lat1, lon1, lat2, lon2, course, distance, courseUndefined);
}

void GreatCircleDestination(double lat1, double lon1, double distance, double course, double& lat2,
                            double& lon2) {
  destination(lat1, lon1, distance, course, lat2, lon2);
}

void GreatCircleDestinationSingle(float lat1, float lon1, float distance, float course, float& lat2,
                                  float& lon2) {
  destination(lat1, lon1, distance, course, lat2, lon2);
}

double PlaneDistance(double lat1, double lon1, double lat2, double lon2) {
  const double f = (lat1 - lat2) * 60.0;
  const double e = DegCos(lat1) * (lon1 - lon2) * 60.0;
  return std::sqrt(f * f + e * e);
}

bool GreatCircleLatitudeAtLongitude(double lat1, double lon1, double lat2, double lon2, double lon,
                                    double& lat) {
  const double num = DegCos(lat2) * DegSin(lat1) * DegSin(lon - lon2) -
                     DegCos(lat1) * DegSin(lat2) * DegSin(lon - lon1);
  const double den = DegCos(lat2) * DegCos(lat1) * DegSin(lon1 - lon2);
  if (den == 0.0 || !std::isfinite(den) || !std::isfinite(num)) return false;
  const double result = RadToDeg(std::atan(num / den));
  if (!std::isfinite(result)) return false;
  lat = result;
  return true;
}
