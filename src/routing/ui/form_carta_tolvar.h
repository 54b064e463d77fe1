#pragma once
// The chart tool window: hosts the chart control and a small console. Today it carries what the
// main window calls: the coastline load at first show, the high-resolution loaded event, boat
// tracks, the routing start and centring the chart; and the wind download from the regatta
// server ("get Winds " button), which keeps the latest cube.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "chart/ui/fmx_log_carta.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

class TWindGridDownload;
class TfmxStateBox;

class TFormCartaTolvar : public QWidget {
 public:
  explicit TFormCartaTolvar(QWidget* parent = nullptr);
  ~TFormCartaTolvar() override;

  TfmxLogCarta* fCarta1;
  QPlainTextEdit* Memo1;
  // Called once the high-resolution coastline is loaded (after the console line).
  std::function<void()> fOnHighResChartLoaded;
  // Where the coastline files are read from (the data folder by default).
  QString fChartFolder;

  // First show: the view at 45.5 W, 23.5 S, 20 degrees wide, and the coastline load started.
  void FormShow();
  bool AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                           double aLat, double aLon, const QString& aPointText, QRgb aDefaultColor);
  void SetWRStartPos(double aLat, double aLon);
  void CenterAtNow(double aLat, double aLon);
  // The console keeps its last 20 lines.
  void ConsoleLine(const QString& line);
  // A wind download's console line as the player should read it: the header's source line
  // becomes the regatta server's wind model.
  static QString WindSourceConsoleText(const QString& line);

  double fWRStartLat = 0, fWRStartLon = 0;

  // The wind download (null when the program is built without the regatta client) and the
  // last cube it brought (null until one arrives).
  std::unique_ptr<TWindGridDownload> fWindDownload;
  std::unique_ptr<TWindCube> fWindCube;
  QPushButton* btnGetWinds = nullptr;
  // "get Winds ": the forecast grid around the chart's centre. Reads the server settings from the
  // data folder each time, so a server started after the window is found.
  void GetWindsAtChartCenter();

  // The window's state box: its custom part holds the chart's properties (section "Chart").
  TfmxStateBox* StateBox = nullptr;
  // Writes the state box; failures are ignored. Runs when the window is destroyed.
  void DoSaveState();

 protected:
  void showEvent(QShowEvent*) override;

 private:
  bool fFirstShow = true;
};
