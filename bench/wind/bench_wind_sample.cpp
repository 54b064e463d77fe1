// Wind sampling of a 1-degree cube (60 x 60 degrees, 17 forecasts 6 h apart), in nanoseconds
// per call: the router samples once per candidate point.
#include <benchmark/benchmark.h>

#include <cmath>

#include "wind/wind_cube.h"

namespace {
std::unique_ptr<TWindCube> Cube() {
  auto cube = std::make_unique<TWindCube>(60, 60, 17);
  cube->fLatMin = 10;
  cube->fLonMin = 0;
  cube->fForecastInterval = 0.25;
  for (int c = 0; c < 60; ++c)
    for (int r = 0; r < 60; ++r)
      for (int k = 0; k < 17; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = static_cast<float>(12 + 8 * std::sin(c * 0.2 + k * 0.3) * std::cos(r * 0.15));
        n->TWD = (c * 7 + r * 3 + k * 11) % 360;
      }
  return cube;
}

void BM_getWindForecastSample(benchmark::State& state) {
  auto cube = Cube();
  cube->fSpaceInterpolationMethod = static_cast<T2DInterpolationMethod>(state.range(0));
  cube->fTimeInterpolationMethod = static_cast<T1DInterpolationMethod>(state.range(1));
  int i = 0;
  for (auto _ : state) {
    int32_t twd;
    float tws;
    const double lat = 10.5 + (i * 7919 % 5800) * 0.01;
    const double lon = 0.5 + (i * 104729 % 5800) * 0.01;
    const double hours = (i * 31 % 380) * 0.25;
    benchmark::DoNotOptimize(cube->getWindForecastSample(lat, lon, hours, twd, tws));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_getWindForecastSample)
    ->Args({imBicubic, im1Quadratic})
    ->Args({imBilinear, im1linear})
    ->Args({imPrevious, im1Previous})
    ->ArgNames({"space", "time"});

void BM_CloneCube(benchmark::State& state) {
  auto cube = Cube();
  for (auto _ : state) benchmark::DoNotOptimize(cube->CloneCube());
}
BENCHMARK(BM_CloneCube)->Unit(benchmark::kMicrosecond);
}  // namespace

namespace {
// Reading the wind server's text form and FWF of the same cube, in MB/s of input.
void BM_WindCubeFromSL(benchmark::State& state) {
  auto cube = Cube();
  std::vector<std::string> lines;
  cube->SaveToStringList(lines);
  int64_t bytes = 0;
  for (const std::string& l : lines) bytes += static_cast<int64_t>(l.size()) + 1;
  for (auto _ : state) benchmark::DoNotOptimize(TWindCube::WindCubeFromSL(lines));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WindCubeFromSL)->Unit(benchmark::kMillisecond);

void BM_WindCubeFromFWF(benchmark::State& state) {
  const std::string bytes = Cube()->FWFBytes();
  for (auto _ : state) benchmark::DoNotOptimize(TWindCube::WindCubeFromFWFBytes(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WindCubeFromFWF)->Unit(benchmark::kMillisecond);
}  // namespace
