#include "view3d/ui/form_sailboat_demo.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTime>
#include <QVBoxLayout>
#include <QtQml/qqml.h>
#include <algorithm>
#include <cmath>

#include "util/state_box.h"
#include "view3d/scenery_models.h"
#include "view3d/ui/instance_table.h"
#include "view3d/ui/mesh_geometry.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Scene units per unit of the fed sail lines (simulated metres x 0.06): the 10 m hull is
// kBoatLength long.
constexpr float kSailLineScale = kBoatLength / 10.0f / 0.06f;
// Horizontal distance of the camera from its target.
constexpr float kCameraDistance = 16;
// Shortest time between two animation steps (a frame each), and how long a step waits for
// the frame of the previous one before it goes ahead without it.
constexpr int kMinTickMs = 10;
constexpr int kLostFrameMs = 250;
// Seconds a fed character stays shown without a new feed.
constexpr double kCharacterRecent = 10;

// The five sea surfaces: size, subdivisions per unit, centre (scene x, z). Main, top (north),
// bottom, left, right.
struct TSeaTile {
  float w, h, divPerUnit, x, z;
};
constexpr TSeaTile kSeaTiles[5] = {{60, 60, 2, 0, 0},
                                   {120, 40, 0.5f, 0, -40},
                                   {120, 40, 0.5f, 0, 40},
                                   {40, 40, 0.5f, -40, 0},
                                   {40, 40, 0.5f, 40, 0}};
// Scene units per repeat of the sea texture, on every tile and on the horizon.
constexpr float kSeaTextureUnits = 10;
// The horizon disk: radius, and how far under the sea it lies.
constexpr float kHorizonRadius = 500;
// Its inner edge, inside the sea tiles' square (which reaches 60 units out).
constexpr float kHorizonInner = 57;

// The back face of a sail carries the picture mirrored, as a sail's number is printed on both
// sides: it then reads the right way round from either side.
void MirrorBackFace(TPlaneMesh& m) {
  const int n = m.PointsPerFace();
  std::vector<TMeshVertex>& v = m.MutableVertices();
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(n + i)].u = 1 - v[static_cast<size_t>(i)].u;
}

double WallSecondsOfDay() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

void RegisterSceneTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  qmlRegisterType<TMeshGeometry>("Tarv3D", 1, 0, "MeshGeometry");
  qmlRegisterType<TInstanceTable>("Tarv3D", 1, 0, "InstanceTable");
}

}  // namespace

TFormSailboatDemo::TFormSailboatDemo(QWidget* parent) : QWidget(parent) {
  setObjectName("FormSailboatDemo");
  fSecondsOfDay = WallSecondsOfDay;
  setWindowTitle("SailboatDemo - uses GBE3D to simulate sea surface with floating stuff");
  resize(1000, 720);
  RegisterSceneTypes();
  BuildScene();
  BuildControls();

  // Creation: sliders from the waves, the frame animation, waves and crew, terrain, clouds,
  // the marks.
  fFirstShow = true;
  fBoatAttitude = QVector3D(0, 0, 0);
  fWasInsideSeasurface = true;
  RandomizeWaves();
  fBowSail = 0;
  fFrameCount = 0;
  fLastFPScount = 0;
  fLastFPS.start();
  fTimeDolphinAnim = 0;
  fLastPanLocation = QPointF(0, 0);
  setTerrainBitmap(true, BuiltInTerrainPicture());
  // The cloud layer starts 100 up (switching it on again brings it down to 10 .. 20).
  fCloudsY = 100;
  UpdateClouds(false);
  BuildMarks();
  fMouseDragging = false;

  // One animation step per shown frame, at most one per kMinTickMs; the timer also restarts
  // the animation when no frame came (the first one, or a frame the renderer dropped).
  fFrameTimer.setSingleShot(true);
  connect(&fFrameTimer, &QTimer::timeout, this, [this] { FrameTick(); });
  fFrameTimer.start(kMinTickMs);
  connect(&fFpsTimer, &QTimer::timeout, this, [this] { OnFpsTimer(); });
  fFpsTimer.start(1000);
}

TFormSailboatDemo::~TFormSailboatDemo() {
  fFrameTimer.stop();
  DoSaveState();
  for (TOceanSurface& s : fSeas) s.WaitForUpdate();
  delete fContainer;  // the scene goes before the surfaces its geometries were fed from
  fContainer = nullptr;
  fView = nullptr;
}

QObject* TFormSailboatDemo::SceneObject(const char* name) const {
  if (!fRoot) return nullptr;
  if (fRoot->objectName() == name) return fRoot;
  return fRoot->findChild<QObject*>(QString::fromLatin1(name));
}

void TFormSailboatDemo::BuildScene() {
  // A window of its own in a container: the scene renders on Qt Quick's render thread, so a
  // slow software renderer does not hold up the main window's frames.
  fView = new QQuickView;
  fView->setResizeMode(QQuickView::SizeRootObjectToView);
  fView->setSource(QUrl("qrc:/view3d/scene.qml"));
  fView->installEventFilter(this);
  fRoot = fView->rootObject();
  for (const QQmlError& e : fView->errors()) qWarning("3D scene: %s", qPrintable(e.toString()));
  // Both run on the render thread; during the sync the user-interface thread is held.
  connect(fView, &QQuickWindow::afterSynchronizing, this, [this] { fSyncedGen = fTickGen.load(); },
          Qt::DirectConnection);
  connect(fView, &QQuickWindow::frameSwapped, this, [this] {
    ++fRenderedFrames;
    fShownGen = fSyncedGen.load();
  }, Qt::DirectConnection);
  // The next animation step as soon as a frame is on screen.
  connect(fView, &QQuickWindow::frameSwapped, this, &TFormSailboatDemo::ScheduleTick, Qt::QueuedConnection);
  fContainer = QWidget::createWindowContainer(fView, this);
  fContainer->setFocusPolicy(Qt::StrongFocus);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(fContainer, 1);

  fBoatCap = SceneObject("dummyBoatCap");
  fBoatHeel = SceneObject("dummyBoatHeel");
  fBoatPitch = SceneObject("dummyBoatPitch");
  fBoom = SceneObject("dummyBoom");
  fRudder = SceneObject("dummyRudder");
  fCameraTarget = SceneObject("dummyCameraTarget");
  fCamera = SceneObject("Camera1");
  fWindArrowNode = SceneObject("dummyWindArrow");
  fJibNode = SceneObject("dummyJib");
  fJibModel = SceneObject("JibSail");
  fJibMaterial = SceneObject("jibMaterial");
  fDolphins = SceneObject("dummy3Dolphins");
  fDolphinModel = SceneObject("modelDolphin");
  fWhale = SceneObject("dummyWhale");
  fWhaleModel = SceneObject("modelWhale");
  fTerrain = SceneObject("dummyTerrain");
  fTerrainRamp = SceneObject("terrainRamp");
  fCrew1 = SceneObject("crew1");
  fCrew2 = SceneObject("crew2");
  BindGeometries();
  if (fRoot)
    for (QObject* o : fRoot->findChildren<QObject*>())
      if (o->metaObject()->indexOfProperty("flap") >= 0) fBirds.push_back(o);

  // The sea: the main surface 60 x 60 with 120 x 120 subdivisions, and four tiles around it
  // that close the square 120 x 120 (the long ones run over the corners). The tiles reach 10
  // units under the main sea, one subdivision per 2 units as the side tiles always had, their
  // grids in one frame centred on the main sea so that they meet each other exactly; the main
  // sea's last 6 units blend into the tiles' waves, so that its edge meets them. Edges lie on
  // the texture's 10-unit repeat, so the texture runs on across every join.
  for (int i = 0; i < 5; ++i) {
    const TSeaTile& t = kSeaTiles[i];
    fSeas[i].SetSize(t.w, t.h);
    fSeas[i].SetSubdivisions(static_cast<int>(t.w * t.divPerUnit), static_cast<int>(t.h * t.divPerUnit));
    fSeas[i].fPosition = TVec3{t.x, 0, t.z};
    fSeas[i].SetWaveSystem(i == 0 ? &fWaveSystem1 : &fWaveSystem2);
    fSeas[i].fActiveWaves = true;
    fSeas[i].fShowlines = false;
    // The window advances both clocks once per frame.
    fSeas[i].fAdvancesClock = false;
    if (i > 0) fSeas[i].fGridOffset = TVec3{t.x * t.divPerUnit, -t.z * t.divPerUnit, 0};
  }
  fSeas[0].fEdgeWaveSystem = &fWaveSystem2;
  fSeas[0].fEdgeScale = kSeaTiles[1].divPerUnit / kSeaTiles[0].divPerUnit;
  fSeas[0].fEdgeWidth = 6 * kSeaTiles[0].divPerUnit;

  // The sails and the windsock from their scene parameters; the arrow's version builds it.
  fJibSail.fSailShape = TSailShape::shapeJib;
  fJibSail.fSailParams = TSailParams{0.1f, 0.2f, 1.5f, 3, 0.6f, 1.8f};
  fJibSail.SetSubdivisions(16, 10);
  fJibSail.SetVersion(3);
  fMainSail.fSailShape = TSailShape::shapeMain;
  fMainSail.fSailParams = TSailParams{1.5f, 0.35f, 1.2f, 4.5f, 1, 3.5f};
  fMainSail.SetSubdivisions(8, 10);
  fMainSail.SetVersion(2);
  fBiruta.fSailParams = TSailParams{0.1f, 0.1f, 0.3f, 0.5f, 0.25f, 0.5f};
  fBiruta.SetSubdivisions(3, 3);
  fBiruta.SetVersion(5);
  fWindArrow.SetVersion(3);
  struct SailNode {
    const char* name;
    const TzelSailSurface& s;
  };
  for (SailNode n : {SailNode{"MainSail", fMainSail}, SailNode{"JibSail", fJibSail},
                     SailNode{"birutaSail", fBiruta}})
    if (QObject* o = SceneObject(n.name)) {
      SetProp(o, "scale", QVector3D(kSailLineScale, n.s.fSailParams.ht, kSailLineScale));
      SetProp(o, "y", n.s.fSailParams.ht / 2 + (std::string(n.name) == "birutaSail" ? 4.8f : 0));
    }
  for (bool dirty = true; TzelSailSurface* sail : {&fMainSail, &fJibSail, &fBiruta})
    PushSail(dirty, *sail, sail == &fMainSail ? fMainSailGeom : sail == &fJibSail ? fJibSailGeom : fBirutaGeom);
  if (fArrowGeom) fArrowGeom->SetPlaneMesh(fWindArrow);

  // Scenery by feed index 2 .. 10, then the ship (never fed) and the terrain.
  const struct {
    const char* name;
    float x, y, lift;
    bool floats;
  } scenery[] = {{"dummyWhiteBirds", 6, 8, 0, true},   {"dummyBrownBirds", -7, 10, 0, true},
                 {"dummyBoiaMan", 9, -6, 0, true},     {"dummyPelican", -5, -7, 0, true},
                 {"dummyPurpleBoat", 14, 4, 0, true},  {"dummyContainer", -12, 3, -0.35f, true},
                 {"dummyRock", 22, 24, -0.6f, false},  {"dummyBarril", 4, -10, -0.08f, true},
                 {"dummyWhale", -16, -14, 0, true},    {"dummyShip", 40, 38, 0, true},
                 {"dummyTerrain", 0, 0, 0, false}};
  for (const auto& s : scenery) {
    TFloater f;
    f.node = SceneObject(s.name);
    f.x = s.x, f.y = s.y, f.lift = s.lift, f.floats = s.floats;
    fFloaters.push_back(f);
  }
  if (fFloaters[9].node) SetProp(fFloaters[9].node, "visible", true);
  if (fFloaters[9].node) SetNodeRotation(fFloaters[9].node, 0, 35, 0);
}

void TFormSailboatDemo::BindGeometries() {
  auto geom = [this](const char* name) {
    return qobject_cast<TMeshGeometry*>(SceneObject(name));
  };
  const char* seaNames[5] = {"OceanSurfaceGeom", "OceanSurfaceTopGeom", "OceanSurfaceBotGeom",
                             "OceanSurfaceLeftGeom", "OceanSurfaceRightGeom"};
  for (int i = 0; i < 5; ++i) fSeaGeoms[i] = geom(seaNames[i]);
  fMainSailGeom = geom("MainSailGeom");
  fJibSailGeom = geom("JibSailGeom");
  fBirutaGeom = geom("birutaSailGeom");
  fArrowGeom = geom("WindArrowGeom");
  fTerrainGeom = geom("terrainGeom");
  fBubbleTable = qobject_cast<TInstanceTable*>(SceneObject("bubbleTable"));
  fCloudTable = qobject_cast<TInstanceTable*>(SceneObject("cloudTable"));
  fHorizonGeom = geom("diskSeaHorizonGeom");
  const struct {
    const char* name;
    const TPlaneMesh* mesh;
    const bool* show;
    const TColorMaterial* color;
  } lines[] = {{"OceanSurface", &fSeas[0], &fSeas[0].fShowlines, &fSeas[0].fMaterialLignes},
               {"MainSail", &fMainSail, &fMainSail.fShowlines, &fMainSail.fMaterialLignes},
               {"JibSail", &fJibSail, &fJibSail.fShowlines, &fJibSail.fMaterialLignes},
               {"WindArrow1", &fWindArrow, &fWindArrow.fShowlines, &fWindArrow.fMaterialLignes}};
  for (const auto& l : lines) {
    const QString base = QString::fromLatin1(l.name) + "Lines";
    fLines.push_back(TLinesModel{l.mesh, l.show, l.color, SceneObject(qPrintable(base)),
                                 geom(qPrintable(base + "Geom")), SceneObject(qPrintable(base + "Material"))});
  }
}

void TFormSailboatDemo::BuildMarks() {
  for (int i = 1; i <= 4; ++i) {
    TFloater f;
    f.node = SceneObject(qPrintable(QString("mark%1").arg(i)));
    f.x = 10;
    f.y = static_cast<float>(i - 5);
    f.isMark = true;
    if (f.node) SetProp(f.node, "visible", false);
    fFloaters.push_back(f);
  }
}

void TFormSailboatDemo::SetProp(QObject* o, const char* name, const QVariant& v) {
  if (o) fPending[{o, name}] = v;
}

QVariant TFormSailboatDemo::GetProp(QObject* o, const char* name) const {
  if (!o) return {};
  const auto it = fPending.find({o, name});
  return it != fPending.end() ? it->second : o->property(name);
}

void TFormSailboatDemo::FlushSceneChanges() {
  for (const auto& [key, value] : fPending) key.first->setProperty(key.second.c_str(), value);
  fPending.clear();
  PushSail(fMainSailDirty, fMainSail, fMainSailGeom);
  PushSail(fJibSailDirty, fJibSail, fJibSailGeom);
  PushSail(fBirutaDirty, fBiruta, fBirutaGeom);
  fMainSailDirty = fJibSailDirty = fBirutaDirty = false;
}

void TFormSailboatDemo::SetNodePosition(QObject* node, float x, float h, float y) {
  // Sea-plane (x east, y north) and height to the scene's axes (y up, north towards -z).
  if (node) SetProp(node, "position", QVector3D(x, h, -y));
}

void TFormSailboatDemo::SetNodeRotation(QObject* node, float rx, float ry, float rz) {
  if (node) SetProp(node, "eulerRotation", QVector3D(rx, ry, rz));
}

void TFormSailboatDemo::Show(const QString& caption) {
  if (!caption.isEmpty()) setWindowTitle(caption);
  show();
  raise();
  activateWindow();
}

void TFormSailboatDemo::End3DChange() {
  if (fChangeDepth > 0) --fChangeDepth;
}

// --- the feed
void TFormSailboatDemo::SetBoatState(double aCap, double aHeel, double aSpeed,
                                     double aBoomAngle, double aRudderAngle, double aWindDir,
                                     double aWindSpeed) {
  // The sliders turn and heel the boat (their change handlers).
  tbCourse->setValue(aCap);
  tbHeel->setValue(aHeel);
  tbSpeed->setValue(aSpeed);
  // The boom follows the main sail's foot when a sail line has been fed (its clew is the boom's
  // end), the boom angle otherwise.
  float boom = static_cast<float>(aBoomAngle);
  if (fMainSail.SubdivisionsWidth() >= 1 && fMainSail.fVersion == -1) {
    const TMeshVertex& clew = fMainSail.Front(fMainSail.SubdivisionsWidth(), 0);
    if (std::hypot(clew.x, clew.z) > 1e-4f)
      boom = static_cast<float>(std::atan2(-clew.z, clew.x) * 180 / kPi);
  }
  SetNodeRotation(fBoom, 0, boom, 0);
  SetNodeRotation(fRudder, 0, static_cast<float>(aRudderAngle), 0);
  if (fWindArrowNode && GetProp(fWindArrowNode, "visible").toBool()) {
    // The arrow points where the wind blows, its size grows with the wind.
    SetNodeRotation(fWindArrowNode, 0, static_cast<float>(-(aWindDir + 180)), 0);
    const float s = static_cast<float>(std::max(aWindSpeed / 12, 0.3));
    SetProp(fWindArrowNode, "scale", QVector3D(s, s, s));
  }
}

void TFormSailboatDemo::SetSailShape(int ixSail, const std::vector<QPointF>& aPtArray) {
  TzelSailSurface* s = ixSail == 0 ? &fMainSail : ixSail == 1 ? &fJibSail : ixSail == 2 ? &fBiruta : nullptr;
  if (!s || aPtArray.size() < 2) return;
  TPointF_Array pts;
  pts.reserve(aPtArray.size());
  for (const QPointF& p : aPtArray) pts.push_back(TSailLinePoint{static_cast<float>(p.x()), static_cast<float>(p.y())});
  s->SetSubdivisions(static_cast<int>(pts.size()) - 1, s->SubdivisionsHeight());
  s->SetMeshWith2Dline(pts);
  s->fVersion = -1;  // shaped by the simulation from now on
  (ixSail == 0 ? fMainSailDirty : ixSail == 1 ? fJibSailDirty : fBirutaDirty) = true;
}

void TFormSailboatDemo::SetBowSail(int value) {
  if (value == fBowSail) return;
  fBowSail = value;
  // Jib, code zero and spinnaker cloths, and where each is tacked.
  struct Kind {
    const char* texture;
    float y, z;
  };
  static const Kind kinds[3] = {{"sailJib3d", 0.6f, -2.18f},
                                {"sailCodeZero3d", 0.56f, -2.3f},
                                {"sailSpinnaker3d", 0.6f, -2.6f}};
  if (value >= 0 && value <= 2) {
    if (fJibMaterial) {
      if (QObject* tex = SceneObject("jibTexture"))
        SetProp(tex, "source", QUrl(QString("qrc:/view3d/pictures/%1.png").arg(kinds[value].texture)));
    }
    if (fJibNode) {
      const QVector3D p = GetProp(fJibNode, "position").value<QVector3D>();
      SetProp(fJibNode, "position", QVector3D(p.x(), kinds[value].y, kinds[value].z));
    }
  }
  if (fJibModel) SetProp(fJibModel, "visible", value != 3);
}

TFloater* TFormSailboatDemo::FloaterByIndex(int ix) {
  if (ix < 2 || ix > 10) return nullptr;
  return &fFloaters[static_cast<size_t>(ix - 2)];
}

void TFormSailboatDemo::set3DcharacterState(int ix, double x, double y, double alfa) {
  TFloater* f = FloaterByIndex(ix);
  if (!f || !f->node) return;
  f->x = static_cast<float>(x);
  f->y = static_cast<float>(y);
  SetNodeRotation(f->node, 0, static_cast<float>(-(alfa + 90)), 0);
  f->timeTag = fSecondsOfDay();
  SetProp(f->node, "visible", true);
  SetNodePosition(f->node, f->x, WaveHeightAt(f->x, f->y) + f->lift, f->y);
}

void TFormSailboatDemo::set3dMarks(int ix, double ax, double ay) {
  if (ix < 1 || ix > 4) return;
  TFloater& f = fFloaters[fFloaters.size() - 4 + static_cast<size_t>(ix - 1)];
  if (!f.node) return;
  f.x = static_cast<float>(ax);
  f.y = static_cast<float>(ay);
  SetProp(f.node, "visible", true);
  SetNodePosition(f.node, f.x, WaveHeightAt(f.x, f.y), f.y);
}

void TFormSailboatDemo::CrewRandomPositions() {
  std::uniform_real_distribution<double> u(0, 1);
  auto between = [&](double a, double b) { return a + (b - a) * u(fRandom); };
  // Figures stand in the cockpit, from the cabin's end to the transom.
  const double x1 = between(-1.3, 0.1), r1 = between(45, 120);
  const double x2 = between(-1.2, 0.9), r2 = between(150, 450);
  if (fCrew1) {
    SetProp(fCrew1, "position", QVector3D(0.45f, 0.42f, static_cast<float>(1.0 - x1 * 0.6)));
    SetNodeRotation(fCrew1, 0, static_cast<float>(r1), 0);
  }
  if (fCrew2) {
    SetProp(fCrew2, "position", QVector3D(-0.35f, 0.42f, static_cast<float>(1.3 - x2 * 0.4)));
    SetNodeRotation(fCrew2, 0, static_cast<float>(r2), 0);
  }
  if (fDolphins) SetProp(fDolphins, "position", QVector3D(static_cast<float>(between(-2, 4)), 0, static_cast<float>(between(-4, 2)) - 3));
}

void TFormSailboatDemo::RandomizeWaves() {
  std::uniform_real_distribution<float> u(0, 1);
  auto between = [&](float a, float b) { return a + (b - a) * u(fRandom); };
  for (TOceanSurface& s : fSeas) s.WaitForUpdate();
  TWaveSystem& w = fWaveSystem1;
  // Origins first, then lengths, amplitudes and speeds, each drawn in wave order. Far origins
  // make nearly straight fronts.
  w.fOrigine[0] = TVec3{2000 + between(-1500, 2400), 2000 + between(-1200, 1300), 0};
  w.fOrigine[1] = TVec3{450 + between(-1320, 1340), 350 + between(-320, 350), 0};
  w.fOrigine[2] = TVec3{-150 + between(-330, 1330), -150 + between(250, 350), 0};
  w.fOrigine[3] = TVec3{180, -150 + between(250, 1350), 0};
  w.fOrigine[4] = TVec3{480, -150 + between(350, 1250), 0};
  const float len[5][2] = {{0.5f, 4.6f}, {0.3f, 2.9f}, {0.5f, 2.7f}, {0.5f, 1.7f}, {0.5f, 2.1f}};
  const float amp[5][2] = {{0.5f, 1.6f}, {0.5f, 1.4f}, {0.4f, 2.1f}, {0.3f, 1.3f}, {0.3f, 1.4f}};
  const float spd[5][2] = {{1.1f, 3.6f}, {1.1f, 5.7f}, {1.3f, 3.5f}, {1.1f, 2.1f}, {1.3f, 2.0f}};
  for (int k = 0; k < 5; ++k) w.fLongueur[k] = between(len[k][0], len[k][1]);
  for (int k = 0; k < 5; ++k) w.fAmplitude[k] = between(amp[k][0], amp[k][1]);
  for (int k = 0; k < 5; ++k) w.fVitesse[k] = between(spd[k][0], spd[k][1]);
  // The tiles around take wave 1; their waves 2 to 5 stay their own.
  fWaveSystem2.fAmplitude[0] = w.fAmplitude[0];
  fWaveSystem2.fOrigine[0] = w.fOrigine[0];
  fWaveSystem2.fLongueur[0] = w.fLongueur[0];
  fWaveSystem2.fVitesse[0] = w.fVitesse[0];
  LoadWaveSliders();
  CrewRandomPositions();
}

double TFormSailboatDemo::CameraHeight(double e) { return -8 + 1005 * std::exp(e / 20) / 148.41; }

void TFormSailboatDemo::ApplyCamera() {
  if (!fCamera || !fCameraTarget) return;
  SetNodeRotation(fCameraTarget, 0, static_cast<float>(tbAzimuth->value()), 0);
  // The camera stands 1.2 units above the sea at elevation 0 and looks at the boat.
  const float h = static_cast<float>(CameraHeight(tbElevation->value()) + 1.2);
  SetProp(fCamera, "position", QVector3D(0, h, kCameraDistance));
  SetNodeRotation(fCamera, static_cast<float>(-std::atan2(h, kCameraDistance) * 180 / kPi), 0, 0);
  SetProp(fCamera, "fieldOfView", tbViewAng->value());
}

void TFormSailboatDemo::SetCamera(double azimuth, double elevation, double viewAngle) {
  tbAzimuth->setValue(azimuth);
  tbElevation->setValue(elevation);
  tbViewAng->setValue(viewAngle);
  ApplyCamera();
}

void TFormSailboatDemo::ChangeZoom(int wheelDelta) {
  tbViewAng->setValue(std::clamp(tbViewAng->value() - wheelDelta / 100.0, tbViewAng->minimum(),
                                 tbViewAng->maximum()));
}

void TFormSailboatDemo::DoSaveState() {
  try {
    if (fStateBox) fStateBox->WriteStateToIni();
  } catch (...) {
    // Leaving the window must not fail on an unwritable state file.
  }
}

// --- terrain
QImage TFormSailboatDemo::BuiltInTerrainPicture() const {
  // An island on the horizon to the north-east, a headland to the west.
  QImage img(512, 512, QImage::Format_Grayscale8);
  img.fill(0);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  std::mt19937 r(7);
  std::uniform_real_distribution<double> u(-1, 1);
  auto blob = [&](double cx, double cy, double rad, int layers) {
    for (int l = 0; l < layers; ++l) {
      const double k = 1.0 - static_cast<double>(l) / layers;
      QPainterPath path;
      for (int i = 0; i <= 24; ++i) {
        const double a = i * 2 * kPi / 24, rr = rad * k * (1 + 0.25 * u(r));
        const QPointF pt(cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.8);
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
      }
      p.setBrush(QColor::fromRgbF(0.25 + 0.75 * (1 - k), 0.25 + 0.75 * (1 - k), 0.25 + 0.75 * (1 - k)));
      p.drawPath(path);
    }
  };
  blob(370, 110, 70, 8);
  blob(420, 150, 40, 6);
  blob(40, 250, 60, 7);
  return img;
}

void TFormSailboatDemo::setTerrainBitmap(bool bVisible, const QImage& aBMP) {
  QObject* model = SceneObject("heightmapTerrain");
  if (bVisible) {
    // The picture goes through an in-memory bitmap, as a heightmap is loaded.
    QByteArray bytes;
    QBuffer buf(&bytes);
    QImage gray;
    if (buf.open(QIODevice::WriteOnly) && aBMP.save(&buf, "BMP")) gray.loadFromData(bytes, "BMP");
    if (gray.isNull() || gray.width() < 2 || gray.height() < 2 || !fTerrainGeom) {
      if (fBuildLabel) fBuildLabel->setText(tr("error in terrain"));
      return;
    }
    gray = gray.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint8_t> g(static_cast<size_t>(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
      std::copy_n(gray.constScanLine(y), gray.width(), g.begin() + static_cast<ptrdiff_t>(y) * gray.width());
    const int step = std::max(1, std::max(gray.width(), gray.height()) / 128);
    TModelMesh m = HeightmapMesh(g, gray.width(), gray.height(), 3000, 28, 3000, step);
    // The ramp texture is indexed by height.
    for (TMeshVertex& v : m.vertices) {
      v.u = std::clamp(v.y / 28, 0.0f, 1.0f);
      v.v = 0.5f;
    }
    fTerrainGeom->SetModelMesh(m);
    ++fTerrainBuilds;
    if (fBuildLabel) fBuildLabel->setText(QString::number(fTerrainBuilds));
    if (!fFloaters.empty()) {
      fFloaters.back().x = 0;  // the terrain comes back under the boat
      fFloaters.back().y = 0;
    }
    for (TFloater& f : fFloaters)
      if (f.node == fTerrain) f.x = 0, f.y = 0;
    SetNodePosition(fTerrain, 0, 0, 0);
  }
  if (model) SetProp(model, "visible", bVisible);
}

// --- the frame
float TFormSailboatDemo::WaveHeightAt(float x, float y) {
  float h = 0, pitch = 0;
  fSeas[0].calcWaveAmplitudeAndPitch(TVec3{x, 0, y}, 0, h, pitch);
  return h;
}

void TFormSailboatDemo::ScheduleTick() {
  if (fShownGen < fTickGen) return;  // a frame of the previous step is still to come
  const qint64 since = fSinceTick.isValid() ? fSinceTick.elapsed() : kMinTickMs;
  fFrameTimer.start(static_cast<int>(std::max<qint64>(0, kMinTickMs - since)));
}

void TFormSailboatDemo::FrameTick() {
  // Without a frame shown, the next try is a quarter second away.
  fFrameTimer.start(kLostFrameMs);
  if (!isVisible()) return;
  if (fShownGen < fTickGen && fSinceTick.isValid() && fSinceTick.elapsed() < kLostFrameMs) return;
  ++fTickGen;
  fSinceTick.start();
  QElapsedTimer spent;
  spent.start();
  ++fFrameCount;
  Begin3DChange();
  const float a = static_cast<float>(fCap), s = static_cast<float>(fSpeed);
  const float dx = static_cast<float>(std::sin(a * kPi / 180) * s * 0.003);
  const float dy = static_cast<float>(std::cos(a * kPi / 180) * s * 0.003);
  const bool moveBoat = swMoveBoat->isChecked();
  if (moveBoat)
    for (TOceanSurface& sea : fSeas) sea.MoveTextureBy(dx, dy);

  // The boat rides the waves: its height, its pitch along its course, a little lower when heeled.
  float amp = 0, pitch = 0;
  if (fSeas[0].calcWaveAmplitudeAndPitch(TVec3{0, 0, 0}, -a, amp, pitch)) {
    double heel = std::fabs(fHeel);
    if (heel > 180) heel = 360 - heel;
    const double drop = -0.2 * std::sin(heel * kPi / 180);
    if (fBoatCap) {
      SetProp(fBoatCap, "y", amp * 0.95 + drop);
    }
    fBoatAttitude.setX(pitch);
    SetNodeRotation(fBoatPitch, pitch * 0.6f, 0, 0);
    if (fPitchLabel) fPitchLabel->setText(QString::asprintf("%5.1f", pitch) + "d");
  }

  // Floating things drift with the sea and bob on it; characters not fed for a while go.
  const double t = fSecondsOfDay();
  for (TFloater& f : fFloaters) {
    if (!f.node || !GetProp(f.node, "visible").toBool()) continue;
    const bool recent = f.timeTag > 0 && t - f.timeTag < kCharacterRecent;
    if (moveBoat) {
      if (f.timeTag > 0 && !recent && f.floats && !f.isMark) {
        SetProp(f.node, "visible", false);
        continue;
      }
      if (!recent) f.x -= dx, f.y -= dy;
    }
    const float h = f.floats ? WaveHeightAt(f.x, f.y) - 0.03f + f.lift : f.lift;
    SetNodePosition(f.node, f.x, h, f.y);
  }
  if (moveBoat) UpdateWake(dx, dy);
  if (fFrameCount % 100 == 0 && swClouds->isChecked()) UpdateClouds(true);
  if (swDolphin->isChecked()) AnimateWildlife();
  // Wing beats, each bird a little out of step with the next.
  for (size_t i = 0; i < fBirds.size(); ++i)
    if (GetProp(fBirds[i]->parent(), "visible").toBool())
      SetProp(fBirds[i], "flap", 26 * std::sin(fFrameCount * 0.5 + i * 1.3) + 2);

  fWindArrow.Render();
  if (fArrowGeom) fArrowGeom->SetPlaneMesh(fWindArrow);
  PushSeas();
  // One step of each wave clock per frame, here on the window's thread: the updates just
  // started took their time with them.
  fWaveSystem1.IncTime();
  fWaveSystem2.IncTime();
  PushHorizon();
  PushLines();
  FlushSceneChanges();
  End3DChange();
  const double ms = spent.nsecsElapsed() / 1e6;
  fTickMsTotal += ms;
  fTickMsMax = std::max(fTickMsMax, ms);
}

void TFormSailboatDemo::PushSeas() {
  TMeshGeometry* lines = fLines.empty() ? nullptr : fLines.front().geom;
  for (int i = 0; i < 5; ++i) {
    TMeshGeometry* g = fSeaGeoms[i];
    const bool withLines = i == 0 && lines && fSeas[0].fShowlines;
    fSeas[i].Render([g, withLines, lines](const TPlaneMesh& m) {
      if (g) g->SetPlaneMesh(m, true);
      if (withLines) lines->SetPlaneLines(m);
    });
  }
}

void TFormSailboatDemo::UpdateWake(float dx, float dy) {
  for (TBubble& b : fBubbles) b.x -= dx, b.y -= dy;
  // Foam only behind a moving boat: at rest the bubbles would pile up at the stern.
  if (fFrameCount % 7 == 0 && (dx != 0 || dy != 0)) {
    std::uniform_int_distribution<int> r20(0, 19), r10(0, 9);
    TBubble b;
    b.w = (r20(fRandom) + 10) / 150.0f;
    b.d = (r20(fRandom) + 10) / 150.0f;
    b.x = (r10(fRandom) - 5) / 20.0f;
    b.y = (r10(fRandom) - 5) / 20.0f;
    b.opacity = 0.1f;
    fBubbles.push_back(b);
    // Over 121 things on the sea, old bubbles fade and a few go.
    if (fBubbles.size() + fFloaters.size() > 121) {
      auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(fRandom); };
      if (const size_t i = pick(100); i < fBubbles.size()) fBubbles[i].opacity = 0.4f;
      if (const size_t i = pick(50); i < fBubbles.size()) fBubbles[i].opacity = 0.2f;
      for (int n : {100, 50, 20})
        if (const size_t i = pick(n); i < fBubbles.size()) fBubbles.erase(fBubbles.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (!fBubbleTable) return;
  std::vector<TInstance> inst;
  for (const TBubble& b : fBubbles) {
    TInstance i;
    i.position = QVector3D(b.x, WaveHeightAt(b.x, b.y) + 0.01f, -b.y);
    // The template is a disk of radius 1: foam flecks a few tenths of a unit wide.
    i.scale = QVector3D(b.w, 0.5f, b.d);
    i.color = QColor::fromRgbF(1, 1, 1, b.opacity);
    inst.push_back(i);
  }
  fBubbleTable->SetInstances(std::move(inst));
}

void TFormSailboatDemo::UpdateClouds(bool step) {
  if (fClouds.empty()) {
    // 15 clouds of a few puffs each, within 100 units of the boat.
    std::uniform_real_distribution<float> u(-1, 1);
    for (int c = 0; c < 15; ++c) {
      const float cx = 100 * u(fRandom), cy = 100 * u(fRandom), size = 4 + 3 * u(fRandom);
      const int puffs = 5 + c % 3;
      for (int p = 0; p < puffs; ++p)
        fClouds.push_back(TCloud{cx + size * 1.3f * u(fRandom), cy + size * 0.6f * u(fRandom),
                                 size * 0.25f * std::fabs(u(fRandom)), size * (0.6f + 0.4f * std::fabs(u(fRandom)))});
    }
  }
  if (step) {
    // The wind carries them; past the limits they come back on the other side.
    for (TCloud& c : fClouds) {
      c.x += 100 * 0.01f;
      if (c.x > 100) c.x -= 200;
    }
  }
  if (!fCloudTable) return;
  std::vector<TInstance> inst;
  for (const TCloud& c : fClouds) {
    TInstance i;
    i.position = QVector3D(c.x, fCloudsY + c.h, -c.y);
    i.scale = QVector3D(c.size, c.size * 0.45f, c.size * 0.8f);
    inst.push_back(i);
  }
  fCloudTable->SetInstances(std::move(inst));
}

void TFormSailboatDemo::AnimateWildlife() {
  const float f = fTimeDolphinAnim * 7 * static_cast<float>(kPi);
  if (fDolphinModel) {
    // Leaping: up and down, nose following the arc.
    SetProp(fDolphinModel, "y", 0.35f * std::sin(f) + 0.3f);
    SetNodeRotation(fDolphinModel, static_cast<float>(std::cos(f) * 180 / kPi / 2), 0, 0);
  }
  if (fDolphins) {
    const QVector3D p = GetProp(fDolphins, "scenePosition").value<QVector3D>();
    const QVector3D local = GetProp(fDolphins, "position").value<QVector3D>();
    const float boatY = fBoatCap ? GetProp(fBoatCap, "y").toFloat() : 0;
    SetProp(fDolphins, "position", QVector3D(local.x(), WaveHeightAt(p.x(), -p.z()) - boatY, local.z()));
  }
  if (fWhale && GetProp(fWhale, "visible").toBool() && fWhaleModel) {
    const float g = fTimeDolphinAnim * 3 * static_cast<float>(kPi);
    // It breaches: up to 1.3 above the sea and 1.1 under it, rolling over 3 degrees a frame.
    SetProp(fWhaleModel, "y", 1.2f * std::sin(g) + 0.1f);
    const QVector3D r = GetProp(fWhaleModel, "eulerRotation").value<QVector3D>();
    SetNodeRotation(fWhaleModel, std::fmod(r.x() + 3, 360.0f), r.y(), r.z());
  }
  fTimeDolphinAnim += 0.01f;
}

void TFormSailboatDemo::OnFpsTimer() {
  const double secs = fLastFPS.restart() / 1000.0;
  const int frames = fFrameCount - fLastFPScount;
  fLastFPScount = fFrameCount;
  fFPS = secs > 0 && frames > 0 ? frames / secs : 0;
  if (fFpsLabel) fFpsLabel->setText("fps: " + QString::asprintf("%4.0f", fFPS).trimmed());
}

void TFormSailboatDemo::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (fFirstShow) {
    fFirstShow = false;
    try {
      if (fStateBox) fStateBox->ReadStateFromIni();
    } catch (...) {
      // A damaged state file leaves the defaults.
    }
    ApplyCamera();
  }
}

void TFormSailboatDemo::hideEvent(QHideEvent* e) { QWidget::hideEvent(e); }

void TFormSailboatDemo::SetMoveBoat(bool on) { swMoveBoat->setChecked(on); }

void TFormSailboatDemo::PushSail(bool& dirty, TzelSailSurface& sail, TMeshGeometry* g) {
  if (!dirty || !g) return;
  dirty = false;
  MirrorBackFace(sail);
  g->SetPlaneMesh(sail);
}

void TFormSailboatDemo::PushLines() {
  // The wire lines of the meshes whose ShowLines is on, in their MaterialLines colour.
  for (const TLinesModel& l : fLines) {
    if (!l.model) continue;
    const bool on = *l.show;
    SetProp(l.model, "visible", on);
    if (!on) continue;
    if (l.material) {
      const TColorMaterial& c = *l.color;
      SetProp(l.material, "baseColor", QColor::fromRgbF(c.r, c.g, c.b, c.a));
    }
    // The main sea's lines go up with its heights, before its next update starts.
    if (l.geom && l.mesh != &fSeas[0]) l.geom->SetPlaneLines(*l.mesh);
  }
}

void TFormSailboatDemo::PushHorizon() {
  // The horizon's texture lies on the same 10-unit repeat as the sea's and slides with it.
  if (!fHorizonGeom) return;
  const float su = fSeas[0].TextureOffsetU() * kSeaTiles[0].w / kSeaTextureUnits;
  const float sv = fSeas[0].TextureOffsetV() * kSeaTiles[0].h / kSeaTextureUnits;
  if (fHorizonBuilt && su == fHorizonU && sv == fHorizonV) return;
  const bool sameTriangles = fHorizonBuilt;
  fHorizonBuilt = true;
  fHorizonU = su, fHorizonV = sv;
  // A ring from just inside the tiles' square out to the horizon: under the sea it would only
  // be drawn to be painted over (the renderer here is the processor).
  constexpr int kSegments = 48;
  TModelMesh m;
  m.vertices.reserve(2 * kSegments);
  auto add = [&](float x, float north) {
    TMeshVertex v;
    v.x = x, v.y = 0, v.z = -north;
    v.nx = 0, v.ny = 1, v.nz = 0;
    v.u = x / kSeaTextureUnits + su;
    v.v = -north / kSeaTextureUnits + sv;
    m.vertices.push_back(v);
  };
  for (int i = 0; i < kSegments; ++i) {
    const double a = i * 2 * kPi / kSegments, c = std::cos(a), s = std::sin(a);
    add(static_cast<float>(kHorizonInner * c), static_cast<float>(kHorizonInner * s));
    add(static_cast<float>(kHorizonRadius * c), static_cast<float>(kHorizonRadius * s));
  }
  // Counter-clockwise seen from above: its faces look up.
  for (uint32_t i = 0; i < kSegments; ++i) {
    const uint32_t in = 2 * i, out = in + 1, in2 = 2 * ((i + 1) % kSegments), out2 = in2 + 1;
    m.indices.insert(m.indices.end(), {in, out, out2, in, out2, in2});
  }
  fHorizonGeom->SetModelMesh(m, sameTriangles);
}
