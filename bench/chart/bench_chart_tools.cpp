// The track tool's readout on one mouse move: the track being drawn, with the mouse position
// appended, is sailed minute by minute through the wind cube to give its "trk tm=" arrival.
// Arg: how many hours the track already covers (the converter's work grows with it).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "chart/ui/fmx_log_carta.h"
#include "polars/log_polar_calc.h"
#include "wind/wind_cube.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_chart_tools";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Six knots at every angle.
class TFlatPolars : public TLogPolarCalc {
 public:
  double CalcBoatSpeed(int32_t, double, bool& bZigZag, int32_t& aSail) const override {
    bZigZag = false;
    aSail = 1;
    return 6;
  }
};

// 15 knots from the north over 40 x 40 degrees, ten forecasts 12 hours apart.
std::unique_ptr<TWindCube> Cube() {
  auto cube = std::make_unique<TWindCube>(41, 41, 10);
  cube->fLatMin = -20;
  cube->fLonMin = -20;
  cube->fGridRes = 1;
  cube->fForecastInterval = 0.5;
  cube->fTimestamp = 46000;
  for (int c = 0; c < 41; ++c)
    for (int r = 0; r < 41; ++r)
      for (int k = 0; k < 10; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = 15;
        n->TWD = 180;
      }
  cube->fSpaceInterpolationMethod = imBilinear;
  return cube;
}

void BM_TrackReadoutOnMove(benchmark::State& state) {
  App();
  TFlatPolars polars;
  TfmxLogCarta c;
  c.resize(1000, 800);
  c.InitEscala({0, 0}, 30);
  c.Model().WindDisplay().fPolars = &polars;
  c.Model().SetWindCube(Cube());
  c.Model().SetToolClock(46000, 0);
  c.SetFerramenta(fcTrack);
  // Legs due east of 6 nm per hour covered, drawn as four clicks.
  const double hours = double(state.range(0));
  const double degEast = hours * 6 / 60;
  for (int i = 0; i <= 4; ++i) {
    const QPointF p = c.LatLonToScreen({0, -degEast * i / 4});
    QMouseEvent press(QEvent::MouseButtonPress, p, c.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      {});
    QMouseEvent release(QEvent::MouseButtonRelease, p, c.mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(&c, &press);
    QApplication::sendEvent(&c, &release);
  }
  const QPointF to = c.LatLonToScreen({-1, -degEast - 1});
  for (auto _ : state) {
    QMouseEvent move(QEvent::MouseMove, to, c.mapToGlobal(to), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&c, &move);
  }
  state.SetLabel(c.MeasureToolHint().Text().last().toStdString());
}
BENCHMARK(BM_TrackReadoutOnMove)->Arg(6)->Arg(24)->Arg(96)->Unit(benchmark::kMillisecond);

}  // namespace
