#pragma once
// The 3D view window: the simulated boat floating, heeling and pitching on an animated sea,
// its sails shaped by the simulation, a wind arrow, scenery and wildlife, buoys at the marks,
// a bubble wake, clouds and land. The main window feeds it every frame while it is shown.

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QVector3D>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <QVariant>
#include <memory>
#include <random>
#include <vector>

#include "view3d/ocean_surface.h"
#include "view3d/sail_surface.h"
#include "view3d/wave_system.h"
#include "view3d/wind_arrow_surface.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QQuickView;
class QSlider;
class QTabWidget;
class QToolButton;
class TfmxStateBox;
class TInstanceTable;
class TMeshGeometry;
class TSwitch;

// A track bar with its value label. The value is a number of its own (a drag of a few pixels
// or a course of 123.6 is kept as it is); the handle and the label, formatted with a printf
// format, show it.
class TValueSlider : public QWidget {
 public:
  TValueSlider(QWidget* parent, const QString& name, double min, double max, double step,
               double start, const char* format);
  double value() const { return fValue; }
  void setValue(double v);
  double minimum() const { return fMin; }
  double maximum() const { return fMax; }
  // Shown in the label instead of the value (the elevation shows the camera height).
  std::function<double(double)> fShown;
  std::function<void(double)> OnChange;
  QSlider* Slider() const { return fSlider; }
  QLabel* Label() const { return fLabel; }
  void RefreshLabel();

 private:
  void SetValueFrom(double v, bool moveHandle);
  void ShowPosition();

  QSlider* fSlider;
  QLabel* fLabel;
  double fMin, fMax, fValue;
  const char* fFormat;
  bool fShowing = false;
};

// A scene object the window moves on the sea: its sea-plane position (x east, y north) and
// the height it keeps above the waves.
struct TFloater {
  QObject* node = nullptr;
  float x = 0, y = 0;
  float lift = 0;
  double timeTag = 0;  // seconds of the day of the last feed, 0 = never fed
  bool floats = true;  // false: the rock and the terrain stay put
  bool isMark = false;
};

class TFormSailboatDemo : public QWidget {
 public:
  explicit TFormSailboatDemo(QWidget* parent = nullptr);
  ~TFormSailboatDemo() override;

  // "Close" shows the main window through this, then hides the 3D window.
  std::function<void()> OnShowMainWindow;

  // --- what the main window calls
  void Show(const QString& caption);
  bool IsVisible() const { return isVisible(); }
  void Begin3DChange() { ++fChangeDepth; }
  void End3DChange();
  void SetBoatState(double aCap, double aHeel, double aSpeed, double aBoomAngle,
                    double aRudderAngle, double aWindDir, double aWindSpeed);
  void SetSailShape(int ixSail, const std::vector<QPointF>& aPtArray);
  int BowSail() const { return fBowSail; }
  void SetBowSail(int value);
  void set3DcharacterState(int ix, double x, double y, double alfa);
  void set3dMarks(int ix, double ax, double ay);
  void CrewRandomPositions();
  void ChangeZoom(int wheelDelta);
  void DoSaveState();
  void setTerrainBitmap(bool bVisible, const QImage& aBMP);
  void RandomizeWaves();

  // --- for tests and the benchmark
  TOceanSurface& MainSea() { return fSeas[0]; }
  TOceanSurface& Sea(int i) { return fSeas[static_cast<size_t>(i)]; }
  TWaveSystem& WaveSystem2() { return fWaveSystem2; }
  TWindArrowSurface& WindArrow() { return fWindArrow; }
  QWidget* Panel() const { return fPanelBackground; }
  TzelSailSurface& MainSail() { return fMainSail; }
  TzelSailSurface& JibSail() { return fJibSail; }
  TWaveSystem& WaveSystem1() { return fWaveSystem1; }
  // One frame of the window's own animation (the timer calls it).
  void FrameTick();
  int FrameCount() const { return fFrameCount; }
  // Time spent in the frame ticks on the user-interface thread, for the benchmark.
  double fTickMsTotal = 0, fTickMsMax = 0;
  int RenderedFrames() const { return fRenderedFrames; }
  double FPS() const { return fFPS; }
  int TerrainBuilds() const { return fTerrainBuilds; }
  QObject* SceneObject(const char* name) const;
  QQuickView* Viewport() const { return fView; }
  // Seconds of the day (the wall clock; tests set their own).
  std::function<double()> fSecondsOfDay;
  bool JibShown() const;
  QString JibTexture() const;
  double ViewAngle() const;
  double Azimuth() const;
  double Elevation() const;
  void PanBy(double dx, double dy) { ApplyPanDelta(dx, dy); }
  // The camera: azimuth relative to the boat, elevation slider, angle of view.
  void SetCamera(double azimuth, double elevation, double viewAngle);
  void SetSwitch(const char* name, bool on);
  // Camera height for an elevation slider value.
  static double CameraHeight(double e);
  const std::vector<TFloater>& Floaters() const { return fFloaters; }
  size_t BubbleCount() const { return fBubbles.size(); }
  void SetMoveBoat(bool on);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void BuildScene();
  void BuildControls();
  void BuildMarks();
  void BindGeometries();
  void ApplyCamera();
  void ApplyPanDelta(double dx, double dy);
  void PanStep(const QPointF& loc, bool first, bool last);
  void ZoomStep(int distance, bool first, bool last);
  void PushSeas();
  void PushHorizon();
  void PushLines();
  void PushSail(bool& dirty, TzelSailSurface& sail, TMeshGeometry* g);
  void ScheduleTick();
  void UpdateWake(float dx, float dy);
  void UpdateClouds(bool step);
  void AnimateWildlife();
  void LoadWaveSliders();
  void StoreWaveSliders();
  void OnFpsTimer();
  float WaveHeightAt(float x, float y);
  TFloater* FloaterByIndex(int ix);
  void SetNodePosition(QObject* node, float x, float h, float y);
  void SetNodeRotation(QObject* node, float rx, float ry, float rz);
  QImage BuiltInTerrainPicture() const;
  // Scene changes wait for the next frame tick, which runs once the render thread has shown
  // the previous frame: the user-interface thread then never waits for the renderer.
  void SetProp(QObject* o, const char* name, const QVariant& v);
  QVariant GetProp(QObject* o, const char* name) const;
  void FlushSceneChanges();

  // Scene
  QQuickView* fView = nullptr;
  QWidget* fContainer = nullptr;
  QObject* fRoot = nullptr;
  TWaveSystem fWaveSystem1, fWaveSystem2;
  std::array<TOceanSurface, 5> fSeas;  // main, top, bottom, left, right
  std::array<TMeshGeometry*, 5> fSeaGeoms{};
  TzelSailSurface fMainSail, fJibSail, fBiruta;
  TWindArrowSurface fWindArrow;
  TMeshGeometry *fMainSailGeom = nullptr, *fJibSailGeom = nullptr, *fBirutaGeom = nullptr,
                *fArrowGeom = nullptr, *fTerrainGeom = nullptr;
  TInstanceTable *fBubbleTable = nullptr, *fCloudTable = nullptr;
  TMeshGeometry* fHorizonGeom = nullptr;
  bool fHorizonBuilt = false;
  float fHorizonU = 0, fHorizonV = 0;
  // A mesh's wire lines: the model drawing them, its geometry and material, and the mesh's
  // ShowLines and MaterialLines.
  struct TLinesModel {
    const TPlaneMesh* mesh;
    const bool* show;
    const TColorMaterial* color;
    QObject* model;
    TMeshGeometry* geom;
    QObject* material;
  };
  std::vector<TLinesModel> fLines;
  QObject *fBoatCap = nullptr, *fBoatHeel = nullptr, *fBoatPitch = nullptr, *fBoom = nullptr,
          *fRudder = nullptr, *fCameraTarget = nullptr, *fCamera = nullptr,
          *fWindArrowNode = nullptr, *fJibNode = nullptr, *fJibModel = nullptr,
          *fJibMaterial = nullptr, *fDolphins = nullptr, *fDolphinModel = nullptr,
          *fWhale = nullptr, *fWhaleModel = nullptr, *fTerrain = nullptr,
          *fTerrainRamp = nullptr, *fCrew1 = nullptr, *fCrew2 = nullptr;
  std::vector<QObject*> fBirds;  // their wing beat is driven by the frame tick
  std::vector<TFloater> fFloaters;  // scenery by ix 2..10, then the four marks
  struct TBubble {
    float x, y, w, d, opacity;
  };
  std::vector<TBubble> fBubbles;
  struct TCloud {
    float x, y, h, size;
  };
  std::vector<TCloud> fClouds;
  float fCloudsY = 100;

  // Window state
  bool fFirstShow = true;
  int fBowSail = 0;
  QElapsedTimer fLastFPS;
  int fLastFPScount = 0;
  double fFPS = 0;
  int fFrameCount = 0;
  std::atomic<int> fRenderedFrames{0};
  // Which frame tick's changes the render thread took in its last sync, and showed: a new tick
  // waits until its predecessor's changes are on screen, so its own sync never waits for a
  // frame being drawn.
  std::atomic<int> fTickGen{0}, fSyncedGen{0}, fShownGen{0};
  QElapsedTimer fSinceTick;
  std::map<std::pair<QObject*, std::string>, QVariant> fPending;
  bool fMainSailDirty = false, fJibSailDirty = false, fBirutaDirty = false;
  int fLastDistance = 0;
  QPointF fLastPanLocation;
  QPointF fMouseDragBeginPt;
  bool fMouseDragging = false;
  float fTimeDolphinAnim = 0;
  bool fWasInsideSeasurface = true;
  QVector3D fBoatAttitude;
  int fChangeDepth = 0;
  int fTerrainBuilds = 0;
  double fCap = 0, fHeel = 0, fSpeed = 0;
  std::mt19937 fRandom{20261219};
  QTimer fFrameTimer;
  QTimer fFpsTimer;
  TfmxStateBox* fStateBox = nullptr;

  // Controls
  QWidget* fPanel = nullptr;
  QWidget* fPanelBackground = nullptr;
  QPushButton* fDrawerButton = nullptr;
  QToolButton* fPanelClose = nullptr;
  QLabel* fGestureLabel = nullptr;
  QLabel* fFpsLabel = nullptr;
  QLabel* fPitchLabel = nullptr;
  QLabel* fBuildLabel = nullptr;
  TSwitch *swDesignCamera = nullptr, *swUseRamp = nullptr, *swClouds = nullptr,
          *swDolphin = nullptr, *swMoveBoat = nullptr, *swWindArrow = nullptr, *swLines = nullptr;
  TValueSlider *tbViewAng = nullptr, *tbAzimuth = nullptr, *tbElevation = nullptr,
               *tbOpacity = nullptr, *tbCourse = nullptr, *tbSpeed = nullptr, *tbHeel = nullptr,
               *tbSail1 = nullptr, *tbSail2 = nullptr, *tbAmplitude = nullptr,
               *tbLongueur = nullptr, *tbVitesse = nullptr, *tbObjX = nullptr, *tbObjY = nullptr,
               *tbObjZ = nullptr;
  QComboBox *cbWave = nullptr, *cbObject = nullptr;
  QDoubleSpinBox *sbX = nullptr, *sbY = nullptr, *sbZ = nullptr;
  bool fLoadingSliders = false;
  // The remembered sliders: the key, the key of earlier versions and the step it counted in.
  struct TStoredSlider {
    QString key, oldKey;
    double oldStep;
    TValueSlider* slider;
  };
  std::vector<TStoredSlider> StoredSliders() const;
  std::vector<std::pair<QString, TSwitch*>> OldSwitchKeys() const;
};
