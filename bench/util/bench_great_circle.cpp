// Great-circle course and distance in double and single precision: the router asks for millions.
#include <benchmark/benchmark.h>

#include "util/great_circle.h"

static void BM_GreatCircleCourseDistance(benchmark::State& state) {
  double lat2 = 10.5, lon2 = 20.25, course, distance;
  bool undefined;
  for (auto _ : state) {
    GreatCircleCourseDistance(48.5, 5.1, lat2, lon2, course, distance, undefined);
    benchmark::DoNotOptimize(course);
    benchmark::DoNotOptimize(distance);
    lat2 += 1e-6;
  }
}
BENCHMARK(BM_GreatCircleCourseDistance);

static void BM_GreatCircleCourseDistanceSingle(benchmark::State& state) {
  float lat2 = 10.5f, lon2 = 20.25f, course, distance;
  bool undefined;
  for (auto _ : state) {
    GreatCircleCourseDistanceSingle(48.5f, 5.1f, lat2, lon2, course, distance, undefined);
    benchmark::DoNotOptimize(course);
    benchmark::DoNotOptimize(distance);
    lat2 += 1e-4f;
  }
}
BENCHMARK(BM_GreatCircleCourseDistanceSingle);

static void BM_GreatCircleDestination(benchmark::State& state) {
  double lat2, lon2, course = 0;
  for (auto _ : state) {
    GreatCircleDestination(48.5, 5.1, 12.5, course, lat2, lon2);
    benchmark::DoNotOptimize(lat2);
    benchmark::DoNotOptimize(lon2);
    course += 0.01;
  }
}
BENCHMARK(BM_GreatCircleDestination);
