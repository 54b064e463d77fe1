// Coastline figures on the real high-resolution file of the data folder ($TARV_DATA_DIR, else
// ~/Documents/TARV; scripts/prepare-data builds it): parsing it, clipping a routing-sized cache
// from it, and one land-collision question per leg on that cache, with the edge grid and with the
// plain scan. Before timing, the grid's answers are compared with the scan's on many legs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "chart/chart_clipping.h"
#include "chart/cht_polygon_cache.h"
#include "chart/coastline_set.h"
#include "chart/gshhs_reader.h"

namespace {

std::string DataFile(const char* name) {
  const char* dir = std::getenv("TARV_DATA_DIR");
  std::string folder =
      dir ? dir : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/Documents/TARV";
  return folder + "/" + name;
}

const std::vector<uint8_t>& HighBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(DataFile("gshhs_h.b"), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

const TCoastline& High() {
  static const TCoastline list = [] {
    TCoastline l;
    TGSHHSReader reader;
    reader.DecodeGSHHSbuffer(HighBytes().data(), HighBytes().size(), l);
    return l;
  }();
  return list;
}

struct TRegion {
  const char* name;
  float latMin, lonMin;  // 5 by 5 degrees from here (longitude west-positive)
};
// Brittany and the Channel (long indented coasts, islands); the fjords of western Norway.
const TRegion kRegions[] = {{"Brittany", 46.5f, 0.f}, {"Norway", 58.f, -10.f}};

TChtPolygonCache RoutingCache(const TRegion& r) {
  TChtPolygonCache cache;
  cache.PolyCacheRect = {r.lonMin, r.latMin, r.lonMin + 5, r.latMin + 5};
  MakeClippedMap(r.latMin, r.lonMin, r.latMin + 5, r.lonMin + 5, High(), cache);
  cache.BuildIndex();
  return cache;
}

struct TLeg {
  float lat0, lon0, lat1, lon1;
};

// Legs of `length` degrees in random directions from random starts, kept inside the cache.
std::vector<TLeg> Legs(const TChtPolygonCache& cache, float length, int count) {
  std::mt19937 rng(2024);
  const TRectF& r = cache.PolyCacheRect;
  std::uniform_real_distribution<float> x(r.Left, r.Right), y(r.Top, r.Bottom), a(0, 6.2832f);
  std::vector<TLeg> legs;
  while (static_cast<int>(legs.size()) < count) {
    const float lon = x(rng), lat = y(rng), t = a(rng);
    const float lon1 = lon + length * std::cos(t), lat1 = lat + length * std::sin(t);
    if (lon1 < r.Left || lon1 >= r.Right || lat1 < r.Top || lat1 >= r.Bottom) continue;
    legs.push_back({lat, lon, lat1, lon1});
  }
  return legs;
}

void BM_ParseHighResolution(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = HighBytes();
  if (bytes.empty()) {
    state.SkipWithError("no gshhs_h.b in the data folder: run scripts/prepare-data");
    return;
  }
  int64_t points = 0;
  for (auto _ : state) {
    TCoastline list;
    TGSHHSReader reader;
    points = reader.DecodeGSHHSbuffer(bytes.data(), bytes.size(), list).PointsKept;
    benchmark::DoNotOptimize(list.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["points"] = double(points);
}
BENCHMARK(BM_ParseHighResolution)->Unit(benchmark::kMillisecond);

void BM_ParseHighResolutionFile(benchmark::State& state) {
  for (auto _ : state) {
    TCoastline list;
    TGSHHSReader reader;
    reader.DecodeGSHHSdata(DataFile("gshhs_h.b"), list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(HighBytes().size()));
}
BENCHMARK(BM_ParseHighResolutionFile)->Unit(benchmark::kMillisecond);

// The three files in three threads, as the tools and the server load them (wall time).
void BM_LoadCoastlineSet(benchmark::State& state) {
  const std::string folder = DataFile("");
  for (auto _ : state) {
    std::array<TCoastlineLoadResult, 3> results;
    const TCoastlineSet set = LoadCoastlineSet(folder, &results);
    if (!results[crHigh].fParseOk) {
      state.SkipWithError(results[crHigh].fErrorMessage.c_str());
      return;
    }
    benchmark::DoNotOptimize(set.fCHTVectorChart_Hi.get());
  }
}
BENCHMARK(BM_LoadCoastlineSet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildRoutingCache(benchmark::State& state) {
  if (High().empty()) {
    state.SkipWithError("no high-resolution coastline");
    return;
  }
  const TRegion& region = kRegions[state.range(0)];
  state.SetLabel(region.name);
  size_t edges = 0;
  for (auto _ : state) {
    TChtPolygonCache cache = RoutingCache(region);
    edges = 0;
    for (const TChtSlimPolygon& p : cache.Polygons) edges += p.Points.size();
    benchmark::DoNotOptimize(cache.Polygons.data());
  }
  state.counters["edges"] = double(edges);
}
BENCHMARK(BM_BuildRoutingCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The main window's terrain round the boat: +-0.1 degree of latitude, +-0.1/cos(lat) of
// longitude, off Brest (48.38 N, 4.49 W), from the whole high-resolution list.
void BM_BuildTerrainCache(benchmark::State& state) {
  if (High().empty()) {
    state.SkipWithError("no high-resolution coastline");
    return;
  }
  const double lat = 48.38, lon = 4.49, c = std::cos(lat * M_PI / 180);
  size_t polygons = 0;
  for (auto _ : state) {
    TChtPolygonCache cache;
    MakeClippedMap(lat - 0.1, lon - 0.1 / c, lat + 0.1, lon + 0.1 / c, High(), cache);
    polygons = cache.Polygons.size();
    benchmark::DoNotOptimize(cache.Polygons.data());
  }
  state.counters["polygons"] = double(polygons);
}
BENCHMARK(BM_BuildTerrainCache)->Unit(benchmark::kMillisecond);

// range(0): region; range(1): leg length in thousandths of a degree; range(2): 1 grid, 0 scan.
void BM_LandCollisionPerLeg(benchmark::State& state) {
  if (High().empty()) {
    state.SkipWithError("no high-resolution coastline");
    return;
  }
  const TRegion& region = kRegions[state.range(0)];
  const bool indexed = state.range(2) != 0;
  static TChtPolygonCache caches[2] = {RoutingCache(kRegions[0]), RoutingCache(kRegions[1])};
  const TChtPolygonCache& cache = caches[state.range(0)];
  const std::vector<TLeg> legs = Legs(cache, state.range(1) / 1000.f, 4096);
  // The grid must give the scan's answer on every leg, to the last bit.
  int64_t mismatches = 0, collided = 0;
  for (const TLeg& l : legs) {
    bool c1 = false, c2 = false;
    float a1 = 0, b1 = 0, d1 = 0, a2 = 0, b2 = 0, d2 = 0;
    cache.checkLandCollision(l.lat0, l.lon0, l.lat1, l.lon1, c1, a1, b1, d1);
    cache.checkLandCollisionScan(l.lat0, l.lon0, l.lat1, l.lon1, c2, a2, b2, d2);
    mismatches += (c1 != c2 || a1 != a2 || b1 != b2 || d1 != d2);
    collided += c2;
  }
  size_t k = 0;
  for (auto _ : state) {
    const TLeg& l = legs[k++ & 4095];
    bool c = false;
    float lat = 0, lon = 0, dist = 0;
    if (indexed) {
      cache.checkLandCollision(l.lat0, l.lon0, l.lat1, l.lon1, c, lat, lon, dist);
    } else {
      cache.checkLandCollisionScan(l.lat0, l.lon0, l.lat1, l.lon1, c, lat, lon, dist);
    }
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(lat);
  }
  state.SetLabel(std::string(region.name) + (indexed ? " grid" : " scan"));
  state.counters["mismatches"] = double(mismatches);
  state.counters["collided%"] = 100.0 * double(collided) / double(legs.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LandCollisionPerLeg)
    ->ArgsProduct({{0, 1}, {100, 1000}, {1}})
    ->ArgsProduct({{0, 1}, {100}, {0}})
    ->Unit(benchmark::kNanosecond);

}  // namespace
