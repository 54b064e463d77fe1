#pragma once
// The routing panel, shown over the chart: start and destination (picked on the chart, from the
// location sensor or from the point editor), the calculation length, the isochrone point density,
// the land collision switch, the wind cube's header and "Go"/"Cancel". It checks the inputs,
// starts the routing thread (calcWeatherRouting, which the chart tool window calls through it),
// shows the run's progress and puts the results on the chart.
//
// The hosting window connects what the panel cannot know through the std::function hooks below:
// the wind cube and polar source in use, the console, the wind download a routing without a cube
// asks for, the simulation's pause, the chart's marks and tools. An unset hook does nothing.
//
// Positions are degrees, longitude positive WEST (x = longitude, y = latitude).

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "polars/polar_database.h"
#include "routing/weather_routing_calculator.h"
#include "routing/wr_point.h"
#include "util/date_time.h"
#include "util/errors.h"
#include "wind/wind_cube.h"

class QGeoPositionInfoSource;
class TfmxLogCarta;
class TfmxStateBox;
class TSwitch;
class TThreadCalcWeatherRouting;

// A refused routing start ("invalid start pos", "invalid dest pos").
class EWeatherRoutingInput : public Exception {
 public:
  using Exception::Exception;
};

class TFrameWeatherRouting : public QFrame {
 public:
  // The panel's texts.
  static constexpr const char* kInitialPosText = "0°00.0 N 0°00.0 E";
  static constexpr const char* kNoWindsText = "no winds";
  // A cube older than this many days is refused.
  static constexpr double kMaxForecastAgeDays = 10.0;

  // Reads the state box (section "WR"; failures ignored) unless aReadState is false (tests).
  explicit TFrameWeatherRouting(QWidget* parent = nullptr, bool aReadState = true);
  // Writes the state box (failures ignored); cancels a run that still goes and waits for it.
  ~TFrameWeatherRouting() override;

  // ---- what the hosting window connects
  void SetChart(TfmxLogCarta* aChart);
  // The window's wind cube (null: none); the thread takes a clone at the start.
  std::function<const TWindCube*()> GetWindCube;
  // The polar source in use (shared with the main thread).
  std::function<std::shared_ptr<IPolarDatabase>()> GetPolars;
  std::function<void(const QString& aLine)> OnConsoleLine;
  // A routing without a cube asks for winds for the area (start, destination).
  std::function<void(double aStartLat, double aStartLon, double aDestLat, double aDestLon)>
      OnRequestWindDownload;
  // The boat simulation: running state, and pause (true) / resume (false).
  std::function<bool()> IsSimulationRunning;
  std::function<void(bool bPause)> SetSimulationPaused;
  // The chart's forced mark of a kind at a position (5 start, 0 destination, 4 and 8 the land
  // box corners).
  std::function<void(double aLat, double aLon, int aMarkType)> ForceMarkAt;
  // Switches the chart's tool to point location (the pick buttons).
  std::function<void()> SelectPointLocationTool;
  // The point editor's point; false when there is no point editor.
  std::function<bool(double& aLat, double& aLon)> GetPointEditorPos;
  // The window's time label during a run ("  37% iso=24").
  std::function<void(const QString& aText)> OnTimeLabel;
  // At each progress notice, after the results are on the chart: the window resets the VMC
  // sensitivity display (the panel sets the chart's wind time to the hour itself).
  std::function<void(float aIsochroneHour)> OnProgressHour;
  // Shows the window's monitor bar (at a start and at the end of a run).
  std::function<void()> ShowMonitorBar;
  // The application's display of a refused start (default: a message box).
  std::function<void(const QString& aMessage)> OnShowError;
  // After the panel has handled the end of a run (the thread is deleted right after).
  std::function<void(TThreadCalcWeatherRouting* aThread)> OnRoutingTerminated;
  // The absolute start time of a run (default: now, UTC, but not before the cube's forecast).
  std::function<TDateTime(const TWindCube& aCube)> GetStartTime;
  // fOnEditPosition.
  std::function<void()> OnEditPosition;

  // ---- positions (x = longitude, west-positive; y = latitude)
  TWRPointF StartPos() const { return fStartPos; }
  TWRPointF DestPos() const { return fDestPos; }
  // A pick button was pressed: the chart's next pointed position is the start or destination.
  bool PickingPoint() const { return fWichPoint != 0; }
  // A start the user chose (picked, typed, sensed): the boat's reports leave it alone.
  void SetStartPos(double aLat, double aLon);
  // The boat's reported position becomes the start unless the user chose one this session.
  void SetBoatStartPos(double aLat, double aLon);
  void SetDestPos(double aLat, double aLon);
  // Both labels and both chart marks from fStartPos and fDestPos.
  void RefreshPositions();
  // The cube's short header in labWindcubeHeader.
  void SetWindcubeHeader(const QString& aText);

  // ---- running
  // The preconditions and the start of a run; false when it did not start (the console says
  // why, a download is requested when there is no cube).
  bool calcWeatherRouting(int32_t aLastIsochrone, bool bLandCollision,
                          TWRPointDensityType aDensity, TWRPointF aDest, TWRPointF aStart);
  bool IsCalculatingWR() const { return fThreadWR != nullptr; }
  // Requests the running thread's cancellation (nothing without one).
  void CancelThreadWeatherRouting();
  TThreadCalcWeatherRouting* ThreadWR() const { return fThreadWR; }

  // The chart's location-pointed notification while picking.
  void ChartLocationPointed(double aLat, double aLon);
  // A new location from the sensor (longitude east-positive, as sensors give it).
  void LocationSensorLocationChanged(double aLat, double aLonEast);

  // The last isochrone and density the combos give ("abc" -> 72, no selection -> medium).
  int32_t LastIsochroneFromCombo() const;
  TWRPointDensityType DensityFromCombo() const;
  // How far off the coast the route keeps, nautical miles ("abc" or a negative -> the default).
  double CoastSafetyFromCombo() const;
  static constexpr double kDefaultCoastSafetyNm = 0.5;

  // The run's progress (0 to 100), shown while a run goes. The host may put it in its monitor
  // bar; otherwise it shows on the panel's parent (the chart) where the hidden panel was.
  QProgressBar* ProgressBar() const { return pbWRProgress; }

 private:
  TWRPointF fStartPos, fDestPos;  // x = longitude (west-positive), y = latitude
  int32_t fWichPoint = 0;         // 0 none, 1 start, 2 destination being picked
  bool fReading = false;          // the state box is being read

  // ---- controls (object names as the fields: tests find them by name)
  QLabel* labTitle;
  QLabel* labWRStartPoint;
  QLabel* labWRDestPoint;
  QPushButton* btnPointWRStart;
  QPushButton* btnPointWRDest;
  QPushButton* btnGetGPS;
  QPushButton* btnLastPoint;
  QComboBox* comboLastIsochrone;
  QComboBox* comboPointDensity;
  TSwitch* cbLandCollisionDetection;
  QComboBox* comboCoastSafety;
  QLabel* labWindcubeHeader;
  QPushButton* btnClose;
  QPushButton* btnGo_Cancel_WRCalc;
  QProgressBar* pbWRProgress;
  TfmxStateBox* WRStateBox = nullptr;
  QGeoPositionInfoSource* LocationSensorWR = nullptr;  // null where the system has none

  // Go while a run goes cancels it; otherwise checks the positions (throws
  // EWeatherRoutingInput), reads the combos and starts a run through calcWeatherRouting.
  void btnGo_Cancel_WRCalcClick();
  // The Go button shows "Go".
  void ResetWR();
  void BuildControls();
  void PickPoint(int32_t aWhich);
  void btnGetGPSClick();
  void btnLastPointClick();
  void ShowProgressBar();
  void ThreadProgress(TThreadCalcWeatherRouting* aThread);
  void ThreadTerminated(TThreadCalcWeatherRouting* aThread);
  void Console(const QString& aLine) {
    if (OnConsoleLine) OnConsoleLine(aLine);
  }
  // Updates one label and forces its chart mark.
  void ShowStart(const QString& aSeparator);
  void ShowDest(const QString& aSeparator);
  void ReadState();
  void SaveState();

  TfmxLogCarta* fChart = nullptr;
  TThreadCalcWeatherRouting* fThreadWR = nullptr;
  bool fPausedSimulation = false;  // this run paused the simulation
  bool fStartChosenByUser = false;  // a start picked, typed or sensed since the panel was made
  QPointer<QProgressBar> fMovedBar;  // the bar, once moved to the parent (deleted with the panel)
};

// A position label: latitude "NS", the separator, longitude "WE" (west-positive input).
QString WRPositionText(double aLat, double aLonWest, const QString& aSeparator);
