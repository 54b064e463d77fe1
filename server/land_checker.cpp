#include "server/land_checker.h"

#include <cmath>
#include <filesystem>

#include "chart/cht_polygon_cache.h"
#include "chart/coastline_set.h"

struct TCoastlineSetHolder {
  TCoastlineSet fSet;
};

namespace {
constexpr double kTileDeg = 2.0;
constexpr double kTileMargin = 0.5;
constexpr size_t kMaxTiles = 512;
}  // namespace

TLandChecker::TLandChecker() = default;

TLandChecker::~TLandChecker() {
  if (fLoader.joinable()) fLoader.join();
}

bool TLandChecker::StartLoading(const std::string& folder) {
  bool any = false;
  for (TCoastResolution r : {crHigh, crIntermediate, crLow}) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(folder) / CoastlineFileName(r), ec)) {
      any = true;
    }
  }
  if (!any || fLoader.joinable()) return false;
  fLoader = std::thread([this, folder] {
    auto holder = std::make_unique<TCoastlineSetHolder>();
    holder->fSet = LoadCoastlineSet(folder);
    fSet = std::move(holder);
    fLoaded.store(true);
  });
  return true;
}

const TCoastlineSet* TLandChecker::Coastlines() const {
  return fLoaded.load() && fSet ? &fSet->fSet : nullptr;
}

void TLandChecker::WaitLoaded() {
  if (fLoader.joinable()) fLoader.join();
}

std::shared_ptr<const TChtPolygonCache> TLandChecker::Tile(int tileLat, int tileLon) {
  std::lock_guard<std::mutex> lock(fTilesMutex);
  auto it = fTiles.find({tileLat, tileLon});
  if (it != fTiles.end()) return it->second;
  if (fTiles.size() >= kMaxTiles) fTiles.erase(fTiles.begin());
  float latMin = static_cast<float>(tileLat * kTileDeg - kTileMargin);
  float lonMin = static_cast<float>(tileLon * kTileDeg - kTileMargin);
  float latMax = static_cast<float>((tileLat + 1) * kTileDeg + kTileMargin);
  float lonMax = static_cast<float>((tileLon + 1) * kTileDeg + kTileMargin);
  std::shared_ptr<const TChtPolygonCache> cache(
      fSet->fSet.CreatePolygonCache(latMin, lonMin, latMax, lonMax));
  fTiles[{tileLat, tileLon}] = cache;
  return cache;
}

TLandVerdict TLandChecker::CheckLeg(double lat1, double lon1, double lat2, double lon2) {
  TLandVerdict v;
  if (!fLoaded.load() || !fSet) return v;
  auto tile = Tile(static_cast<int>(std::floor(lat1 / kTileDeg)),
                   static_cast<int>(std::floor(lon1 / kTileDeg)));
  std::unique_ptr<TChtPolygonCache> own;
  const TChtPolygonCache* cache = tile.get();
  bool collided = false;
  float latLast = 0, lonLast = 0, dist = 0;
  bool answered =
      cache && cache->checkLandCollision(static_cast<float>(lat1), static_cast<float>(lon1),
                                         static_cast<float>(lat2), static_cast<float>(lon2),
                                         collided, latLast, lonLast, dist);
  if (!answered) {
    // A leg that leaves its tile: a cache of its own box.
    own = fSet->fSet.CreateRoutingPolygonCache(static_cast<float>(lat1), static_cast<float>(lon1),
                                               static_cast<float>(lat2), static_cast<float>(lon2));
    answered = own && own->checkLandCollision(static_cast<float>(lat1), static_cast<float>(lon1),
                                              static_cast<float>(lat2), static_cast<float>(lon2),
                                              collided, latLast, lonLast, dist);
  }
  if (!answered) return v;
  v.fKnown = true;
  v.fHitLand = collided;
  v.fLatStop = latLast;
  v.fLonStop = lonLast;
  return v;
}
