#include "routing/routing_land.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_clipping.h"

namespace {

// Latitudes a cache may reach: the poles bound every leg.
constexpr float kMaxLat = 90.0f;

}  // namespace

TRoutingLand::TRoutingLand(std::shared_ptr<const TCoastline> aList, TRectF aBox)
    : fList(std::move(aList)) {
  if (aBox.Left > aBox.Right) std::swap(aBox.Left, aBox.Right);
  if (aBox.Top > aBox.Bottom) std::swap(aBox.Top, aBox.Bottom);
  Build(aBox);
}

void TRoutingLand::SetSafetyDistance(double aNm, double aDestLat, double aDestLon) {
  const double nm = aNm > 0 ? aNm : 0;
  if (nm == fSafetyNm && aDestLat == fDestLat && aDestLon == fDestLon) return;
  fSafetyNm = nm;
  fDestLat = aDestLat;
  fDestLon = aDestLon;
  fClearance.reset();
}

void TRoutingLand::Build(const TRectF& aBox) {
  auto cache = std::make_unique<TChtPolygonCache>();
  cache->PolyCacheRect = aBox;
  if (fList) MakeClippedMap(aBox.Top, aBox.Left, aBox.Bottom, aBox.Right, *fList, *cache);
  cache->BuildIndex();
  fCache = std::move(cache);
  fClearance.reset();
}

void TRoutingLand::GrowFor(double aLat1, double aLon1, double aLat2, double aLon2) {
  TRectF box = fCache->PolyCacheRect;
  const float marginX = std::max(1.0f, (box.Right - box.Left) / 4.0f);
  const float marginY = std::max(1.0f, (box.Bottom - box.Top) / 4.0f);
  const float lonMin = static_cast<float>(std::min(aLon1, aLon2));
  const float lonMax = static_cast<float>(std::max(aLon1, aLon2));
  const float latMin = static_cast<float>(std::min(aLat1, aLat2));
  const float latMax = static_cast<float>(std::max(aLat1, aLat2));
  // The cache's test is Left <= x < Right, Top <= y < Bottom: the margin keeps the leg inside.
  if (lonMin < box.Left) box.Left = lonMin - marginX;
  if (lonMax >= box.Right) box.Right = lonMax + marginX;
  if (latMin < box.Top) box.Top = std::max(-kMaxLat, latMin - marginY);
  if (latMax >= box.Bottom) box.Bottom = std::min(kMaxLat + 1.0f, latMax + marginY);
  ++fGrowths;
  Build(box);
}

bool TRoutingLand::LegHitsLand(double aLat1, double aLon1, double aLat2, double aLon2,
                               float& aLastLat, float& aLastLon) {
  const float lat1 = static_cast<float>(aLat1), lon1 = static_cast<float>(aLon1);
  const float lat2 = static_cast<float>(aLat2), lon2 = static_cast<float>(aLon2);
  bool collided = false;
  float lastLat = aLastLat, lastLon = aLastLon, dist = 0.0f;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (fCache->checkLandCollision(lat1, lon1, lat2, lon2, collided, lastLat, lastLon, dist)) {
      if (collided) {
        aLastLat = lastLat;
        aLastLon = lastLon;
      } else if (fSafetyNm > 0) {
        if (!fClearance) fClearance = std::make_unique<TCoastClearance>(*fCache, fSafetyNm);
        if (LegTooNearCoast(*fClearance, fSafetyNm, aLat1, aLon1, aLat2, aLon2, fDestLat,
                            fDestLon)) {
          aLastLat = lat1;
          aLastLon = lon1;
          return true;
        }
      }
      return collided;
    }
    GrowFor(aLat1, aLon1, aLat2, aLon2);
  }
  // Still unanswered (a leg past the poles or with no number): not known to be water.
  aLastLat = lat1;
  aLastLon = lon1;
  return true;
}
