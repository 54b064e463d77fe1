#include "sim/sailboat_position.h"

#include <cmath>

#include "util/angles.h"

b2Vec2 LatLonToBox2D(const TSailboatPositionReference& ref, double aLat, double aLon) {
  const double x =
      ref.b2DPosition.x - std::cos(DegToRad(ref.lat)) * (aLon - ref.lon) * kMetresPerDegree;
  const double y = ref.b2DPosition.y + (aLat - ref.lat) * kMetresPerDegree;
  return b2Vec2(static_cast<float>(x), static_cast<float>(y));
}

void Box2DToLatLon(const TSailboatPositionReference& ref, const b2Vec2& p, double& aLat,
                   double& aLon) {
  aLat = ref.lat + (double(p.y) - ref.b2DPosition.y) / kMetresPerDegree;
  const double c = std::cos(DegToRad(ref.lat));
  aLon = c == 0.0 ? ref.lon : ref.lon - (double(p.x) - ref.b2DPosition.x) / (kMetresPerDegree * c);
}
