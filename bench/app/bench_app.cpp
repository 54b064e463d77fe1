// One painted frame of the sail view at 1280 x 800 (the physics step included), on the offscreen
// platform: milliseconds per frame and frames per second on one core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/form_sailboat_app.h"
#include "util/clock.h"
#include "util/units.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_app";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// frameSeconds: the clock time between frames (1/60 s: two frames per physics step).
void RunFrames(benchmark::State& state, bool sailing) {
  App();
  QTemporaryDir dir;
  qputenv("TARV_DATA_DIR", dir.path().toLocal8Bit());
  TManualClock clock;
  TScopedClock scoped(clock);
  TFormSailboatApp form(nullptr, nullptr);
  form.resize(1280, 800);
  form.FormActivate();
  form.Scene()->SetTrueWindFrom(15, 270);
  if (sailing) form.Scene()->ReleaseBoat();
  QImage img(form.PaintBox()->size(), QImage::Format_ARGB32_Premultiplied);
  const double dt = 1.0 / 60;
  for (auto _ : state) {
    clock.AdvanceSeconds(dt);
    form.CadencerProgress(dt, 0);
    QPainter p(&img);
    form.paintboxSailboatPaint(p);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["knots"] = form.Scene()->m_Sailboat->State().speed * kKnotsPerMetrePerSecond;
}

// The whole main window repainted (the view and every overlay over it), as the window system
// gets it once per frame: what the overlays' style sheets cost on top of the view.
void BM_WindowRepaintMoored(benchmark::State& state) {
  App();
  QTemporaryDir dir;
  qputenv("TARV_DATA_DIR", dir.path().toLocal8Bit());
  TManualClock clock;
  TScopedClock scoped(clock);
  TFormSailboatApp form(nullptr, nullptr);
  form.resize(1280, 800);
  form.show();
  form.Scene()->SetTrueWindFrom(15, 270);
  const double dt = 1.0 / 30;
  for (auto _ : state) {
    clock.AdvanceSeconds(dt);
    form.CadencerProgress(dt, 0);
    benchmark::DoNotOptimize(form.grab());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The frame as the clock asks for it on a shown window (the view, put on screen outside the
// solid panels, and whatever overlays that region reaches), sailing: compare with the whole
// window's repaint above.
void BM_ClockFrameSailing(benchmark::State& state) {
  App();
  QTemporaryDir dir;
  qputenv("TARV_DATA_DIR", dir.path().toLocal8Bit());
  TManualClock clock;
  TScopedClock scoped(clock);
  TFormSailboatApp form(nullptr, nullptr);
  form.resize(1280, 800);
  form.show();
  form.Scene()->SetTrueWindFrom(15, 270);
  form.Scene()->ReleaseBoat();
  const double dt = 1.0 / 30;
  for (auto _ : state) {
    clock.AdvanceSeconds(dt);
    form.CadencerProgress(dt, 0);
    QCoreApplication::processEvents();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaintedFrameMoored(benchmark::State& state) { RunFrames(state, false); }
void BM_PaintedFrameSailing(benchmark::State& state) { RunFrames(state, true); }

}  // namespace

BENCHMARK(BM_PaintedFrameMoored)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PaintedFrameSailing)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WindowRepaintMoored)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ClockFrameSailing)->Unit(benchmark::kMillisecond)->MinTime(3);
