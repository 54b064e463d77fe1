// The sail view's per-frame cost of the sea tiles and the wake at 1280 x 800 and 10 px/m:
// a reused tile buffer, a rebuilt one, drawing a full wake (1600 particles at 40 knots) and the
// wake's physics update.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "app/view/camera.h"
#include "app/scene/scene_art.h"
#include "app/scene/scene_extras.h"
#include "app/scene/tile_renderer.h"
#include "util/clock.h"

namespace {

// Times sea tile rendering, and the drawing and updating of a wake filled to its limit. Each
// benchmark starts Qt through App() and does its setup ahead of the timed loop. The wake
// benchmarks build a new FullWake per run, and the update one steps its manual clock by hand.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_app_scene";
  static char* argv[] = {name, nullptr};
  // Qt reads this variable while the application object is built, so it has to be set first.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  return app;
}

// At 10 px/m and c = (10, 10) the corners are (-54, 50) and (74, -30): 128 x 80 m, with world y
// growing upwards.
TCamera View(QPointF c, double ppm) {
  TCamera cam;
  const QPointF half(640 / ppm, -400 / ppm);
  cam.SetViewport(c - half, c + half, QPointF(0, 0), QPointF(1280, 800));
  return cam;
}

// One frame of sea tiles, with the buffer kept (reused) or reset first (rebuilt).
void SeaTiles(benchmark::State& state, bool rebuild) {
  App();
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&canvas);
  TzelTileRenderer tiles;
  tiles.fTileBMP = scene_art::Picture("seaPhoto");
  tiles.fTileSize = 100;
  // Renders once before timing, so the reused case does not count the first build.
  tiles.RenderToCanvas(p, View(QPointF(10, 10), 10));
  for (auto _ : state) {
    if (rebuild) tiles.ResetBuffer();
    tiles.RenderToCanvas(p, View(QPointF(10, 10), 10));
  }
}
void BM_SeaTilesReused(benchmark::State& state) { SeaTiles(state, false); }
void BM_SeaTilesRebuilt(benchmark::State& state) { SeaTiles(state, true); }
BENCHMARK(BM_SeaTilesReused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeaTilesRebuilt)->Unit(benchmark::kMillisecond);

struct FullWake {
  FullWake() : world(b2Vec2(0, 0)), scoped(clock), extras(nullptr) {
    extras.AttachScene(&world, nullptr, nullptr);
    boat.released = true;
    boat.TWS = 40;
    // A full wake is the only way out of this loop, so lastBubbleCreated is reset before each
    // update while the clock stands still.
    while (extras.m_wake.Count() < TBoatWake::ParticleLimit(40)) {
      extras.m_wake.lastBubbleCreated = 0;
      extras.UpdateWake(boat);
    }
  }
  TManualClock clock;
  b2World world;
  // Declared after the clock it takes, so that it is destroyed before it; likewise extras goes
  // before world.
  TScopedClock scoped;
  TSceneExtras extras;
  TWakeBoatState boat;
};

void BM_WakeBubblesDrawn(benchmark::State& state) {
  App();
  FullWake w;
  QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&canvas);
  const TCamera cam = View(QPointF(0, 0), 10);
  for (auto _ : state) w.extras.DrawWakeBubbles(p, cam);
  state.counters["particles"] = w.extras.m_wake.Count();
}
BENCHMARK(BM_WakeBubblesDrawn)->Unit(benchmark::kMillisecond);

void BM_WakeUpdateAndWorldStep(benchmark::State& state) {
  App();
  FullWake w;
  for (auto _ : state) {
    w.clock.AdvanceSeconds(1 / 30.0);
    w.extras.UpdateWake(w.boat);
    w.world.Step(1 / 30.0f, 8, 3);
  }
  state.counters["particles"] = w.extras.m_wake.Count();
}
BENCHMARK(BM_WakeUpdateAndWorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace
