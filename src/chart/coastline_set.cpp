#include "chart/coastline_set.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>

#include "chart/chart_clipping.h"
#include "util/clock.h"
#include "util/errors.h"

const char* CoastlineFileName(TCoastResolution aResolution) {
  switch (aResolution) {
    case crHigh:
      return "gshhs_h.b";
    case crIntermediate:
      return "gshhs_i.b";
    case crLow:
    default:
      return "gshhs_l.b";
  }
}

TCoastResolution CacheResolutionFor(double aLatMin, double aLonMin, double aLatMax,
                                    double aLonMax) {
  const double dLat = aLatMax - aLatMin, dLon = aLonMax - aLonMin;
  const double meanLat = (aLatMin + aLatMax) / 2 * std::numbers::pi / 180;
  const double cosDLon = std::cos(meanLat) * dLon;
  const double d = std::sqrt(dLat * dLat + cosDLon * cosDLon);
  if (d <= 5) return crHigh;
  if (d <= 10) return crIntermediate;
  return crLow;
}

TCoastResolution DrawResolutionFor(double NGLon, double NGLat) {
  if (NGLon < 5 && NGLat < 5) return crHigh;
  if (NGLon < 15 && NGLat < 15) return crIntermediate;
  return crLow;
}

const std::shared_ptr<const TCoastline>& TCoastlineSet::List(TCoastResolution aResolution) const {
  switch (aResolution) {
    case crHigh:
      return fCHTVectorChart_Hi;
    case crIntermediate:
      return fCHTVectorChart_Md;
    case crLow:
    default:
      return fCHTVectorChart_Lo;
  }
}

std::shared_ptr<const TCoastline>& TCoastlineSet::List(TCoastResolution aResolution) {
  return const_cast<std::shared_ptr<const TCoastline>&>(std::as_const(*this).List(aResolution));
}

std::shared_ptr<const TCoastline> TCoastlineSet::ListToDraw(double NGLon, double NGLat,
                                                            TCoastResolution& aResolution) const {
  aResolution = DrawResolutionFor(NGLon, NGLat);
  if (List(aResolution)) return List(aResolution);
  for (TCoastResolution r : {crLow, crIntermediate, crHigh}) {
    if (List(r)) {
      aResolution = r;
      return List(r);
    }
  }
  return nullptr;
}

std::unique_ptr<TChtPolygonCache> TCoastlineSet::CreatePolygonCache(float aLatMin, float aLonMin,
                                                                    float aLatMax,
                                                                    float aLonMax) const {
  if (aLatMin > aLatMax) std::swap(aLatMin, aLatMax);
  if (aLonMin > aLonMax) std::swap(aLonMin, aLonMax);
  const std::shared_ptr<const TCoastline>& list =
      List(CacheResolutionFor(aLatMin, aLonMin, aLatMax, aLonMax));
  if (!list) return nullptr;
  auto cache = std::make_unique<TChtPolygonCache>();
  cache->PolyCacheRect = {aLonMin, aLatMin, aLonMax, aLatMax};
  MakeClippedMap(aLatMin, aLonMin, aLatMax, aLonMax, *list, *cache);
  cache->BuildIndex();
  return cache;
}

std::unique_ptr<TChtPolygonCache> TCoastlineSet::CreateRoutingPolygonCache(float aLatStart,
                                                                           float aLonStart,
                                                                           float aLatEnd,
                                                                           float aLonEnd) const {
  float latMin = std::min(aLatStart, aLatEnd), latMax = std::max(aLatStart, aLatEnd);
  float lonMin = std::min(aLonStart, aLonEnd), lonMax = std::max(aLonStart, aLonEnd);
  if (latMax - latMin < 2) {
    const float c = (latMin + latMax) / 2;
    latMin = c - 1;
    latMax = c + 1;
  }
  if (lonMax - lonMin < 2) {
    const float c = (lonMin + lonMax) / 2;
    lonMin = c - 1;
    lonMax = c + 1;
  }
  return CreatePolygonCache(latMin, lonMin, latMax, lonMax);
}

TCoastlineLoadResult LoadCoastlineFile(const std::string& aPath, TCoastline& aList,
                                       TViewChoice aView) {
  TCoastlineLoadResult result;
  const double start = Clock().Milliseconds();
  try {
    TGSHHSReader reader;
    reader.view = aView;
    result.Stats = reader.DecodeGSHHSdata(aPath, aList);
    result.fParseOk = true;
  } catch (const Exception& e) {
    result.fErrorMessage = e.Message();
  } catch (const std::exception& e) {
    // Out of memory, mostly: a worker never lets an exception escape.
    result.fErrorMessage = e.what();
  }
  result.Milliseconds = Clock().Milliseconds() - start;
  return result;
}

TCoastlineSet LoadCoastlineSet(const std::string& aFolder,
                               std::array<TCoastlineLoadResult, 3>* aResults) {
  std::array<TCoastline, 3> lists;
  std::array<TCoastlineLoadResult, 3> results;
  std::array<std::thread, 3> threads;
  for (int r = 0; r < 3; ++r) {
    std::string path = CoastlineFileName(TCoastResolution(r));
    if (!aFolder.empty()) path = aFolder + (aFolder.back() == '/' ? "" : "/") + path;
    threads[r] = std::thread(
        [&lists, &results, r, path] { results[r] = LoadCoastlineFile(path, lists[r]); });
  }
  for (std::thread& t : threads) t.join();
  TCoastlineSet set;
  for (int r = 0; r < 3; ++r) {
    if (results[r].fParseOk) {
      set.List(TCoastResolution(r)) = std::make_shared<const TCoastline>(std::move(lists[r]));
    }
  }
  if (aResults) *aResults = std::move(results);
  return set;
}
