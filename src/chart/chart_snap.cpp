#include "chart/chart_snap.h"

#include <cmath>

#include "polars/polar_database.h"
#include "util/great_circle.h"

namespace chart {

namespace {
// tan 30° and tan 60°, rounded as the tool has always used them.
constexpr double kHorizontalBelow = 0.58;
constexpr double kVerticalFrom = 1.73;
float Sign(float v) { return v > 0 ? 1.0f : -1.0f; }
}  // namespace

void SnapMainDirections(float xmi, float ymi, float& x, float& y) {
  const float dx = x - xmi, dy = y - ymi;
  if (dx == 0) return;
  const double r = std::fabs(double(dy) / dx);
  if (r < kHorizontalBelow) {
    y = ymi;
  } else if (r >= kVerticalFrom) {
    x = xmi;
  } else if (dx <= dy) {
    x = xmi + Sign(dx) * std::fabs(dy);
  } else {
    y = ymi + Sign(dy) * std::fabs(dx);
  }
}

bool SnapToCourse(double aLatIni, double aLonIni, double& aLat, double& aLon,
                  const IPolarDatabase* aPolars, bool bHasWind, double aWindDir) {
  double course = 0, distance = 0;
  bool undefined = false;
  GreatCircleCourseDistance(aLatIni, aLonIni, aLat, aLon, course, distance, undefined);
  if (undefined) return false;
  int32_t c = int32_t(std::lround(course));
  if (aPolars && bHasWind) aPolars->SnapCourseToPolarVertice(int32_t(std::trunc(aWindDir)), c);
  GreatCircleDestination(aLatIni, aLonIni, distance, c, aLat, aLon);
  return true;
}

}  // namespace chart
