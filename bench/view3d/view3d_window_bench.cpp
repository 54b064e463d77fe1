// view3d_window_bench [SECONDS] [--shots DIR]: opens the 3D window with the boat on a beam
// reach, runs it for SECONDS (5 by default) and prints the frame rate (frames animated and
// frames rendered per second) and the time the window's frame tick takes on the user-interface
// thread. With --shots, also writes pictures: the boat from the side, from above, with the
// camera turned, and with dolphins and a buoy in view.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickWidget>
#include <QTimer>
#include <cmath>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  double seconds = 5;
  QString shots;
  for (int i = 1; i < argc; ++i) {
    const QString a = argv[i];
    if (a == "--shots" && i + 1 < argc) shots = argv[++i];
    else seconds = a.toDouble();
  }
  TFormSailboatDemo w;
  w.resize(1000, 700);
  w.Show("3D view");
  QElapsedTimer clock;
  clock.start();
  double tickMs = 0, tickMax = 0;
  int ticks = 0;
  // The main window feeds the 3D window every painted frame: here a 60 Hz feed.
  QTimer feed;
  QObject::connect(&feed, &QTimer::timeout, [&] {
    QElapsedTimer t;
    t.start();
    FeedBeamReach(w, clock.elapsed() / 1000.0);
    const double ms = t.nsecsElapsed() / 1e6;
    tickMs += ms;
    tickMax = std::max(tickMax, ms);
    ++ticks;
  });
  feed.start(16);
  // Settle, then count.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 1500) app.processEvents(QEventLoop::AllEvents, 20);
  const int f0 = w.FrameCount(), r0 = w.RenderedFrames();
  QElapsedTimer run;
  run.start();
  while (run.elapsed() < seconds * 1000) app.processEvents(QEventLoop::AllEvents, 20);
  const double s = run.elapsed() / 1000.0;
  std::printf("frames animated per second: %.1f\nframes rendered per second: %.1f\n",
              (w.FrameCount() - f0) / s, (w.RenderedFrames() - r0) / s);
  std::printf("feed call: %.3f ms mean, %.3f ms max over %d calls\n", tickMs / std::max(1, ticks),
              tickMax, ticks);
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    auto shot = [&](const char* name, double az, double el, double fov) {
      w.SetCamera(az, el, fov);
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 600) app.processEvents(QEventLoop::AllEvents, 20);
      w.Viewport()->grabFramebuffer().save(shots + "/" + name + ".png");
    };
    shot("side", 90, 12, 40);
    shot("above", 90, 62, 35);
    shot("turned", 215, 20, 45);
    shot("dolphins", 330, 16, 55);
  }
  return 0;
}
