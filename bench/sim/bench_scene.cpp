// The sailing scene's cost: one 1/30 s physics step of the whole scene (with the sail wind
// controller and the boat's step hook; the unused bow-sail chains are disabled), the same world
// stepped bare, one frame's boat Step (heel, thin-airfoil estimates, instruments, water forces,
// autopilot), and a whole 1/60 s frame as the main window makes it.
// "x_realtime" is simulated seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include "sim/sim_runner.h"

namespace {

TSimSetup BeamReach() {
  TSimSetup s;
  s.twsKnots = 15;
  s.twdDeg = 90;
  s.autopilot = TSimSetup::apTWA;
  s.autopilotTarget = 90;
  s.bowSheet = 0.6;
  s.mainSheet = 0.6;
  return s;
}

// A run settled on its reach, so that contacts and sail shapes are those of sailing.
TSimRunner& Settled() {
  static TSimRunner run = [] {
    TSimRunner r(BeamReach());
    r.Run(30);
    return r;
  }();
  return run;
}

// Frames of 1/30 s: one physics step (wind controller + world step) and one boat Step each.
void BM_SceneFrame30(benchmark::State& state) {
  TSimRunner run(BeamReach());
  run.Run(30);
  for (auto _ : state) run.Run(1.0 / 30);
  state.SetItemsProcessed(state.iterations());
  state.counters["x_realtime"] =
      benchmark::Counter(state.iterations() / 30.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrame30);

// The world step alone, in the state of a boat sailing (the rest of each frame is not timed).
void BM_BareWorldStep(benchmark::State& state) {
  TSimRunner run(BeamReach());
  run.Run(30);
  TSailboatTest& scene = run.Scene();
  TSettings& settings = run.Settings();
  b2World* world = scene.GetWorld();
  for (auto _ : state) {
    state.PauseTiming();
    scene.m_Sailboat->updateWindVectors(scene.trueWind);
    scene.m_Sailboat->ApplyControlSettings(scene.BowSheetArgument(), scene.fMainSheetValue,
                                           scene.fRudderPosition);
    scene.m_windController.Step(1.0f / 30);
    scene.m_Sailboat->ApplyStepLoads();  // the boat's held water forces, as every step has them
    state.ResumeTiming();
    world->Step(1.0f / 30, 8, 3);
    state.PauseTiming();
    scene.m_Sailboat->Step(settings, 1.0 / 30);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareWorldStep);

void BM_WindControllerStep(benchmark::State& state) {
  TSimRunner run(BeamReach());
  run.Run(30);
  TSailboatWindController& c = run.Scene().m_windController;
  for (auto _ : state) c.Step(1.0f / 30);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindControllerStep);

void BM_BoatFrameStep(benchmark::State& state) {
  TSimRunner run(BeamReach());
  run.Run(30);
  TSailboat& boat = run.Boat();
  const TSettings& settings = run.Settings();
  for (auto _ : state) boat.Step(settings, 1.0 / 60);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoatFrameStep);

// Whole frames of 1/60 s (half of them make a physics step) with the once-a-second update.
void BM_SceneFrames(benchmark::State& state) {
  TSimRunner& run = Settled();
  for (auto _ : state) run.Run(1.0 / 60);
  state.SetItemsProcessed(state.iterations());
  state.counters["x_realtime"] =
      benchmark::Counter(state.iterations() / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneFrames);

}  // namespace
