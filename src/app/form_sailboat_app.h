#pragma once
// The main window: the sail view (the boat from above on the sea, stepped and drawn once per
// painted frame), the instruments around it, the controls that trim and steer the boat, the
// frame clock, pause / single step / release / reset, the once-a-second work, the coastline
// import into the physics world and the message board.
//
// It is made of parts and puts them together: the session's state and rules without widgets
// (app/model/sailing_session.h), one widget class per panel (tool bar, wind panel, course
// readout, monitor bar, sail tensions, zoom column, control panel, options, drawer menu, debug
// panel, message board), and the sail view's ordered layer list (app/sail_view_layer.h). The
// window keeps the scene, the clock and the wiring between them.
//
// Time: every "now" comes from the replaceable clock (util/clock.h), so tests drive the window
// with a manual clock.

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/view/camera.h"
#include "app/course_readout.h"
#include "app/control_panel.h"
#include "app/debug_drawer_fm.h"
#include "app/debug_panel.h"
#include "app/drawer_menu.h"
#include "app/frame_times.h"
#include "app/model/sailing_session.h"
#include "app/sail_tension_panel.h"
#include "app/sail_view_layer.h"
#include "app/tool_bar.h"
#include "app/wind_panel.h"
#include "app/zoom_column.h"
#include "app/message_board.h"
#include "app/monitor_bar.h"
#include "app/options_panel.h"
#include "app/sail_paint_box.h"
#include "regatta/ui/regatta_window_interface.h"
#include "app/view3d_feed_interface.h"
#include "app/x_cadencer.h"
#include "app/zel_float_animation.h"
#include "app/view/zel_sprite.h"
#include "chart/cht_polygon_cache.h"
#include "sim/scene/sailboat_scene.h"
#include "sim/settings.h"

class IChartWindow;
namespace chart {
class TChartModel;
}
class TFormDump;
class TfmxStateBox;
class QSensor;
class TSceneExtras;
class TGate;
class TzelTileRenderer;
class TSceneSounds;
class TFirstRunHint;
class TAmbientSound;

// One entry of the scene registry.
struct TTestEntry {
  QString Name;
  std::function<std::unique_ptr<TSailboatTest>(TSettings&)> ClassType;
};
// Sorted by case-insensitive name; "aa_Sailboat" is registered at start.
std::vector<TTestEntry>& TestEntries();

class TFormSailboatApp : public QWidget, public ITesterForm {
 public:
  // regatta: the regatta window (null: an offline stand-in, logged out and without wind).
  // carta: the chart tool window (may be null in tests: no coastline, release never allowed).
  TFormSailboatApp(IRegattaWindow* regatta, IChartWindow* carta, QWidget* parent = nullptr);
  ~TFormSailboatApp() override;

  // --- Start-up and scene life
  // The first activation's work (window state, scene, chart window, login); later calls only
  // reset the view and re-apply the options. Runs from the first show; tests call it directly.
  void FormActivate();
  void ResetTest() override;
  TSailboatTest* Scene() const { return fSailboatSimulation.get(); }

  // --- Clock
  void CadencerProgress(double deltaTime, double newTime);
  // The frame clock's interval for a display of this refresh rate (Hz; 0 or less: 60 Hz).
  static int FrameIntervalMs(double refreshRate);
  // One painted frame on a canvas of the paint box's size (the paint box's paint event and the
  // benchmark call it).
  void paintboxSailboatPaint(QPainter& canvas);
  // The sail view's layers over the sea, lowest first.
  const TSailViewLayers& Layers() const { return fLayers; }
  void TimerUpdatePosicaoTimer();

  // --- Operations other windows call (the regatta window's are below, through its host)
  void DoPauseBox2DSimulation(bool bPause);
  // The log, the coins, the wind source and the timers of this run.
  const TSailingSession& Session() const { return fSession; }
  TSailingSession& Session() { return fSession; }
  // The 3D window's factory (none: the "3D" button says the view is not in this build).
  // Told what the saves at quit could not save (one line each); a message box unless replaced.
  std::function<void(const QString& aFailures)> OnQuitSavesFailed;
  void Set3DWindowFactory(std::function<std::unique_ptr<I3DViewFeed>()> create) {
    fCreate3DWindow = std::move(create);
  }

  // --- Pause, release, coastline
  // Throws Exception("loading chart. wait..") while the high-resolution coastline is loading.
  void DoReleaseBoat();
  void RebuildTerrain();
  b2Body* Terrain() const { return fTerrain; }
  const TChtPolygonCache& PolyCache() const { return fPolyCache; }
  // The 512 x 512 terrain picture of the 3D view (white land on black, blurred).
  QImage RenderTerrainPicture() const;

  // --- View
  void ResetView();
  double ZoomValue() const;
  // The zoom tween: "+" towards 0, "-" towards 1, "Z" to the other end.
  void StartZoomAnimation(double target);
  void WheelZoom(int delta);

  // --- Controls
  // A message box over this window, in the platform's own colours (deleted on close).
  QMessageBox* NewMessageBox(QMessageBox::Icon icon, const QString& text,
                             QMessageBox::StandardButtons buttons);
  // Strict: throws EConvertError for a text that is not a number.
  void RotBreakConfirm();

  // --- What the other windows, the tests and the benchmark look at
  TSettings& Settings() { return fSettings; }
  const TSettings& Settings() const { return fSettings; }
  const TDebugDrawerFM& Drawer() const { return FDrawer; }
  const TCamera& Camera() const { return camera; }
  TZelFloatAnimation& ZoomAnimation() { return fZoomAnimation; }
  // The clock's time not yet stepped by a frame (s), and the clock's last reading (s).
  double PendingDeltaTime() const { return FDeltaTime; }
  double ClockTime() const { return FNewTime; }
  TSailPaintBox* PaintBox() const { return paintboxSailboat; }
  TToolBar* ToolBar() const { return toolbar; }
  TWindPanel* WindPanel() const { return rectWindInfo; }
  TMonitorBar* MonitorBar() const { return layoutMonitor; }
  TControlPanel* ControlPanel() const { return layoutControlsMain; }
  TMessageBoard* MessageBoard() const { return rectTARVmessages; }
  QLabel* TimeAndPosLabel() const { return fCourse->TimeAndPosLabel(); }
  TFirstRunHint* FirstRunHint() const { return fFirstRunHint; }
  TOptionsPanel* OptionsPanel() const { return pnlOptions; }
  TDrawerMenu* DrawerMenu() const { return drawerMenu; }
  TDebugPanel* DebugPanel() const { return pnlDbg; }
 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  // --- What the regatta window asks of the main window: it reaches these through its host
  // interface, whose adapter (app/main_window_regatta_host.h) is part of this window.
  friend class TMainWindowRegattaHost;
  void setBoatLatLon(double aLat, double aLon);
  bool importBoatVars(double& aLat, double& aLon, double& aSOG, double& aCap, double& aTWS,
                      double& aTWD, double& aTWA, int& aSailNumber) const;
  void SetSimulationState(bool bPaused) { DoPauseBox2DSimulation(bPaused); }
  void DoResetBoat();
  void doUpdateWindFromTARV();
  void LogTARVmsgBox(const QString& aMsg);
  // The player's boat name on the tool bar (its label and the account button).
  void SetBoatName(const QString& aBoatname);
  void AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                           double aLat, double aLon, const QString& aPointText, b2Vec2 aBoatPt,
                           QRgb aDefaultColor);
  void addPtToCurrentTrack();
  void FullRebuildCarta();
  void updateRegattaLabels();
  void updateRegattaTimerLabel();
  void updateRegattaClassifLabel();
  // The coins the regatta server counts for the boat (shown at once).
  void SetCoins(int coins);
  void playCrashSound();
  void playHornSound();
  void playCoinSound();
  // The scene extras' regatta operations, under the names the other windows know (nothing when
  // the program is built without the scene extras).
  void AddFriendBoat(const QString& aBoatname, float aLat, float aLon, float aSpd, float aCap);
  void ClearFriendsBoats();
  int FriendsCount() const;
  void ClearGates();
  // The new gate record, or null.
  TGate* AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID, int aType,
                 int aGateSeq, const QString& aGateToken, const QString& aName);
  void CreateGatesB2dBodies();
  void AddCoin(int aFaceValue, const QString& aSig);

  // --- The window's own steps and reactions (its controls, timers and callbacks call them)
  void TogglePause() { DoPauseBox2DSimulation(!fSettings.pause); }
  void SingleStep();
  void trackbarRudderChange();
  void SailButtonClick(int tag);
  void OuthaulKey(char key);
  void AutopilotSwitchClick();
  // Keyboard rules for a typed character (also the on-screen key buttons).
  void TypedChar(QChar c);
  // "Chart": brings the chart window to the front, or hides it when it is the active window.
  void ChartButtonClick();
  void DumpWorld();
  void RestartSimulation();
  // The sail view's time between frames on the real-time clock: one physics step while
  // sailing, a tenth of a second moored (the sea, birds and flags still move, nothing races).
  static constexpr double kMooredFrameSeconds = 0.1;
  double FramePeriodSeconds() const;
  b2Vec2 latlonToBox2D(double aLat, double aLon) const;
  // The sheet bars show the scene's sheets after a sheet key.
  void SheetBarsFollowScene();
  void updateCoinsLabel();
  TSceneExtras* SceneExtras() const { return fSceneExtras.get(); }
  void OnHighResChartLoaded();
  void OnHighResChartFailed(const QString& aWhy);
  void CheckTerrainRebuild();
  void UpdateCameraViewport();
  void SetZoomValue(double z);
  void ZoomButton();
  void trackbarJibSheetChange();
  void trackbarMainSheetChange();
  void AutopilotCourseClick(int tag);
  void UpdateAutopilotControls();
  void UpdateAutopilotLabels();
  void UpdatePauseControls();
  void ApplyVisibilityOptions();
  void ApplySimulationOptions();
  void ApplyModeOption();
  void ApplyPictureStyle();
  void ShowControlPanel(bool show);
  bool ControlPanelShown() const;
  void ShowMonitorBar(bool show);
  bool MonitorBarShown() const;
  static void BringToFront(QWidget* window);
  void Show3DWindow();

  TSettings fSettings;
  TfmxStateBox* StateBox = nullptr;  // the window state (its ini section)
  bool fFirstShow = true;
  TChtPolygonCache fPolyCache;
  TZelFloatAnimation fZoomAnimation;
  TCamera camera;
  TXCadencer* FCadencer = nullptr;
  TDebugDrawerFM FDrawer;
  double FDeltaTime = 0, FNewTime = 0;
  QString fTimePrevLogMsg;
  std::unique_ptr<TSailboatTest> fSailboatSimulation;
  bool fLoadingFromIni = false;
  TFrameTimes fFrameTimes;
  b2Body* fTerrain = nullptr;
  int fLabelCounter = 0;
  QPoint lastp;

  // --- Widgets (named as the window state and the rest of the program know them)
  TSailPaintBox* paintboxSailboat;
  TToolBar* toolbar;
  TWindPanel* rectWindInfo;
  std::unique_ptr<TCourseReadout> fCourse;
  TMonitorBar* layoutMonitor;
  TSailTensionPanel* layoutTensions;
  TControlPanel* layoutControlsMain;
  TZoomColumn* zoomColumn;
  TOptionsPanel* pnlOptions;
  TDrawerMenu* drawerMenu;
  TMessageBoard* rectTARVmessages;
  TDebugPanel* pnlDbg;
  QToolButton* btnTest2;
  QTimer TimerUpdatePosicao;
  // Writes the window state now and then: killed, the program came back at its defaults.
  QTimer TimerSaveState;
  static constexpr int kStateSaveIntervalMs = 15000;
  TFirstRunHint* fFirstRunHint = nullptr;  // the new player's note over the sail view
  TSailingSession fSession;

  std::function<std::unique_ptr<I3DViewFeed>()> fCreate3DWindow;

  void BuildWidgets();
  void WireControlPanel();
  void BuildOptionsPanel();
  void BuildDrawerMenu();
  void BuildDebugPanel();
  void LayoutOverlays();
  void ConnectScene();
  void StateBoxCustomSave(QSettings& ini);
  void StateBoxCustomRetrieve(QSettings& ini);
  // The heading and autopilot the state file held, put back once after the first start.
  struct TRestoredBoat {
    bool valid = false;
    double heading = 0;  // degrees true
    int autopilot = 0;   // getAutopilotModeNumber
    double autopilotTarget = 0;
  } fRestoredBoat;
  void RestoreBoatState();
  void MouseDown(QMouseEvent* e);
  void MouseMove(QMouseEvent* e);
  void MouseUp(QMouseEvent* e);
  void CloseDrawer();
  void AskResetBoat();
  void ShowError(const QString& message);
  void TiltSteeringToggle(bool on);
  void BuildLayers();
  // A frame's parts, in their order: the frame's bookkeeping (count, zoom tween, terrain check),
  // the sea, the physics step, the camera following the hull, the layers, the labels.
  void BeginFrame();
  void PaintBackground(QPainter& canvas);
  // Steps the world by the clock's time since the last frame (one step when single stepping);
  // false for a paused frame, which shows the sea only.
  bool StepPhysics();
  void FollowBoat();
  void RefreshLabels();
  void UpdateInstrumentLabels();
  void UpdateSailTensionLabels();
  void Feed3DWindow();

  IRegattaWindow* fRegatta;
  std::unique_ptr<TOfflineRegattaWindow> fOfflineRegatta;
  IChartWindow* fCarta;
  // The chart window's model (null without a chart window): marks, the boat's marker and the
  // coastlines the terrain is cut from.
  chart::TChartModel* fChartModel = nullptr;
  std::unique_ptr<TFormDump> fFormDump;
  std::unique_ptr<I3DViewFeed> f3DWindow;
  std::unique_ptr<TSceneExtras> fSceneExtras;
  std::unique_ptr<TzelTileRenderer> tileRenderer;
  // The program's sounds when no regatta window plays them (loaded at the first sound).
  std::unique_ptr<TSceneSounds> fSounds;
  // Wind and water, following the apparent wind and the boat's speed while sounds are on.
  TAmbientSound* fAmbient = nullptr;
  TZelSprite fBoatSprite;
  std::unique_ptr<TSimSprite> fBoatSpriteHandle;
  TZelSprite fTrueWindSprite, fAppWindSprite;
  QSensor* fTiltSensor = nullptr;
  TSailViewLayers fLayers;
  bool fControlPanelOpen = true;  // where the control panel slides to (the layout keeps it)
};
