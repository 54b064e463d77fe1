#pragma once
// A routing panel hosted as the chart tool window hosts it: a chart with a coastline, the
// synthetic ocean forecast, the shipped polars, a console, and a manual clock just after the
// forecast time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "chart/ui/fmx_log_carta.h"
#include "polars/boat_polars_database.h"
#include "routing/ui/frame_weather_routing.h"
#include "routing/ui/thread_calc_weather_routing.h"
#include "routing_fixture.h"
#include "synthetic_ocean.h"
#include "util/clock.h"

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "routing_ui_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's devices must not outlive it at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A control of the panel by its object name, as a user finds it on the screen.
template <class T>
T* Part(QWidget& aPanel, const char* aName) {
  T* p = aPanel.findChild<T*>(aName);
  EXPECT_NE(p, nullptr) << aName;
  return p;
}

// A mouse click in the middle of the named button or switch.
inline void Click(QWidget& aPanel, const char* aName) {
  if (auto* b = Part<QAbstractButton>(aPanel, aName))
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Types into the named editable combo, replacing its text, as a user would.
inline void TypeInto(QWidget& aPanel, const char* aName, const QString& aText) {
  auto* combo = Part<QComboBox>(aPanel, aName);
  if (!combo) return;
  QLineEdit* edit = combo->lineEdit();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, aText);
}

// Chooses the named list's entry with the keyboard: Home, then Down aIndex times.
inline void ChooseEntry(QWidget& aPanel, const char* aName, int aIndex) {
  auto* combo = Part<QComboBox>(aPanel, aName);
  if (!combo) return;
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < aIndex; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

inline QString TextOf(QWidget& aPanel, const char* aName) {
  if (auto* l = aPanel.findChild<QLabel*>(aName)) return l->text();
  if (auto* b = Part<QAbstractButton>(aPanel, aName)) return b->text();
  return {};
}

inline std::shared_ptr<TBoatPolarsDatabase> ShippedPolars() {
  auto db = std::make_shared<TBoatPolarsDatabase>();
  if (!db->LoadFromXML(std::string(SAIL_DATA_DIR) + "/polars.xml"))
    ADD_FAILURE() << "data/polars.xml: " << db->LastError();
  return db;
}

// An island of 0.4 degrees square between start and destination of the test route.
inline std::shared_ptr<const TCoastline> TestIslandCoast() {
  return std::make_shared<TCoastline>(std::vector<TGSHHSPolygon>{
      LandPolygon({{15.3, 26.8}, {15.3, 27.2}, {15.7, 27.2}, {15.7, 26.8}})});
}

// Puts the coastline on the chart: the real one when SAIL_REAL_DATA_DIR names its folder, else
// the test island in all three resolutions.
inline void LoadTestCoast(TfmxLogCarta& aChart) {
  if (const char* real = std::getenv("SAIL_REAL_DATA_DIR"); real && *real) {
    aChart.Model().StartCoastlineLoad(real);
    aChart.WaitForChartLoad();
    if (aChart.Model().HiChartLoaded()) return;
  }
  const auto coast = TestIslandCoast();
  for (TCoastResolution r : {crHigh, crIntermediate, crLow}) aChart.Model().SetCoastline(r, coast);
}

// The data folder (state.ini) in a temporary folder for the test's lifetime.
struct TTestDataDir {
  QTemporaryDir dir;
  TTestDataDir() { qputenv("TARV_DATA_DIR", dir.path().toLocal8Bit()); }
};

struct THostedPanel {
  QApplication& app = TestApp();
  TTestDataDir dataDir;
  TManualClock clock{kOceanForecastTime + 0.1};
  TScopedClock scoped{clock};
  TfmxLogCarta chart;
  std::unique_ptr<TWindCube> cube = OceanCube();
  std::shared_ptr<TBoatPolarsDatabase> polars = ShippedPolars();
  TFrameWeatherRouting panel{nullptr, false};
  QStringList console, errors;
  struct TMark {
    double lat, lon;
    int kind;
  };
  std::vector<TMark> marks;
  int downloads = 0, terminations = 0;
  bool simRunning = false;
  std::vector<bool> pauses;
  // What the job held when its run ended (the thread is deleted right after).
  TWRBestTrack endTrack;
  TWRIsochroneSet endIsochrones;
  std::vector<std::string> endLog;

  THostedPanel() {
    chart.resize(600, 400);
    chart.InitEscala({15.5, 27}, 8);
    LoadTestCoast(chart);
    panel.SetChart(&chart);
    panel.GetWindCube = [this] { return cube.get(); };
    panel.GetPolars = [this] { return polars; };
    panel.OnConsoleLine = [this](const QString& s) { console << s; };
    panel.OnShowError = [this](const QString& s) { errors << s; };
    panel.OnRequestWindDownload = [this](double, double, double, double) { ++downloads; };
    panel.IsSimulationRunning = [this] { return simRunning; };
    panel.SetSimulationPaused = [this](bool p) { pauses.push_back(p); };
    panel.ForceMarkAt = [this](double lat, double lon, int kind) {
      marks.push_back({lat, lon, kind});
    };
    panel.OnRoutingTerminated = [this](TThreadCalcWeatherRouting* t) {
      ++terminations;
      endTrack = t->Job().BestTrack();
      endIsochrones = t->Job().Isochrones();
      endLog = t->Log();
    };
  }

  // The test route: 16 N 25 W to 15 N 29 W, downwind in the trades, past the island.
  void SetRoute() {
    panel.SetStartPos(16.0, 25.0);
    panel.SetDestPos(15.0, 29.0);
  }

  // Processes events until the run ended; false when it did not within the time.
  bool WaitForEnd(int aMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (panel.IsCalculatingWR() && t.elapsed() < aMs)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The thread deletes itself on the next turn of the loop.
    QApplication::processEvents();
    return !panel.IsCalculatingWR();
  }
};

// A job from the test route's start (16 N 25 W) to a destination on the fixture's cube, polars
// and clock, as the panel gives its thread (without land checks).
inline void SetPassage(TRoutingJob& job, THostedPanel& h, double aLatDest, double aLonDest) {
  job.fLatIni = 16.0;
  job.fLonIni = 25.0;
  job.fLatDest = aLatDest;
  job.fLonDest = aLonDest;
  job.fbLandCollision = false;
  job.SetWindCube(*h.cube);
  job.fPolars = h.polars;
  job.fStartTime = h.clock.NowUTC();
}
