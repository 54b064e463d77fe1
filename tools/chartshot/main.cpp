// chartshot: the chart control on a view, into a PNG or in a window.
//   chartshot OUT.png LON_WEST LAT WIDTH_DEG [--size WxH] [--dpr N] [--fwf CUBE]
//             [--cells] [--mode arrow|line|barb|none] [--data FOLDER] [--tracks N]
//   --tracks N: N tracks of 1000 points wandering across the view (the load of a fleet).
//   chartshot --window LON_WEST LAT WIDTH_DEG [...]: shows the chart and writes one line per
//             repaint to stderr ("frame <ms since start> redraw <ms>|present") to measure panning.

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "chart/ui/fmx_log_carta.h"
#include "tools/tool_args.h"
#include "wind/wind_cube.h"

namespace {
int Usage() {
  std::cerr << "usage: chartshot (OUT.png|--window) LON_WEST LAT WIDTH_DEG [--size WxH] [--dpr N]\n"
               "       [--fwf CUBE] [--cells] [--mode arrow|line|barb|none] [--data FOLDER]\n"
               "       [--tracks N]\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  QApplication app(argc, argv);
  const std::string out = argv[1];
  const bool window = out == "--window";
  const double lon = tool_args::NumberIn(argv[2], "LON_WEST", -360, 360);
  const double lat = tool_args::NumberIn(argv[3], "LAT", -90, 90);
  const double width = tool_args::NumberIn(argv[4], "WIDTH_DEG", 1e-3, 360);
  int w = 1280, h = 800;
  double dpr = 1;
  std::string fwf, mode = "barb";
  bool cells = false;
  int tracks = 0;
  QString data = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/TARV/";
  for (int i = 5; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384) {
        std::cerr << "--size out of range 16x16..16384x16384: " << argv[i] << "\n";
        return 2;
      }
    }
    else if (a == "--dpr" && more) dpr = tool_args::NumberIn(argv[++i], "--dpr", 0.25, 8);
    else if (a == "--fwf" && more) fwf = argv[++i];
    else if (a == "--mode" && more) mode = argv[++i];
    else if (a == "--data" && more) data = argv[++i];
    else if (a == "--tracks" && more) tracks = int(tool_args::NumberIn(argv[++i], "--tracks", 0, 10000));
    else if (a == "--cells") cells = true;
    else return Usage();
  }
  TfmxLogCarta carta;
  carta.resize(w, h);
  if (!window) carta.SetScreenScale(float(dpr));
  carta.Model().OnDebugMessage = [](const std::string& s) { std::cerr << s << "\n"; };
  carta.Model().StartCoastlineLoad(data.toStdString());
  carta.WaitForChartLoad();
  carta.InitEscala({lat, lon}, width);
  carta.SetShowGrid(true);
  // Tracks across the view from its east edge, a point every 0.001 of the view's width.
  for (int t = 0; t < tracks; ++t)
    for (int i = 0; i < 1000; ++i) {
      const double la = lat - 0.375 * width + 0.0075 * width * t + 0.125 * width * std::sin(i * 0.01 + t);
      const double lo = lon + 0.5 * width - 0.001 * width * i + 0.05 * width * std::cos(i * 0.02 * (1 + t % 3));
      carta.Model().AddPointToTrack("Boat " + std::to_string(t), false, 1.0 + i / 1440.0, la, lo,
                                    "", 0xFF000000u | uint32_t(0x10101 * (t * 2 + 50)));
    }
  for (auto& o : carta.Model().Document().Tracks)
    if (auto* tr = dynamic_cast<chart::TChtTrack*>(o.get()))
      tr->fShowText = tr->fShowBoat = tr->fShowWindArrow = false;
  if (!fwf.empty()) {
    try {
      carta.Model().SetWindCube(TWindCube::WindCubeFromFWF(fwf));
    } catch (const std::exception& e) {
      std::cerr << fwf << ": " << e.what() << "\n";
      return 1;
    }
    carta.Model().buildWindgridFromCube();
    chart::TWindDisplay d = carta.Model().WindDisplay();
    d.fWindArrowMode = mode == "arrow" ? chart::wamArrow
                       : mode == "line" ? chart::wamLine
                       : mode == "none" ? chart::wamNothing
                                        : chart::wanBarb;
    d.fWindsPaintRectangle = cells;
    d.fWindProporcionalSize = false;
    carta.Model().SetWindDisplay(d);
  }
  if (window) {
    QElapsedTimer t;
    t.start();
    int last = 0;
    carta.OnRedrawChart = [&] { last = carta.FullRedrawCount(); };
    QObject::connect(&app, &QApplication::aboutToQuit, [] {});
    carta.setWindowTitle("chartshot");
    carta.show();
    // Frame times: each paint reports whether it redrew the bitmap and how long that took.
    struct TLog : QObject {
      TfmxLogCarta* c;
      QElapsedTimer* t;
      int presents = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) QMetaObject::invokeMethod(this, [this] { Report(); }, Qt::QueuedConnection);
        return false;
      }
      int redraws = 0;
      void Report() {
        if (c->PresentCount() == presents) return;
        presents = c->PresentCount();
        const bool redrew = c->FullRedrawCount() != redraws;
        redraws = c->FullRedrawCount();
        std::fprintf(stderr, "frame %lld %s %.2f\n", (long long)t->elapsed(),
                     redrew ? "redraw" : "present", redrew ? c->LastRedrawMs() : 0.0);
      }
    } log;
    log.c = &carta;
    log.t = &t;
    carta.installEventFilter(&log);
    return app.exec();
  }
  QImage img(int(w * dpr), int(h * dpr), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  QPainter p(&img);
  carta.Redraw(true, true, &p);
  p.end();
  std::cerr << "redraw " << carta.LastRedrawMs() << " ms\n";
  return img.save(QString::fromStdString(out)) ? 0 : 1;
}
