#pragma once
// A main window on the offscreen platform with a manual clock, a temporary data folder, a chart
// tool window reading coastline fixtures from it, and a regatta window the test controls.

#include <QFile>
#include <QPainter>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/form_sailboat_app.h"
#include "app/main_window_regatta_host.h"
#include "qt_test_app.h"
#include "app/chart_window/form_carta_tolvar.h"
#include "util/clock.h"
#include "util/errors.h"

class TFakeRegattaWindow final : public IRegattaWindow {
 public:
  bool logged = false;
  bool hasWind = false;
  float tws = 0, twd = 0;
  QString boatname;
  int crashSounds = 0, setBoatLatLonCalls = 0;
  // The stored start position the regatta window hands back (0, 0: none), and where to.
  double storedLat = 0, storedLon = 0;
  std::function<void(double, double)> moveBoat;
  void goToInitialLogin() override {}
  QString getBoatname() const override { return boatname; }
  bool getCurrentWind(float& aTWS, float& aTWD) override {
    if (!hasWind) return false;
    aTWS = tws;
    aTWD = twd;
    return true;
  }
  bool getIsLogged() const override { return logged; }
  void setBoatLatLon() override {
    ++setBoatLatLonCalls;
    if (storedLat != 0 && storedLon != 0 && moveBoat) moveBoat(storedLat, storedLon);
  }
  void gotoTARVmessages() override {}
  void gotoRegattas() override {}
  void goToAboutBox() override {}
  void playCrashSound() override { ++crashSounds; }
  // The real window throws when its state file cannot be written.
  bool failSaveState = false;
  void SaveState() override {
    if (failSaveState) throw EInOutError("Unable to write to the regatta window's state");
  }
  void playHornSound() override {}
  void playCoinSound() override {}
  bool fIsInRace() const override { return inRace; }
  QString fRegattaName() const override { return raceName; }
  TDateTime fRegattaStart() const override { return raceStart; }
  int fRegattaClassif() const override { return classif; }
  bool inRace = false;
  QString raceName;
  TDateTime raceStart = 0;
  int classif = 0;
};

// A GSHHS release-2 file (big-endian) of closed square islands, each given by its south-east
// corner (longitude positive west, latitude) and its side, in degrees: the island spans
// [lon, lon + side] west and [lat, lat + side] north.
inline void WriteIslands(const QString& path, const std::vector<std::array<double, 3>>& squares) {
  QByteArray out;
  auto put = [&](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift : {24, 16, 8, 0}) out.append(char(u >> shift));
  };
  auto m = [](double d) { return static_cast<int32_t>(std::lround(d * 1e6)); };
  int32_t id = 0;
  for (const auto& [lonW, lat, side] : squares) {
    const double xE = -lonW;  // east-positive in the file
    const double xs[] = {xE, xE - side, xE - side, xE, xE};
    const double ys[] = {lat, lat, lat + side, lat + side, lat};
    for (int32_t w : {id++, 5, 1 | (12 << 8), 0, 0, 0, 0, 5000, 5000, -1, -1}) put(w);
    for (int i = 0; i < 5; ++i) {
      put(m(xs[i]));
      put(m(ys[i]));
    }
  }
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(out);
}

class TMainWindowFixture {
 public:
  TTempDataFolder data;
  TManualClock clock{45000.5};
  TScopedClock scopedClock{clock};
  TFakeRegattaWindow regatta;
  std::unique_ptr<TFormCartaTolvar> carta;
  std::unique_ptr<TFormSailboatApp> form;
  // What the regatta window asks of the main window goes through this host.
  std::unique_ptr<TMainWindowRegattaHost> host;

  // islands: written as gshhs_h.b in the data folder before the window starts (none: no file,
  // the high resolution never loads).
  explicit TMainWindowFixture(const std::vector<std::array<double, 3>>& islands = {}) {
    if (!islands.empty()) WriteIslands(data.Path() + "gshhs_h.b", islands);
    carta = std::make_unique<TFormCartaTolvar>();
    carta->fChartFolder = data.Path();
    form = std::make_unique<TFormSailboatApp>(&regatta, carta.get());
    host = std::make_unique<TMainWindowRegattaHost>(*form);
    regatta.moveBoat = [this](double lat, double lon) { host->setBoatLatLon(lat, lon); };
    form->resize(1280, 800);
    form->FormActivate();
  }
  ~TMainWindowFixture() {
    host.reset();
    form.reset();
    carta.reset();
  }
  TSailboatTest& scene() { return *form->Scene(); }
  // One painted frame after dt seconds of clock time.
  void Frame(double dt) {
    clock.AdvanceSeconds(dt);
    form->CadencerProgress(dt, 0);
    QImage img(form->PaintBox()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    form->paintboxSailboatPaint(p);
  }
  void WaitForChart() { carta->ChartView().WaitForChartLoad(); }
};
