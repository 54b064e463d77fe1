// bench_view3d_window [SECONDS] [--size WxH] [--shots DIR]: a stand-in for the main window (a widget
// repainted from a 1 ms timer that feeds the 3D window from its paint, as the main window
// does) runs SECONDS (5 by default) alone, then with the 3D window open and the boat on a
// beam reach. Prints the stand-in's frame times in both runs, the 3D window's frame rate
// (frames animated and frames rendered per second) and the time of the feed calls. With --shots, also writes pictures: the boat from the side, from above, with the
// camera turned, and with dolphins and a buoy in view.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QQuickView>
#include <algorithm>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <functional>
#include <vector>

#include "view3d/ui/form_sailboat_demo.h"

namespace {

// A beam reach: wind from the west, the boat heading north, heeled, sails out to starboard.
void FeedBeamReach(TFormSailboatDemo& w, double t) {
  w.Begin3DChange();
  const double cap = 0;
  std::vector<QPointF> main, jib;
  // A cambered sail line in the boat's frame (x starboard, y forward), simulated metres x 0.06.
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0, chord = 5.0 * 0.06;
    const double camber = 0.1 * chord * std::sin(M_PI * s);
    const double angle = 35 * M_PI / 180;  // sheeted out 35 degrees
    const double x = s * chord, y = camber;
    main.emplace_back(x * std::sin(angle) + y * std::cos(angle), -(x * std::cos(angle) - y * std::sin(angle)));
  }
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0, chord = 4.0 * 0.06;
    const double camber = 0.12 * chord * std::sin(M_PI * s);
    const double angle = 25 * M_PI / 180;
    const double x = s * chord, y = camber;
    jib.emplace_back(x * std::sin(angle) + y * std::cos(angle), -(x * std::cos(angle) - y * std::sin(angle)));
  }
  w.SetSailShape(0, main);
  w.SetSailShape(1, jib);
  w.SetBowSail(0);
  w.SetBoatState(cap, 14 + 2 * std::sin(t), 3.0 * 4.5, -35, 3, 270, 14);
  w.set3dMarks(1, 7, 9);
  w.set3DcharacterState(4, -6, 8, 30);   // the man on a buoy
  w.set3DcharacterState(2, 5, 12, 10);    // white birds
  w.set3DcharacterState(8, 30, 40, 0);    // the rock with its lighthouse
  w.set3DcharacterState(9, -3, -6, 0);    // a barrel
  w.End3DChange();
}

// The main window's frame clock: a 1 ms timer invalidates, each paint is one frame.
class TMainStandIn : public QWidget {
 public:
  explicit TMainStandIn(std::function<void()> onPaint) : fOnPaint(std::move(onPaint)) {
    connect(&fClock, &QTimer::timeout, this, [this] { update(); });
    fClock.start(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(20, 60, 90));
    fOnPaint();
  }

 private:
  std::function<void()> fOnPaint;
  QTimer fClock;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  double seconds = 5;
  QString shots;
  QSize size(1000, 720);
  for (int i = 1; i < argc; ++i) {
    const QString a = argv[i];
    if (a == "--shots" && i + 1 < argc) shots = argv[++i];
    else if (a == "--size" && i + 1 < argc) {
      const QStringList wh = QString(argv[++i]).split('x');
      if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
    } else seconds = a.toDouble();
  }
  TFormSailboatDemo w;
  w.resize(size);
  QElapsedTimer clock;
  clock.start();
  double feedMs = 0, feedMax = 0;
  int feeds = 0;
  std::vector<double> frames;  // the stand-in's frame intervals, ms
  QElapsedTimer lastPaint;
  TMainStandIn main([&] {
    if (lastPaint.isValid()) frames.push_back(lastPaint.nsecsElapsed() / 1e6);
    lastPaint.start();
    if (!w.IsVisible()) return;
    QElapsedTimer t;
    t.start();
    FeedBeamReach(w, clock.elapsed() / 1000.0);
    const double ms = t.nsecsElapsed() / 1e6;
    feedMs += ms;
    feedMax = std::max(feedMax, ms);
    ++feeds;
  });
  main.resize(400, 300);
  main.show();
  // The event loop runs as the program's would: waiting for events, not polling for them (a
  // polling loop takes the processor from the software renderer it measures).
  auto runFor = [&](double secs) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(secs * 1000), &loop, &QEventLoop::quit);
    loop.exec();
  };
  auto report = [&](const char* what) {
    std::vector<double> f = frames;
    std::sort(f.begin(), f.end());
    double sum = 0;
    for (double x : f) sum += x;
    if (f.empty()) return;
    std::printf("main window stand-in, %s: %zu frames, mean %.2f ms, median %.2f ms, 95%% %.2f ms, max %.2f ms\n",
                what, f.size(), sum / f.size(), f[f.size() / 2], f[f.size() * 95 / 100], f.back());
  };
  runFor(1);
  frames.clear();
  runFor(seconds);
  report("3D window closed");
  w.Show("3D view");
  runFor(1.5);
  frames.clear();
  const int f0 = w.FrameCount(), r0 = w.RenderedFrames();
  // Processor time of all the threads (the software rasteriser's workers too): the work a
  // frame costs, which a busy machine changes less than the frame rate.
  auto cpuSeconds = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpu0 = cpuSeconds();
  QElapsedTimer run;
  run.start();
  runFor(seconds);
  const double s = run.elapsed() / 1000.0;
  const double cpu = cpuSeconds() - cpu0;
  report("3D window open");
  const int animated = w.FrameCount() - f0, swapped = w.RenderedFrames() - r0;
  std::printf("3D window %dx%d: frames animated per second %.1f, frames rendered per second %.1f, "
              "frames swapped per animated frame %.2f\n",
              w.width(), w.height(), animated / s, swapped / s,
              animated > 0 ? static_cast<double>(swapped) / animated : 0.0);
  std::printf("3D window open: %.1f ms of processor time per animated frame (all threads)\n",
              animated > 0 ? cpu * 1000 / animated : 0.0);
  std::printf("3D frame tick: %.2f ms mean, %.2f ms max\n", w.fTickMsTotal / std::max(1, w.FrameCount()), w.fTickMsMax);
  std::printf("feed calls: %.3f ms mean, %.3f ms max over %d calls\n", feedMs / std::max(1, feeds),
              feedMax, feeds);
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    // The whole window as the screen shows it (the scene is a window of its own inside it).
    auto shot = [&](const char* name, std::function<void()> set) {
      set();
      runFor(0.7);
      const QRect g = w.frameGeometry();
      w.screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).save(shots + "/" + name + ".png");
    };
    auto camera = [&](double az, double el, double fov) { return [&w, az, el, fov] { w.SetCamera(az, el, fov); }; };
    shot("panel_open", [] {});  // the defaults, with the controls panel open
    shot("default", [&] { w.Panel()->hide(); });
    shot("sea_level", camera(90, 0, 35));
    shot("straight_above", camera(90, 60, 30));
    shot("high_up", camera(90, 88, 35));
    shot("lines", [&] {
      w.SetCamera(90, 18, 35);
      w.SetSwitch("swLines", true);
    });
    w.SetSwitch("swLines", false);
    shot("turned", camera(215, 20, 45));
  }
  return 0;
}
