// Frame times of the main window while a long routing (about 2,000 nm, 16 N 25 W to 12 N 60 W on
// the synthetic ocean forecast) runs in the routing thread, against the same window without one.
// The main window runs on its own frame clock, sailing; the chart with the routing panel is a
// second window, redrawn at every progress notice as the chart tool window does. Run it under
// Xvfb (xvfb-run -a bench_routing_ui_frames [seconds] [log file] [picture folder]): it prints the
// interval statistics of each phase and logs every painted frame's interval (ms) to the log file;
// with a picture folder it also saves the panel, the chart during the run and after it.
//
// It also measures how long a cancel takes to stop the worker, from Go (Cancel) to the worker's
// end, over a few cancels at random points of a run.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "app/form_sailboat_app.h"
#include "chart/ui/fmx_log_carta.h"
#include "polars/boat_polars_database.h"
#include "routing/ui/frame_weather_routing.h"
#include "routing/ui/thread_calc_weather_routing.h"
#include "synthetic_ocean.h"
#include "util/clock.h"

namespace {

// Paint times of a widget, in milliseconds of one monotonic timer.
class TPaintLog : public QObject {
 public:
  explicit TPaintLog(const QElapsedTimer& aTimer) : fTimer(aTimer) {}
  std::vector<double> fTimes;
  bool fOn = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (fOn && e->type() == QEvent::Paint) fTimes.push_back(fTimer.nsecsElapsed() / 1e6);
    return false;
  }

 private:
  const QElapsedTimer& fTimer;
};

struct TStats {
  int frames = 0;
  double mean = 0, median = 0, p95 = 0, p99 = 0, max = 0, fps = 0;
};

std::vector<double> Intervals(const std::vector<double>& t) {
  std::vector<double> d;
  for (size_t i = 1; i < t.size(); ++i) d.push_back(t[i] - t[i - 1]);
  return d;
}

TStats Summarise(const std::vector<double>& times) {
  TStats s;
  std::vector<double> d = Intervals(times);
  if (d.empty()) return s;
  s.frames = static_cast<int>(d.size());
  double sum = 0;
  for (double x : d) sum += x;
  s.mean = sum / d.size();
  std::sort(d.begin(), d.end());
  auto at = [&](double q) { return d[std::min(d.size() - 1, static_cast<size_t>(q * d.size()))]; };
  s.median = at(0.5);
  s.p95 = at(0.95);
  s.p99 = at(0.99);
  s.max = d.back();
  s.fps = 1000.0 / s.mean;
  return s;
}

void Print(const char* what, const TStats& s) {
  std::printf("%-22s frames %5d  fps %5.1f  interval ms: mean %5.1f  median %5.1f  p95 %5.1f  "
              "p99 %5.1f  max %6.1f\n",
              what, s.frames, s.fps, s.mean, s.median, s.p95, s.p99, s.max);
}

void Spin(double aMs) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < aMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::shared_ptr<const TCoastline> IslandCoast() {
  TGSHHSPolygon p;
  p.Name = "P1";
  p.Level = 1;
  p.Color = p.BGColor = 0xFFCD853F;
  for (auto [la, lo] : {std::pair{15.3, 40.0}, {15.3, 41.0}, {16.0, 41.0}, {16.0, 40.0},
                        {15.3, 40.0}})
    p.InsertPoint(la, lo);
  return std::make_shared<TCoastline>(std::vector<TGSHHSPolygon>{p});
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
  const char* logName = argc > 2 ? argv[2] : nullptr;
  const QString shots = argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/" : QString();
  QApplication app(argc, argv);
  QTemporaryDir data;
  qputenv("TARV_DATA_DIR", data.path().toLocal8Bit());

  TFormSailboatApp form(nullptr, nullptr);
  form.resize(1280, 800);
  form.show();
  Spin(1500);
  form.Scene()->SetTrueWindFrom(15, 270);
  form.Scene()->ReleaseBoat();

  // The chart with the routing panel, as a second window.
  TfmxLogCarta chart;
  chart.resize(900, 600);
  chart.InitEscala({14, 42}, 40);
  if (const char* real = std::getenv("SAIL_REAL_DATA_DIR"); real && *real) {
    chart.Model().StartCoastlineLoad(real);
    chart.WaitForChartLoad();
  }
  if (!chart.Model().HiChartLoaded())
    for (TCoastResolution r : {crHigh, crIntermediate, crLow})
      chart.Model().SetCoastline(r, IslandCoast());
  chart.show();
  std::unique_ptr<TWindCube> cube = OceanCube();
  cube->fTimestamp = NowUTC() - 0.1;  // a fresh forecast
  auto polars = std::make_shared<TBoatPolarsDatabase>();
  if (!polars->LoadFromXML(std::string(SAIL_DATA_DIR) + "/polars.xml")) {
    std::fprintf(stderr, "data/polars.xml: %s\n", polars->LastError().c_str());
    return 1;
  }
  TFrameWeatherRouting panel(&chart, false);
  panel.SetChart(&chart);
  panel.GetWindCube = [&] { return cube.get(); };
  panel.GetPolars = [&] { return polars; };
  std::vector<std::string> console;
  panel.OnConsoleLine = [&](const QString& s) { console.push_back(s.toStdString()); };
  panel.SetStartPos(16.0, 25.0);
  panel.SetDestPos(12.0, 60.0);
  panel.findChild<QComboBox*>("comboLastIsochrone")->setCurrentText("300");
  QPushButton* go = panel.findChild<QPushButton*>("btnGo_Cancel_WRCalc");

  panel.SetWindcubeHeader(QString::fromStdString("synthetic ocean forecast, 1 deg, 6-hourly"));
  panel.move(12, 12);
  panel.adjustSize();
  panel.show();
  if (!shots.isEmpty()) {
    Spin(300);
    panel.grab().save(shots + "panel.png");
    chart.grab().save(shots + "chart_with_panel.png");
  }

  QElapsedTimer clock;
  clock.start();
  TPaintLog paints(clock);
  form.PaintBox()->installEventFilter(&paints);

  // Without routing.
  paints.fOn = true;
  Spin(seconds * 1000);
  paints.fOn = false;
  const std::vector<double> idle = paints.fTimes;
  paints.fTimes.clear();

  // With routing: from Go to the end of the run.
  std::vector<double> noticeMs;
  double noticeStart = 0;
  panel.OnTimeLabel = [&](const QString&) { noticeStart = clock.nsecsElapsed() / 1e6; };
  panel.OnProgressHour = [&](float aHour) {
    noticeMs.push_back(clock.nsecsElapsed() / 1e6 - noticeStart);
    if (!shots.isEmpty() && aHour == 120) chart.grab().save(shots + "chart_progress.png");
  };
  paints.fOn = true;
  const double goMs = clock.nsecsElapsed() / 1e6;
  go->click();
  if (!panel.IsCalculatingWR()) {
    for (const auto& l : console) std::fprintf(stderr, "%s\n", l.c_str());
    return 1;
  }
  while (panel.IsCalculatingWR()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const double routingMs = clock.nsecsElapsed() / 1e6 - goMs;
  paints.fOn = false;
  const std::vector<double> routing = paints.fTimes;
  paints.fTimes.clear();
  if (!shots.isEmpty()) {
    Spin(300);
    chart.grab().save(shots + "chart_done.png");
  }

  double lgc = 0;
  for (const auto& l : console)
    if (l.rfind("LGC dist=", 0) == 0) lgc = std::atof(l.c_str() + 9);
  std::string bestTime, polys;
  for (const auto& l : console) {
    if (l.rfind("best time=", 0) == 0) bestTime = l;
    if (l.rfind("polys:", 0) == 0 || l.rfind("high-res", 0) == 0) polys += " " + l;
  }

  std::printf("main window 1280x800 sailing; routing %.0f nm great circle, %.1f s, %zu notices "
              "(UI-thread handling ms: max %.1f)\n  %s;%s\n",
              lgc, routingMs / 1000.0, noticeMs.size(),
              noticeMs.empty() ? 0.0 : *std::max_element(noticeMs.begin(), noticeMs.end()),
              bestTime.c_str(), polys.c_str());
  Print("without routing", Summarise(idle));
  Print("with routing", Summarise(routing));

  // Cancel latency: cancel at a random time into a run; the worker's end is timed from Go.
  std::mt19937 random(7);
  std::vector<double> stops;
  for (int i = 0; i < 5; ++i) {
    go->click();
    if (!panel.IsCalculatingWR()) break;
    Spin(200 + random() % 1500);
    TThreadCalcWeatherRouting* t = panel.ThreadWR();
    QElapsedTimer stop;
    stop.start();
    go->click();
    // The user-interface thread goes on handling events while the worker stops.
    while (!t->isFinished()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    stops.push_back(stop.nsecsElapsed() / 1e6);
    while (panel.IsCalculatingWR()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  std::printf("cancel to worker end, ms:");
  for (double s : stops) std::printf(" %.1f", s);
  std::printf("\n");

  if (logName) {
    std::ofstream log(logName);
    log << "phase,interval_ms\n";
    for (double d : Intervals(idle)) log << "idle," << d << "\n";
    for (double d : Intervals(routing)) log << "routing," << d << "\n";
  }
  return 0;
}
