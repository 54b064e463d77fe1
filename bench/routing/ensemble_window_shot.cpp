// The chart tool window with an ensemble: the synthetic trade-wind forecast and two copies of it
// 24 and 48 hours later, routed from 18 N 30 W to 24 N 39 W; the three best tracks and the
// spread drawn, the window grabbed to PNG.
//
//   ensemble_window_shot OUT.png      (run under Xvfb with a window manager, or offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "polars/boat_polars_database.h"
#include "routing/ensemble_routing.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "synthetic_ocean.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ensemble_window_shot OUT.png\n");
    return 1;
  }
  QApplication app(argc, argv);
  QTemporaryDir data;
  qputenv("TARV_DATA_DIR", data.path().toLocal8Bit());
  auto polars = std::make_shared<TBoatPolarsDatabase>();
  polars->SetXMLText(CruiserPolarsXml());
  // The same forecast, its weather 0, 24 and 48 hours later: cube k reads the field at t - 24 k.
  std::vector<std::unique_ptr<TWindCube>> cubes;
  for (int k = 0; k < 3; ++k) {
    auto cube = OceanCube();
    for (int f = cube->NumForecasts() - 1; f >= 0; --f)
      for (int c = 0; c < 81; ++c)
        for (int r = 0; r < 61; ++r)
          *cube->getCubeNode(c, r, f) = *cube->getCubeNode(c, r, std::max(0, f - 4 * k));
    cubes.push_back(std::move(cube));
  }
  const TEnsembleResult result = RouteEnsemble(
      {cubes[0].get(), cubes[1].get(), cubes[2].get()}, {"run 00z", "run +24h", "run +48h"},
      [&](TRoutingJob& job, const TWindCube&) {
        job.fPolars = polars;
        job.fStartTime = kOceanForecastTime;
        job.fLatIni = 18.0;
        job.fLonIni = 30.0;
        job.fLatDest = 24.0;
        job.fLonDest = 39.0;
        job.fIsoInterval = 1.0f;
        job.fLastIsochrone = 200;
        job.fbLandCollision = false;
      });
  TFormCartaTolvar w;
  w.resize(1100, 750);
  w.show();
  w.ChartView().InitEscala({21.0, 34.5}, 14);
  w.ShowEnsemble(result);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!w.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  for (const TEnsembleMember& m : result.Members)
    std::printf("%s %.2f h\n", m.Name.c_str(), m.EtaHours);
  return 0;
}
