// A busy chart document: 100 tracks of 1,000 points each and 1,000 marks. Reading it, and drawing
// it into a 1920 x 1080 image through the QPainter canvas (the chart control's 16 ms frame) and
// through a canvas that draws nothing (the objects' own share of a redraw).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>
#include <sstream>

#include "chart/chart_drawing.h"
#include "chart/cht_document.h"
#include "chart/cht_track.h"
#include "chart/ui/qpainter_canvas.h"

using namespace chart;

namespace {
constexpr int kWidth = 1920, kHeight = 1080;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_chart_draw";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
  return app;
}

// Tracks wander over a 40 x 22 degree view around 0 N 0 W, a point every 10 minutes.
std::string BusyDocumentText() {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> lat0(-10, 10), lon0(-19, 19), step(-0.02, 0.02);
  TChtDocument d;
  for (int t = 0; t < 100; ++t) {
    auto tr = std::make_unique<TChtTrack>(nullptr);
    tr->Name = "T" + std::to_string(t);
    double lat = lat0(gen), lon = lon0(gen);
    for (int i = 0; i < 1000; ++i) {
      lat += step(gen);
      lon += step(gen) + 0.01;
      tr->InsertPoint(lat, lon, 46000 + i / 144.0, "");
    }
    d.Tracks.push_back(std::move(tr));
  }
  for (int m = 0; m < 1000; ++m)
    d.Objetos.push_back(std::make_unique<TChtURLObject>(nullptr, lat0(gen), lon0(gen), 0.05, "",
                                                        "M" + std::to_string(m), "MARK1"));
  std::ostringstream s;
  WriteNavDocument(d, s);
  return s.str();
}

const std::string& DocumentText() {
  static const std::string text = BusyDocumentText();
  return text;
}

class TNullCanvas : public IChtCanvas {
 public:
  int Width() const override { return kWidth; }
  int Height() const override { return kHeight; }
  void SetStroke(uint32_t, float) override {}
  void SetFill(uint32_t) override {}
  void SetFont(float, bool) override {}
  void DrawLine(float, float, float, float, float) override { ++fCalls; }
  void DrawPolygon(const std::vector<TScreenPoint>&, bool, bool, float, float) override { ++fCalls; }
  void DrawEllipse(float, float, float, float, bool, bool, float) override { ++fCalls; }
  void DrawText(float, float, float, float, const std::string&, uint32_t) override { ++fCalls; }
  float TextWidth(const std::string& s) const override { return 6.f * float(s.size()); }
  float TextHeight(const std::string&) const override { return 12; }
  void DrawIcon(int, float, float) override { ++fCalls; }
  int64_t fCalls = 0;
};

void SetView(TChtChart& chart) {
  chart.Escala.SetSize(kWidth, kHeight);
  chart.Escala.InitEscala({0, 0}, 40);
}

void BM_ReadDocument(benchmark::State& state) {
  const std::string& text = DocumentText();
  for (auto _ : state) {
    std::istringstream in(text);
    TChtDocument d = ReadNavDocument(in, nullptr);
    benchmark::DoNotOptimize(d.Tracks.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

void BM_DrawDocumentQPainter(benchmark::State& state) {
  App();
  if (RegisteredIconBitmaps() == 0)
    for (int i = 0; i < 17; ++i) RegisterIconBitmap();
  const std::vector<QImage> icons = MakeMarkIcons();
  TChtChart chart;
  SetView(chart);
  std::istringstream in(DocumentText());
  const TChtDocument d = ReadNavDocument(in, &chart);
  QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&img);
    TQPainterCanvas canvas(painter, kWidth, kHeight, &icons, state.range(0) != 0);
    chart.Canvas = &canvas;
    DrawChart(chart, d, nullptr, true);
    chart.Canvas = nullptr;
  }
  state.SetLabel(state.range(0) ? "antialiased" : "aliased");
}
BENCHMARK(BM_DrawDocumentQPainter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DrawDocumentObjectsOnly(benchmark::State& state) {
  if (RegisteredIconBitmaps() == 0)
    for (int i = 0; i < 17; ++i) RegisterIconBitmap();
  TChtChart chart;
  SetView(chart);
  std::istringstream in(DocumentText());
  const TChtDocument d = ReadNavDocument(in, &chart);
  TNullCanvas canvas;
  chart.Canvas = &canvas;
  for (auto _ : state) DrawChart(chart, d, nullptr, true);
  state.counters["calls"] = double(canvas.fCalls) / double(state.iterations());
}
BENCHMARK(BM_DrawDocumentObjectsOnly)->Unit(benchmark::kMillisecond);
}  // namespace
