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
#include <memory>
#include <vector>

#include "chart/cht_polygon_cache.h"
#include "chart/ui/fmx_log_carta.h"
#include "routing/weather_routing_calculator.h"
#include "routing/wr_point.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

class QFrame;
class QGeoPositionInfo;
class QGeoPositionInfoSource;
class TChartPanels;
class TEnsemblePanel;
struct TEnsembleResult;
class TFrameWeatherRouting;
class TThreadCalcWeatherRouting;
class TWindGridDownload;
class TfmxStateBox;

class TFormCartaTolvar : public QWidget {
 public:
  explicit TFormCartaTolvar(QWidget* parent = nullptr);
  // Saves the state and the desktop (DoSaveState).
  ~TFormCartaTolvar() override;

  // ---- what the main window uses
  TfmxLogCarta* fCarta1;
  // The chart's data: coastlines, document, winds (the physics terrain reads its coastlines).
  chart::TChartModel& ChartModel() { return fCarta1->Model(); }
  // Called once the high-resolution coastline is loaded (after the console line).
  std::function<void()> fOnHighResChartLoaded;
  // Where the coastline files are read from (the data folder by default).
  QString fChartFolder;
  // The chart desktop file; set at first show to the data folder + "tarv.nav".
  QString fDTFilename;
  // The simulation's pause state (the main window's), for downloads and routings.
  std::function<bool()> IsSimulationRunning;
  std::function<void(bool bPause)> SetSimulationPaused;

  // First show: button colours reset, the view at 45.5 W, 23.5 S, 20 degrees wide, the desktop
  // file opened and the coastline load started; bars and console hidden.
  void FormShow();
  // Finds or makes the named track (colour, boat, text and wind arrow shown), adds the point,
  // marks the desktop changed and repaints; the insertion's result.
  bool AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                           double aLat, double aLon, const QString& aPointText, QRgb aDefaultColor);
  // The routing panel's start (the panel is made when needed).
  void SetWRStartPos(double aLat, double aLon);
  // Centres the chart there and selects the forecast of now.
  void CenterAtNow(double aLat, double aLon);
  void showHideMonitorBar(bool bShow);
  // Writes the state box (failures ignored) and, when it changed, the desktop file (through a
  // temporary file); a desktop that cannot be written says so on the console and stays marked
  // changed.
  void DoSaveState();
  // Going to the background saves (QGuiApplication::applicationStateChanged).
  void AppEventHandler(Qt::ApplicationState aState);

  // ---- routing
  bool IsCalculatingWR() const;
  bool calcWeatherRouting(int32_t aLastIsochrone, bool bLandCollision,
                          TWRPointDensityType aDensity, TWRPointF aDest, TWRPointF aStart);
  void CancelThreadWeatherRouting();
  TFrameWeatherRouting* RoutingPanel();  // made on first use
  // "Weather Routing" and "Routing": the panel with the cube's short header or "no winds".
  void ShowRoutingPanel();
  // An ensemble's best tracks on the chart and its spread in a panel over it.
  void ShowEnsemble(const TEnsembleResult& aResult);

  // ---- console
  QPlainTextEdit* Memo1;
  // Appends a line; the console keeps its last 20 lines.
  void ConsoleLine(const QString& line);
  // A wind download's console line as the player should read it: the header's source line
  // becomes the regatta server's wind model.
  static QString WindSourceConsoleText(const QString& line);

  // ---- winds
  // The download (null when the program is built without the regatta client) and the last
  // cube installed (null until one arrives).
  std::unique_ptr<TWindGridDownload> fWindDownload;
  std::unique_ptr<TWindCube> fWindCube;
  // "get Winds " and "Update Winds": the forecast grid around the chart's centre, at most one
  // request every 5 seconds.
  void GetWindsAtChartCenter();
  // Installs a cube on the chart: grid, forecast buttons, routing clock, "now".
  void InstallWindCube(std::unique_ptr<TWindCube> aCube);
  // "Open GRIB...": one or several GRIB2 files, one forecast time each.
  bool OpenGribFiles(const QStringList& aFiles);
  // "Export GPX...": the chart's routes and tracks ("WR_best" among them) and marks.
  bool ExportGpx(const QString& aFileName);

  // ---- forecast time
  // A forecast button by tag (0 "0", 1 "12", 2 "24", 6 "+", 7 "-").
  void ForecastButtonClick(int aTag);
  // Selects the time (hours after the forecast time) on the chart, track bar and labels.
  void SelectForecastHours(double aHours);
  double SelectedForecastHours() const { return fSelectedHours; }
  // "now": the forecast of the current time, or "No wind forecast" without a cube.
  void SelectNow();
  // "Play"/"Stop" and one animation step (an hour; back to now after 141).
  void PlayClick();
  void AnimationStep();
  // The one-second tick: routing clock, chart tick, auto-shown console bar.
  void OneSecondTick();

  // ---- points and tools
  // "+Add GPS pos": the location sensor on (a console line when the system has none).
  void AddGPSPos();
  // A new location (longitude east-positive, as sensors give it): the "GPS" track.
  void LocationChanged(double aLat, double aLonEast);
  // "+Type Point": the point editor; its position goes to the "POINTS" track.
  void TypePoint();
  void TypedPointEntered(double aLat, double aLon);
  // A tools-bar button by tag (1..9).
  void ToolButtonClick(int aTag);
  // The chart tool a tools-bar tag selects (fcZoom for an unknown tag).
  static TTipoFerramentaCarta ToolForTag(int aTag);
  // The chart's pointed position: the quick routing's two clicks.
  void LocationPointed(double aLat, double aLon);
  // "Clear All" (asks first: AskYesNo, a message box unless replaced).
  void ClearAll();
  std::function<bool(const QString& aQuestion)> AskYesNo;
  // What the user must know and can do nothing about now (a kept unreadable document, a failed
  // save): a message box that does not stop the window, unless replaced; the console hears it too.
  std::function<void(const QString& aText)> ShowWarning;
  // Saves the window state and, when changed, the chart document; "" or what failed.
  QString SaveAll();
  // The finishing bar follows the chart's route/track dialog state.
  void UpdateFinishingBar();

  bool fDTchanged = false;  // the desktop changed since it was saved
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
  QPushButton* btnCloseMenu;
  QWidget* FinishBar;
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
  QGeoPositionInfoSource* LocationSensor = nullptr;  // null where the system has none
  std::unique_ptr<TChartPanels> fPanels;

  // The pressed forecast button's text colour.
  static constexpr QRgb kPressedButtonColor = 0xFF800000;
  // Hours the track bar reaches; the animation goes back to now after kAnimationLastHour.
  static constexpr int kMaxWindHours = 144;
  static constexpr int kAnimationLastHour = 141;

  // The window's state box: its custom part holds the chart's properties (section "Chart").
  TfmxStateBox* StateBox = nullptr;

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  TEnsemblePanel* fEnsemblePanel = nullptr;  // made on the first ensemble
  void BuildBars();
  void BuildMenu();
  void PlaceOverlays();
  void BuildTestBar();
  void ConnectChart();
  void ConnectRoutingPanel(TFrameWeatherRouting* aPanel);
  void StartLocationSensor();
  void MenuClick(QPushButton* aButton);
  void ShowMenu(bool bShow);
  void SetDTChanged() { fDTchanged = true; }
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
  std::shared_ptr<IPolarDatabase> fPolarSource, fChartPolars;
  double fSelectedHours = 0;
  TFrameWeatherRouting* fRoutingPanel = nullptr;
};
