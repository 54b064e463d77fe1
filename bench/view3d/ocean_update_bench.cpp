// One height update of the 3D window's main sea (121 x 121 points per face) and of a side tile.
#include <benchmark/benchmark.h>

#include "view3d/ocean_surface.h"

namespace {

void BM_OceanUpdate(benchmark::State& state) {
  TWaveSystem waves;
  TOceanSurface sea;
  sea.SetSize(60, 60);
  sea.SetSubdivisions(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  sea.SetWaveSystem(&waves);
  for (auto _ : state) {
    sea.UpdateWaves();
    benchmark::DoNotOptimize(sea.Vertices().data());
  }
  state.counters["points"] = sea.PointsPerFace();
}
BENCHMARK(BM_OceanUpdate)->Arg(120)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_OceanHeightAndPitch(benchmark::State& state) {
  TWaveSystem waves;
  TOceanSurface sea;
  sea.SetSize(60, 60);
  sea.SetSubdivisions(120, 120);
  sea.SetWaveSystem(&waves);
  float h = 0, p = 0;
  for (auto _ : state) {
    sea.calcWaveAmplitudeAndPitch(TVec3{3, 0, 4}, 45, h, p);
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_OceanHeightAndPitch);

}  // namespace
