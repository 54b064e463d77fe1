// The chart control at 1920 x 1080: a full redraw with the high-resolution coast in view, a
// global 1-degree wind grid as barbs and 100 tracks of 1000 points; a repaint of the overlays
// over the kept bitmap; and a pan step (move the view, scroll the bitmap and draw what it
// uncovers, present).
// BENCH_CHART_SAVE=FILE.png saves the scene's first full redraw and FILE.png.pan.png the bitmap
// after seven pan steps (.vpan.png up, .dpan.png on a diagonal; .pan.full.png a full redraw of
// the first pan's view), to compare two builds' pixels.
// Needs the coastline files in the data folder (documents folder + "/TARV/"); without them the
// coast is left out and the label says so.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "chart/ui/fmx_log_carta.h"
#include "wind/wind_cube.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_chart_control";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's devices must not outlive it at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A global cube 1 degree apart, two forecasts, winds that turn with latitude and longitude.
std::unique_ptr<TWindCube> GlobalCube() {
  auto cube = std::make_unique<TWindCube>(360, 181, 2);
  cube->fLatMin = -90;
  cube->fLonMin = -180;
  cube->fGridRes = 1;
  cube->fTimestamp = 46000;
  for (int c = 0; c < 360; ++c)
    for (int r = 0; r < 181; ++r)
      for (int k = 0; k < 2; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = float(8 + 30 * std::fabs(std::sin(r * 0.07 + c * 0.05 + k)));
        n->TWD = (c * 7 + r * 3 + k * 20) % 360;
      }
  return cube;
}

struct TBenchChart {
  std::unique_ptr<TfmxLogCarta> carta;
  bool hasCoast = false;
  TBenchChart() {
    App();
    carta = std::make_unique<TfmxLogCarta>();
    carta->resize(1920, 1080);
    carta->SetScreenScale(1);
    const std::string folder =
        (QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/TARV/")
            .toStdString();
    auto hi = std::make_shared<TCoastline>();
    if (LoadCoastlineFile(folder + "gshhs_h.b", *hi).fParseOk) {
      carta->Model().SetCoastline(crHigh, hi);
      hasCoast = true;
    }
    // Off Rio de Janeiro and Santos, 4 degrees wide: the high resolution's drawing copy.
    carta->InitEscala({-23.5, 44.5}, 4);
    carta->Model().SetWindCube(GlobalCube());
    carta->Model().buildWindgridFromCube();
    // 100 tracks of 1000 points wandering across the view.
    for (int t = 0; t < 100; ++t)
      for (int i = 0; i < 1000; ++i) {
        const double lat = -25.0 + 0.03 * t + 0.5 * std::sin(i * 0.01 + t);
        const double lon = 46.5 - 0.004 * i + 0.2 * std::cos(i * 0.02 * (1 + t % 3));
        carta->Model().AddPointToTrack("Boat " + std::to_string(t), false, 1.0 + i / 1440.0, lat,
                                       lon, "", 0xFF000000u | uint32_t(0x10101 * (t * 2 + 50)));
      }
    // Plain tracks: the boat tracks of the chart window also write a text at every point.
    for (auto& o : carta->Model().Document().Tracks)
      if (auto* t = dynamic_cast<chart::TChtTrack*>(o.get()))
        t->fShowText = t->fShowBoat = t->fShowWindArrow = false;
    carta->Redraw(true, true, nullptr);
    if (const char* save = std::getenv("BENCH_CHART_SAVE")) {
      // And the bitmap after seven pan steps (FILE.pan.png), then back where it was.
      carta->Bitmap().save(save);
      QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
      for (const double dx : {10.0, -10.0})
        for (int i = 0; i < 7; ++i) {
          carta->GestureStep(QPointF(960, 540), 1, QPointF(960 + dx, 540), 1);
          QPainter p(&screen);
          carta->Redraw(false, true, &p);
          if (dx > 0 && i == 6) {
            // And what a full redraw draws there (FILE.pan.full.png): how far the pan is off it.
            carta->Bitmap().save(QString(save) + ".pan.png");
            carta->Redraw(true, true, nullptr);
            carta->Bitmap().save(QString(save) + ".pan.full.png");
          }
        }
      // Seven steps up and back (the standard parallel moves: places are made anew), and seven
      // on a diagonal: FILE.vpan.png and FILE.dpan.png.
      for (const QPointF d : {QPointF(0, 10), QPointF(0, -10), QPointF(-6, -4)})
        for (int i = 0; i < 7; ++i) {
          carta->GestureStep(QPointF(960, 540), 1, QPointF(960, 540) + d, 1);
          QPainter p(&screen);
          carta->Redraw(false, true, &p);
          if (i == 6 && d.y() > 0) carta->Bitmap().save(QString(save) + ".vpan.png");
          if (i == 6 && d.x() < 0) carta->Bitmap().save(QString(save) + ".dpan.png");
        }
      carta->Redraw(true, true, nullptr);
    }
  }
};

TBenchChart& Chart() {
  static TBenchChart c;
  return c;
}

// Argument: 1 antialiased, 0 aliased.
void BM_FullRedraw(benchmark::State& state) {
  TBenchChart& b = Chart();
  b.carta->SetAntialias(state.range(0) != 0);
  for (auto _ : state) b.carta->Redraw(true, true, nullptr);
  std::string label = b.hasCoast ? "high-res coast, barbs, 100 tracks" : "NO COAST FILES";
  state.SetLabel(label + (state.range(0) ? ", antialiased" : ", aliased"));
  b.carta->SetAntialias(true);
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The layers one at a time: argument 0 coast only, 1 wind barbs only, 2 tracks only.
void BM_FullRedrawLayer(benchmark::State& state) {
  App();
  TBenchChart& b = Chart();
  TfmxLogCarta& c = *b.carta;
  chart::TChtObjectList tracks;
  std::vector<std::unique_ptr<chart::TWindForecastGrid>> grids;
  std::shared_ptr<const TCoastline> coast = c.Model().Coastlines().fCHTVectorChart_Hi;
  if (state.range(0) != 2) std::swap(tracks, c.Model().Document().Tracks);
  if (state.range(0) != 1) std::swap(grids, c.Model().Winds().fWindGrids);
  if (state.range(0) != 0) c.Model().SetCoastline(crHigh, nullptr);
  for (auto _ : state) c.Redraw(true, true, nullptr);
  if (state.range(0) != 2) std::swap(tracks, c.Model().Document().Tracks);
  if (state.range(0) != 1) std::swap(grids, c.Model().Winds().fWindGrids);
  if (state.range(0) != 0) c.Model().SetCoastline(crHigh, coast);
  static const char* kNames[] = {"coast", "wind barbs", "100 tracks"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_FullRedrawLayer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_OverlayRepaint(benchmark::State& state) {
  TBenchChart& b = Chart();
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  b.carta->SetRubberBand(true, QPointF(100, 100), QPointF(900, 600));
  b.carta->SetMeasureHint("12.5 nm 245°", QPointF(900, 600), true);
  int full = b.carta->FullRedrawCount();
  for (auto _ : state) {
    QPainter p(&screen);
    b.carta->Redraw(false, false, &p);
  }
  if (b.carta->FullRedrawCount() != full) state.SkipWithError("the overlay repaint redrew");
  b.carta->SetRubberBand(false);
  b.carta->SetMeasureHint("", QPointF(), false);
}
BENCHMARK(BM_OverlayRepaint)->Unit(benchmark::kMillisecond);

void BM_PanStep(benchmark::State& state) {
  TBenchChart& b = Chart();
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  for (auto _ : state) {
    // Ten pixels a step, back and forth, as a drag does.
    const double dx = (i++ / 20) % 2 ? -10 : 10;
    b.carta->GestureStep(QPointF(960, 540), 1, QPointF(960 + dx, 540), 1);
    QPainter p(&screen);
    // As the paint after a pan asks: the points move, the bitmap need not be erased.
    b.carta->Redraw(false, true, &p);
  }
  state.SetLabel(std::to_string(b.carta->ScrollCount()) + " scrolled");
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same up and down: each step moves the standard parallel, so the pixels per degree of
// latitude change with it.
void BM_PanStepUpDown(benchmark::State& state) {
  TBenchChart& b = Chart();
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const int scrolls = b.carta->ScrollCount();
  int i = 0;
  for (auto _ : state) {
    const double dy = (i++ / 20) % 2 ? -10 : 10;
    b.carta->GestureStep(QPointF(960, 540), 1, QPointF(960, 540 + dy), 1);
    QPainter p(&screen);
    b.carta->Redraw(false, true, &p);
  }
  state.SetLabel(std::to_string(b.carta->ScrollCount() - scrolls) + " scrolled");
}
BENCHMARK(BM_PanStepUpDown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
