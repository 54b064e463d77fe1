#pragma once
// The chart tool window: hosts the chart control with its bars. It downloads wind forecasts
// from the wind server (or opens GRIB files) and installs them on the chart, steps and animates
// the forecast time, adds GPS positions and typed points to tracks, keeps the chart desktop file
// "tarv.nav", shows a small console, ticks the module-wide routing clock and hosts the routing
// panel. The main window calls it through the public members below.
//
// Positions are degrees, longitude positive WEST.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "app/chart_window/chart_window_interface.h"
#include "chart/cht_polygon_cache.h"
#include "chart/ui/fmx_log_carta.h"
#include "routing/weather_routing_calculator.h"
#include "routing/wr_point.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

class QFrame;
class QProgressBar;
class QSettings;
class QGeoPositionInfo;
class QGeoPositionInfoSource;
class TChartPanels;
class TEnsemblePanel;
struct TEnsembleResult;
class TFrameWeatherRouting;
class TThreadCalcWeatherRouting;
class TWindGridDownload;
class TfmxStateBox;

class TFormCartaTolvar : public QWidget, public IChartWindow {
 public:
  explicit TFormCartaTolvar(QWidget* parent = nullptr);
  // Saves the state and the desktop (DoSaveState).
  ~TFormCartaTolvar() override;

  // ---- what the main window uses (IChartWindow)
  QWidget* Window() override { return this; }
  chart::TChartModel& ChartModel() override { return fCarta1->Model(); }
  void FormShow() override;
  bool AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                           TLatLon aPos, const QString& aPointText, QRgb aDefaultColor) override;
  void SetWRStartPos(TLatLon aPos) override;
  void CenterAtNow(TLatLon aPos) override;
  void FollowBoat(TLatLon aBoatPos) override;
  QString SaveAll() override;
  void SetRaceSource(std::function<TRaceState()> aSource) override;
  void RaceGateCrossed(int aGateID) override;
  TRaceGatesLayer& RaceLayer() { return *fRaceLayer; }
  // After the console line.
  void SetOnHighResChartLoaded(std::function<void()> aHandler) override {
    fOnHighResChartLoaded = std::move(aHandler);
  }
  void SetOnHighResChartFailed(std::function<void(const QString& aWhy)> aHandler) override {
    fOnHighResChartFailed = std::move(aHandler);
  }

  // The chart control (tests click on it) and what the window shows of its state.
  TfmxLogCarta& ChartView() { return *fCarta1; }
  QString ConsoleText() const;
  // The last cube installed (null until one arrives).
  const TWindCube* WindCube() const { return fWindCube.get(); }
  // The download (null when the program is built without the regatta client).
  TWindGridDownload* WindDownload() const { return fWindDownload.get(); }
  // The document changed since it was saved.
  bool DocumentChanged() const { return fDTchanged; }

  // The pressed forecast button's text colour.
  static constexpr QRgb kPressedButtonColor = 0xFF800000;
  // The save delay (tests shorten it).
  void SetSaveDelayMs(int aMs);
  // Where the coastline files are read from (the data folder by default).
  QString fChartFolder;
  // The chart desktop file; set at first show to the data folder + "tarv.nav".
  QString fDTFilename;
  // The simulation's pause state (the main window's), for downloads and routings.
  std::function<bool()> IsSimulationRunning;
  std::function<void(bool bPause)> SetSimulationPaused;

  // ---- routing
  TFrameWeatherRouting* RoutingPanel();  // made on first use
  // An ensemble's best tracks on the chart and its spread in a panel over it.
  void ShowEnsemble(const TEnsembleResult& aResult);

  // ---- winds
  // Installs a cube on the chart: grid, forecast buttons, routing clock, "now".
  void InstallWindCube(std::unique_ptr<TWindCube> aCube);
  // "Open GRIB...": one or several GRIB2 files, one forecast time each.
  bool OpenGribFiles(const QStringList& aFiles);
  // "Export GPX...": the chart's routes and tracks ("WR_best" among them) and marks.
  bool ExportGpx(const QString& aFileName);

  // ---- chart layers (form_carta_tolvar_charts.cpp)
  // Reads a ".cht" or ".b" layer on a worker thread (a busy bar shows meanwhile) and shows it
  // when read, replacing the chart or merged into it; false (a console line) when it is no chart
  // file, merged and already open, or another is still loading.
  bool OpenChartFileInBackground(const QString& aFileName, bool bMerge);
  bool ChartLoading() const { return fChartLoading; }
  // The file dialog and the reader (tests replace them).
  std::function<QString(bool bMerge)> ChooseChartFile;
  std::function<chart::TChartFileLayer(const std::string& aPath, chart::TChtChart* aChart)>
      ReadChartLayer;

  // ---- forecast time
  double SelectedForecastHours() const { return fSelectedHours; }

  // ---- points and tools
  // A new location (longitude east-positive, as sensors give it): the "GPS" track.
  void LocationChanged(double aLat, double aLonEast);
  // "Clear All" asks first: a message box unless replaced.
  std::function<bool(const QString& aQuestion)> AskYesNo;
  // What the user must know and can do nothing about now (a kept unreadable document, a failed
  // save): a message box that does not stop the window, unless replaced; the console hears it too.
  std::function<void(const QString& aText)> ShowWarning;

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  // ---- the window's own steps: its buttons, timers, chart and sensors call them
  // One step of "Play"'s animation (an hour; back to now after 141).
  void AnimationStep();
  // The one-second tick: routing clock, chart tick, auto-shown console bar.
  void OneSecondTick();
  void showHideMonitorBar(bool bShow);
  // Writes the state box (failures ignored) and, when it changed, the desktop file (through a
  // temporary file); a desktop that cannot be written says so on the console and stays marked
  // changed.
  void DoSaveState();
  // Going to the background saves (QGuiApplication::applicationStateChanged).
  void AppEventHandler(Qt::ApplicationState aState);

  // ---- console
  // Appends a line; the console keeps its last 20 lines.
  void ConsoleLine(const QString& line);

  void TypedPointEntered(double aLat, double aLon);
  // A tools-bar button by tag (1..9).
  void ToolButtonClick(int aTag);
  // The GPS button: following the boat again, centred on its last position.
  void CenterOnBoat();
  // Hours the track bar reaches; the animation goes back to now after kAnimationLastHour.
  static constexpr int kMaxWindHours = 144;
  static constexpr int kAnimationLastHour = 141;
  // A change is on disk this long after it was made: a crash loses at most these seconds.
  static constexpr int kSaveDelayMs = 3000;
  // A routing from the quick routing tool's two clicks.
  bool calcWeatherRouting(int32_t aLastIsochrone, bool bLandCollision,
                          TWRPointDensityType aDensity, TWRPointF aDest, TWRPointF aStart);
  // "Weather Routing" and "Routing": the panel with the cube's short header or "no winds".
  void ShowRoutingPanel();
  // A wind download's console line as the player should read it: the header's source line is
  // followed by a plain line naming the regatta server's wind model.
  static QString WindSourceConsoleText(const QString& line);
  // ---- winds
  // "get Winds " and "Update Winds": the forecast grid around the chart's centre, at most one
  // request every 5 seconds.
  void GetWindsAtChartCenter();
  // "Open chart..." (bMerge false) and "Add chart...": the file dialog (ChooseChartFile), then
  // OpenChartFileInBackground.
  void OpenChartDialog(bool bMerge);
  // A forecast button by tag (0 "0", 1 "12", 2 "24", 6 "+", 7 "-").
  void ForecastButtonClick(int aTag);
  // Selects the time (hours after the forecast time) on the chart, track bar and labels.
  void SelectForecastHours(double aHours);
  // "now": the forecast of the current time, or "No wind forecast" without a cube.
  void SelectNow();
  // "Play"/"Stop" and one animation step (an hour; back to now after 141).
  void PlayClick();
  // "+Add GPS pos": the location sensor on (a console line when the system has none).
  void AddGPSPos();
  // "+Type Point": the point editor; its position goes to the "POINTS" track.
  void TypePoint();
  // The chart tool a tools-bar tag selects (fcZoom for an unknown tag).
  static TTipoFerramentaCarta ToolForTag(int aTag);
  // The chart's pointed position: the quick routing's two clicks.
  void LocationPointed(double aLat, double aLon);
  // "Clear All" (asks first: AskYesNo, a message box unless replaced).
  void ClearAll();
  // The finishing bar follows the chart's route/track dialog state.
  void UpdateFinishingBar();

  std::function<void()> fOnHighResChartLoaded;
  std::function<void(const QString& aWhy)> fOnHighResChartFailed;
  TfmxLogCarta* fCarta1;
  std::unique_ptr<TWindGridDownload> fWindDownload;
  std::unique_ptr<TWindCube> fWindCube;
  QPlainTextEdit* Memo1;
  TEnsemblePanel* fEnsemblePanel = nullptr;  // made on the first ensemble
  bool fDTchanged = false;  // the desktop changed since it was saved
  QString fLastSaveWarning;  // shown once until a save succeeds or fails otherwise
  TChtPolygonCache fPolyCache;
  TDateTime fTimeMonitorAutoshowed = 0;  // when the console bar was shown automatically, 0 = not
  TDateTime fTimeLastChartRender = 0;  // when the chart last redrew its layers
  int fQuickRoutingClicks = 0;  // 0 or 1: the quick routing tool's start is marked
  TWRPointF fQuickStart;        // x = longitude, y = latitude
  std::vector<std::string> fLastRoutingLog;

  // ---- controls (object names as the fields)
  QWidget* TopBar;
  QPushButton* btnGetWinds = nullptr;
  QPushButton* btnRouting;
  QPushButton* btnMenu;
  QLabel* labTime;
  QWidget* HoursBar;
  QPushButton* btnF0;
  QPushButton* btnF12;
  QPushButton* btnF24;
  QPushButton* btnFPlus;
  QPushButton* btnFMinus;
  QSlider* tbWindTime;
  QLabel* labWindTime;
  QPushButton* btnPlay;
  QPushButton* btnNow;
  QWidget* ToolsBar;
  std::vector<QPushButton*> fToolButtons;  // by tag 1..9
  QWidget* MonitorBar;
  QPushButton* btnClear;
  QPushButton* btnLog;
  QPushButton* btnZoomIn;
  QPushButton* btnZoomOut;
  QPushButton* btnCenterGPS;
  QFrame* MenuPanel;
  QPushButton* btnAddGPSPos;
  QPushButton* btnTypePoint;
  QPushButton* btnWeatherRouting;
  QPushButton* btnUpdateWinds;
  QPushButton* btnWindOptions;
  QPushButton* btnVisibilityOptions;
  QPushButton* btnManageObjects;
  QPushButton* btnClearAll;
  QPushButton* btnOpenGrib;
  QPushButton* btnExportGpx;
  QPushButton* btnOpenChart;
  QPushButton* btnMergeChart;
  QPushButton* btnCloseMenu;
  QWidget* FinishBar;
  TRaceGatesLayer* fRaceLayer = nullptr;  // the race's gates over the chart
  QLabel* labCursorPos = nullptr;  // the position under the cursor, over the chart's bottom left
  QPushButton* btnBack;
  QPushButton* btnCancelRT;
  QPushButton* btnOkRT;
  QWidget* TestBar;  // hidden diagnostics
  QPushButton* btnClipChart;
  QPushButton* btnLoadDT;
  QPushButton* btnCD;
  QPushButton* btnTestInside;
  QTimer* Timer1;          // one second
  QTimer* TimerAnimation;  // 200 ms, off
  QTimer* TimerSave;       // single shot, kSaveDelayMs after a change
  QGeoPositionInfoSource* LocationSensor = nullptr;  // null where the system has none
  std::unique_ptr<TChartPanels> fPanels;

  // The window's state box: its custom part holds the chart's properties (section "Chart").
  TfmxStateBox* StateBox = nullptr;

  void BuildBars();
  void BuildMenu();
  void PlaceOverlays();
  void BuildTestBar();
  void BuildChartLoading();
  void ChartLayerRead(const std::string& aName, chart::TChartFileLayer aLayer,
                      const std::string& aError, bool bMerge);
  void JoinChartLoader();
  void StartChartRead(const QString& aFileName, bool bMerge);
  void StartNextQueuedChart();
  // At first show: the document's ".cht" layers, queued.
  void ReopenDocumentLayers();
  // The data folder's high-resolution coastline arrived or failed: queued layers may go.
  void HighResChartSettled();
  bool fHighResPending = false;  // the data folder's high resolution is being read
  std::deque<std::pair<QString, bool>> fChartQueue;  // file, merge
  std::thread fChartLoader;
  bool fChartLoading = false;
  QProgressBar* pbChartLoad = nullptr;
  void ConnectChart();
  void ConnectRoutingPanel(TFrameWeatherRouting* aPanel);
  void StartLocationSensor();
  void MenuClick(QPushButton* aButton);
  void ShowMenu(bool bShow);
  void SetDTChanged() {
    fDTchanged = true;
    ScheduleSave();
  }
  // A save a few seconds after the first unsaved change (the later ones join it).
  void ScheduleSave();
  void ColourForecastButtons(QPushButton* aPressed);
  void RefreshTimeLabels();
  void RequestRoutingDownload(double aStartLat, double aStartLon, double aDestLat,
                              double aDestLon);
  void OpenGribDialog();
  void ExportGpxDialog();
  void LoadDTClick();
  void CDClick();
  void ClipChartClick();
  void TestInsideClick();
  // The window's own document (the data folder's): an unreadable one is set aside first.
  bool LoadDesktopFile(const QString& aFileName, bool aOwnDocument = false);
  // Hands the chart's readouts and track timing the program's current polar source.
  void FollowPolarSource();
  void ArmLocationHandler();

  bool fFirstShow = true;
  bool fFollowBoat = true;        // the chart follows the boat's reports
  // The chart's view at the last quit (centre, width in degrees), applied at first show.
  TLatLon fViewCentre{-23.5, 45.5};
  double fViewWidthDeg = 20;
  bool fViewFromIni = false;
  void SaveViewToIni(QSettings& aIni) const;
  void ReadViewFromIni(QSettings& aIni);
  bool fHourChosenByUser = false;  // a forecast hour picked since the last "now"
  std::shared_ptr<IPolarDatabase> fPolarSource, fChartPolars;
  double fSelectedHours = 0;
  TFrameWeatherRouting* fRoutingPanel = nullptr;
};
