// The 3D window's controls panel (camera, visibility, boat, waves, objects) and its pointer
// input: gestures, mouse drag, wheel.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QQuickView>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "util/state_box.h"
#include "view3d/ui/form_sailboat_demo.h"

namespace {
// Slider positions per step of a value slider: the handle moves smoothly while the value
// itself stays a number the slider only shows.
constexpr int kPositionsPerStep = 10;
}  // namespace

TValueSlider::TValueSlider(QWidget* parent, const QString& name, double min, double max,
                           double step, double start, const char* format)
    : QWidget(parent), fMin(min), fMax(max), fValue(std::clamp(start, min, max)), fFormat(format) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  fSlider = new QSlider(Qt::Horizontal, this);
  setObjectName(name);
  const int steps = std::max(1, static_cast<int>(std::lround((max - min) / step)));
  fSlider->setRange(0, steps * kPositionsPerStep);
  fSlider->setSingleStep(kPositionsPerStep);
  fSlider->setPageStep(kPositionsPerStep * std::max(1, steps / 10));
  fLabel = new QLabel(this);
  fLabel->setMinimumWidth(52);
  fLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lay->addWidget(fSlider, 1);
  lay->addWidget(fLabel);
  ShowPosition();
  // The player moved the handle: the value follows it.
  connect(fSlider, &QSlider::valueChanged, this, [this](int pos) {
    if (fShowing) return;
    SetValueFrom(fMin + (fMax - fMin) * pos / fSlider->maximum(), false);
  });
  RefreshLabel();
}

void TValueSlider::setValue(double v) { SetValueFrom(v, true); }

void TValueSlider::SetValueFrom(double v, bool moveHandle) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, fMin, fMax);
  if (v == fValue) return;
  fValue = v;
  if (moveHandle) ShowPosition();
  RefreshLabel();
  if (OnChange) OnChange(fValue);
}

void TValueSlider::ShowPosition() {
  fShowing = true;
  const double f = fMax > fMin ? (fValue - fMin) / (fMax - fMin) : 0;
  fSlider->setValue(static_cast<int>(std::lround(f * fSlider->maximum())));
  fShowing = false;
}

void TValueSlider::RefreshLabel() {
  const double v = fShown ? fShown(value()) : value();
  fLabel->setText(QString::asprintf(fFormat, v).trimmed());
}

namespace {

// The controls panel: light text on a dark, half-transparent band. Every rule names its
// widgets, so no background reaches a child it was not meant for.
const char* const kPanelStyle = R"(
#panelBackground { background: rgba(0, 0, 0, 160); }
#panelBackground QLabel { color: #f2f5f7; background: transparent; }
#panelBackground QTabWidget::pane { background: #20262c; border: 1px solid #4a5560; }
#panelBackground QTabWidget > QWidget { background: #20262c; }
#panelBackground QTabBar::tab { background: #2b3238; color: #f2f5f7; padding: 4px 12px;
                                border: 1px solid #4a5560; }
#panelBackground QTabBar::tab:selected { background: #4a5864; }
#panelBackground QPushButton, #panelBackground QToolButton {
  background: #38424b; color: #f2f5f7; border: 1px solid #707b85; border-radius: 3px;
  padding: 3px 10px; }
#panelBackground QPushButton:pressed, #panelBackground QToolButton:pressed { background: #56626c; }
#panelBackground QComboBox, #panelBackground QDoubleSpinBox {
  background: #2b3238; color: #f2f5f7; border: 1px solid #707b85; padding: 1px 4px; }
#panelBackground QComboBox QAbstractItemView {
  background: #2b3238; color: #f2f5f7; selection-background-color: #4a5864; }
)";

TSwitch* AddSwitch(QFormLayout* form, QWidget* parent, const char* name, const QString& label,
                   bool on) {
  auto* s = new TSwitch(parent);
  s->setObjectName(name);
  s->setChecked(on);
  form->addRow(label, s);
  return s;
}

// Scene parts the "Object" chooser moves, by the names the player sees.
const char* ObjectSceneName(const QString& choice) {
  static const std::pair<const char*, const char*> names[] = {
      {"Hull", "boatModel"},           {"Main", "MainSail"},
      {"Jib", "JibSail"},              {"dummyMain", "dummyMain"},
      {"dummyJib", "dummyJib"},        {"Boom", "dummyBoom"},
      {"dummyBoom", "dummyBoom"},      {"dummyBoat", "dummyBoatCap"},
      {"cubeJibStay", "cubeJibStay"},  {"heightmapTerrain", "heightmapTerrain"},
      {"Clouds", "GBEClouds1"},        {"dummyCrew", "dummyCrew"},
      {"dummyRudder", "dummyRudder"}};
  for (const auto& [shown, scene] : names)
    if (choice == shown) return scene;
  return "boatModel";
}

}  // namespace

void TFormSailboatDemo::BuildControls() {
  // The drawer button and the close button float over the view; the panel slides up from the
  // bottom with a half-transparent black band behind it.
  auto* bar = new QWidget(this);
  auto* barLay = new QHBoxLayout(bar);
  barLay->setContentsMargins(6, 4, 6, 4);
  fDrawerButton = new QPushButton(QString::fromUtf8("\u2630"), bar);
  fDrawerButton->setFixedSize(36, 28);
  auto* close = new QPushButton(tr("Close"), bar);
  connect(close, &QPushButton::clicked, this, [this] {
    if (OnShowMainWindow) OnShowMainWindow();
    hide();
  });
  fPitchLabel = new QLabel(bar);
  fPitchLabel->setMinimumWidth(80);
  barLay->addWidget(fDrawerButton);
  barLay->addWidget(close);
  barLay->addWidget(new QLabel(tr("pitch"), bar));
  barLay->addWidget(fPitchLabel);
  barLay->addWidget(new QLabel(tr("terrain builds"), bar));
  fBuildLabel = new QLabel(bar);
  barLay->addWidget(fBuildLabel);
  barLay->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);

  fPanelBackground = new QWidget(this);
  fPanelBackground->setObjectName("panelBackground");
  fPanelBackground->setAttribute(Qt::WA_StyledBackground);
  fPanelBackground->setStyleSheet(kPanelStyle);
  auto* bgLay = new QVBoxLayout(fPanelBackground);
  bgLay->setContentsMargins(4, 4, 4, 4);
  fPanel = new QTabWidget(fPanelBackground);
  fPanel->setObjectName("ListBox1");
  bgLay->addWidget(fPanel);
  // The panel's own close button, in the corner of its tabs.
  fPanelClose = new QToolButton(fPanel);
  fPanelClose->setObjectName("btnClosePanel");
  fPanelClose->setText(QString::fromUtf8("\u2715"));
  fPanelClose->setToolTip(tr("Close"));
  static_cast<QTabWidget*>(fPanel)->setCornerWidget(fPanelClose, Qt::TopRightCorner);
  connect(fPanelClose, &QToolButton::clicked, this, [this] { fPanelBackground->hide(); });
  layout()->addWidget(fPanelBackground);
  auto* tabs = static_cast<QTabWidget*>(fPanel);
  fPanelBackground->setMaximumHeight(230);

  // Camera
  auto* cam = new QWidget(tabs);
  auto* fc = new QFormLayout(cam);
  fGestureLabel = new QLabel(cam);
  swDesignCamera = new TSwitch(cam);
  swDesignCamera->setObjectName("swDesignCamera");
  auto* dc = new QWidget(cam);
  auto* dcl = new QHBoxLayout(dc);
  dcl->setContentsMargins(0, 0, 0, 0);
  dcl->addWidget(swDesignCamera);
  dcl->addWidget(fGestureLabel, 1);
  fc->addRow(tr("design camera"), dc);
  tbViewAng = new TValueSlider(cam, "tbAngleOfView", 10, 90, 1, 35, "%5.0fo");
  fc->addRow(tr("View Ang"), tbViewAng);
  tbAzimuth = new TValueSlider(cam, "tbCameraAz", 0, 360, 1, 90, "%5.0f");
  fc->addRow(tr("Azimuth"), tbAzimuth);
  // Starts at 18 (about 9 units up, 30 degrees down on the boat): at 35 the camera stands 31
  // units over a 4.5-unit boat and looks almost straight down on a speck.
  tbElevation = new TValueSlider(cam, "tbCameraElev", 0, 100, 1, 18, "%5.0f");
  tbElevation->fShown = [](double e) { return CameraHeight(e); };
  tbElevation->RefreshLabel();
  fc->addRow(tr("Elevation"), tbElevation);
  auto* rnd = new QPushButton(tr("randomize waves"), cam);
  fFpsLabel = new QLabel("fps: 0", cam);
  auto* rw = new QWidget(cam);
  auto* rwl = new QHBoxLayout(rw);
  rwl->setContentsMargins(0, 0, 0, 0);
  rwl->addWidget(rnd);
  rwl->addWidget(fFpsLabel, 1);
  fc->addRow(QString(), rw);
  tabs->addTab(cam, tr("Camera"));
  for (TValueSlider* s : {tbViewAng, tbAzimuth, tbElevation}) s->OnChange = [this](double) { ApplyCamera(); };
  connect(rnd, &QPushButton::clicked, this, [this] { RandomizeWaves(); });
  // The design camera looks at the whole scene from high up, away from the boat.
  swDesignCamera->OnSwitch = nullptr;
  connect(swDesignCamera, &QAbstractButton::toggled, this, [this](bool on) {
    if (!fCamera) return;
    if (on) {
      SetProp(fCamera, "position", QVector3D(0, 60, 90));
      SetProp(fCamera, "eulerRotation", QVector3D(-33, 0, 0));
    } else {
      ApplyCamera();
    }
  });

  // Visibility
  auto* vis = new QWidget(tabs);
  auto* fv = new QFormLayout(vis);
  swUseRamp = AddSwitch(fv, vis, "cbUseRamp", tr("Use ramp"), true);
  swClouds = AddSwitch(fv, vis, "cbClouds", tr("Clouds"), true);
  tbOpacity = new TValueSlider(vis, "tbOpacite", 0, 1, 0.01, 0.94, "%5.2f");
  fv->addRow(tr("Opacité"), tbOpacity);
  swDolphin = AddSwitch(fv, vis, "cbShowDolphin", tr("Dolphin"), true);
  swMoveBoat = AddSwitch(fv, vis, "swMoveBoat", tr("move boat"), true);
  swWindArrow = AddSwitch(fv, vis, "cbShowWindArrow", tr("Wind arrow"), true);
  tabs->addTab(vis, tr("Visibility"));
  connect(swUseRamp, &QAbstractButton::toggled, this, [this](bool on) {
    if (fTerrainRamp)
      SetProp(fTerrainRamp, "source", QUrl(on ? "qrc:/view3d/pictures/terrainRamp.png"
                                                  : "qrc:/view3d/pictures/terrainPlain.png"));
  });
  connect(swClouds, &QAbstractButton::toggled, this, [this](bool on) {
    if (QObject* c = SceneObject("GBEClouds1")) SetProp(c, "visible", on);
    if (on) {
      fCloudsY = std::uniform_real_distribution<float>(10, 20)(fRandom);
      UpdateClouds(false);
    }
  });
  tbOpacity->OnChange = [this](double v) {
    if (QObject* sea = SceneObject("OceanSurface"))
      for (QObject* m : sea->findChildren<QObject*>())
        if (m->metaObject()->indexOfProperty("alphaMode") >= 0) SetProp(m, "opacity", v);
  };
  connect(swDolphin, &QAbstractButton::toggled, this, [this](bool on) {
    if (fDolphins) SetProp(fDolphins, "visible", on);
    TFloater* whale = FloaterByIndex(10);
    if (whale && whale->node) {
      SetProp(whale->node, "visible", on);
      if (on) whale->timeTag = 0;  // shown by the switch, not by a feed
    }
  });
  connect(swWindArrow, &QAbstractButton::toggled, this, [this](bool on) {
    if (fWindArrowNode) SetProp(fWindArrowNode, "visible", on);
  });

  // Boat
  auto* boat = new QWidget(tabs);
  auto* fb = new QFormLayout(boat);
  tbCourse = new TValueSlider(boat, "tbCourse", 0, 360, 1, 0, "%5.1f");
  tbSpeed = new TValueSlider(boat, "tbSpeed", 0, 60, 0.1, 0, "%5.1f");
  tbHeel = new TValueSlider(boat, "tbHeel", -90, 90, 1, 0, "%5.1f");
  tbSail1 = new TValueSlider(boat, "tbSail1", -90, 90, 1, 0, "%5.0f");
  tbSail2 = new TValueSlider(boat, "tbSail2", -90, 90, 1, 0, "%5.0f");
  fb->addRow(tr("Course"), tbCourse);
  fb->addRow(tr("speed"), tbSpeed);
  fb->addRow(tr("Heel"), tbHeel);
  fb->addRow(tr("Main"), tbSail1);
  fb->addRow(tr("Jib"), tbSail2);
  tabs->addTab(boat, tr("Boat"));
  tbCourse->OnChange = [this](double v) {
    fCap = v;
    SetNodeRotation(fBoatCap, 0, static_cast<float>(-v), 0);
  };
  tbHeel->OnChange = [this](double v) {
    fHeel = v;
    SetNodeRotation(fBoatHeel, 0, 0, static_cast<float>(-v));
  };
  tbSpeed->OnChange = [this](double v) { fSpeed = v; };

  // Wave
  auto* wave = new QWidget(tabs);
  auto* fw = new QFormLayout(wave);
  cbWave = new QComboBox(wave);
  for (int k = 1; k <= 5; ++k) cbWave->addItem(QString("Wave %1").arg(k));
  cbWave->setCurrentIndex(2);
  fw->addRow(tr("Wave"), cbWave);
  tbAmplitude = new TValueSlider(wave, "tbAmplitude", 0, 30, 0.01, 0, "%6.2f");
  tbLongueur = new TValueSlider(wave, "tbLongueur", 0, 20, 0.1, 0, "%5.1f");
  tbVitesse = new TValueSlider(wave, "tbVitesse", 0, 20, 0.1, 0, "%5.1f");
  fw->addRow(tr("Amplitude"), tbAmplitude);
  fw->addRow(tr("Longueur"), tbLongueur);
  fw->addRow(tr("Vitesse"), tbVitesse);
  auto* origin = new QWidget(wave);
  auto* ol = new QHBoxLayout(origin);
  ol->setContentsMargins(0, 0, 0, 0);
  for (auto [box, text] : {std::pair{&sbX, "X :"}, {&sbY, "Y :"}, {&sbZ, "Z :"}}) {
    *box = new QDoubleSpinBox(origin);
    (*box)->setRange(-10000, 10000);
    ol->addWidget(new QLabel(text, origin));
    ol->addWidget(*box);
  }
  auto* set = new QPushButton(tr("set"), origin);
  ol->addWidget(set);
  swLines = new TSwitch(origin);
  swLines->setObjectName("swLines");
  ol->addWidget(new QLabel(tr("Lignes"), origin));
  ol->addWidget(swLines);
  fw->addRow(QString(), origin);
  tabs->addTab(wave, tr("Wave"));
  connect(cbWave, &QComboBox::currentIndexChanged, this, [this] { LoadWaveSliders(); });
  for (TValueSlider* s : {tbAmplitude, tbLongueur, tbVitesse}) s->OnChange = [this](double) { StoreWaveSliders(); };
  connect(set, &QPushButton::clicked, this, [this] {
    const int k = std::max(0, cbWave->currentIndex());
    fSeas[0].WaitForUpdate();
    fWaveSystem1.fOrigine[k] = TVec3{static_cast<float>(sbX->value()), static_cast<float>(sbY->value()),
                                     static_cast<float>(sbZ->value())};
  });
  connect(swLines, &QAbstractButton::toggled, this, [this](bool on) {
    // The main sea's wire lines, drawn over it from the next frame.
    fSeas[0].fShowlines = on;
  });

  // Object
  auto* obj = new QWidget(tabs);
  auto* fo = new QFormLayout(obj);
  cbObject = new QComboBox(obj);
  cbObject->addItems({"Hull", "Main", "Jib", "dummyMain", "dummyJib", "Boom", "dummyBoom", "dummyBoat",
                      "cubeJibStay", "heightmapTerrain", "Clouds", "dummyCrew", "dummyRudder"});
  fo->addRow(tr("Object"), cbObject);
  tbObjX = new TValueSlider(obj, "tbObjX", -3, 3, 0.01, 0, "%5.2f");
  tbObjY = new TValueSlider(obj, "tbObjY", -3, 3, 0.01, 0, "%5.2f");
  tbObjZ = new TValueSlider(obj, "tbObjZ", -3, 3, 0.01, 0, "%5.2f");
  fo->addRow("X", tbObjX);
  fo->addRow("Y", tbObjY);
  fo->addRow("Z", tbObjZ);
  tabs->addTab(obj, tr("Object"));
  auto loadObject = [this] {
    QObject* o = SceneObject(ObjectSceneName(cbObject->currentText()));
    if (!o) return;
    const QVector3D p = GetProp(o, "position").value<QVector3D>();
    fLoadingSliders = true;
    tbObjX->setValue(p.x());
    tbObjY->setValue(p.y());
    tbObjZ->setValue(p.z());
    fLoadingSliders = false;
  };
  connect(cbObject, &QComboBox::currentIndexChanged, this, loadObject);
  for (TValueSlider* s : {tbObjX, tbObjY, tbObjZ})
    s->OnChange = [this](double) {
      if (fLoadingSliders) return;
      if (QObject* o = SceneObject(ObjectSceneName(cbObject->currentText())))
        SetProp(o, "position", QVector3D(static_cast<float>(tbObjX->value()), static_cast<float>(tbObjY->value()),
                                             static_cast<float>(tbObjZ->value())));
    };

  connect(fDrawerButton, &QPushButton::clicked, this,
          [this] { fPanelBackground->setVisible(!fPanelBackground->isVisible()); });

  // Remembered between runs: camera, sea opacity and the visibility switches.
  fStateBox = new TfmxStateBox(this);
  fStateBox->Loaded();
  fStateBox->SetSaveFormPosition(true);
  fStateBox->SetCompList({"cbUseRamp", "cbClouds", "cbShowDolphin", "cbShowWindArrow"});
  // The sliders keep their values as numbers, written by the window itself under the same
  // names. Values saved under the earlier names (whole numbers of each slider's step) are read
  // once when the new name is missing, and are dropped at the next write.
  fStateBox->OnCustomSave = [this](TfmxStateBox* box, QSettings& ini) {
    ini.beginGroup(box->SectionName());
    for (const TStoredSlider& k : StoredSliders()) {
      ini.setValue(k.key, QString::number(k.slider->value(), 'g', 10));
      ini.remove(k.oldKey);
    }
    for (const auto& [oldKey, sw] : OldSwitchKeys()) ini.remove(oldKey);
    ini.endGroup();
  };
  fStateBox->OnCustomRetrieve = [this](TfmxStateBox* box, QSettings& ini) {
    ini.beginGroup(box->SectionName());
    for (const TStoredSlider& k : StoredSliders()) {
      bool ok = false;
      if (ini.contains(k.key)) {
        const double v = ini.value(k.key).toString().toDouble(&ok);
        if (ok) k.slider->setValue(v);
      } else if (ini.contains(k.oldKey)) {
        const double v = ini.value(k.oldKey).toString().toDouble(&ok);
        if (ok) k.slider->setValue(v * k.oldStep);
      }
    }
    for (const auto& [oldKey, sw] : OldSwitchKeys())
      if (!ini.contains(sw->objectName()) && ini.contains(oldKey))
        sw->setChecked(ini.value(oldKey).toBool());
    ini.endGroup();
  };
  if (fDolphins) SetProp(fDolphins, "visible", swDolphin->isChecked());
  if (TFloater* whale = FloaterByIndex(10); whale && whale->node) SetProp(whale->node, "visible", swDolphin->isChecked());
  ApplyCamera();
}

std::vector<TFormSailboatDemo::TStoredSlider> TFormSailboatDemo::StoredSliders() const {
  return {{"tbAngleOfView", "tbViewAng", 1, tbViewAng},
          {"tbCameraElev", "tbElevation", 1, tbElevation},
          {"tbCameraAz", "tbAzimuth", 1, tbAzimuth},
          {"tbOpacite", "tbOpacity", 0.01, tbOpacity}};
}

std::vector<std::pair<QString, TSwitch*>> TFormSailboatDemo::OldSwitchKeys() const {
  return {{"swUseRamp", swUseRamp}, {"swClouds", swClouds}, {"swDolphin", swDolphin},
          {"swWindArrow", swWindArrow}};
}

void TFormSailboatDemo::LoadWaveSliders() {
  if (!cbWave) return;
  const int k = std::max(0, cbWave->currentIndex());  // no choice: wave 1
  fLoadingSliders = true;
  tbAmplitude->setValue(fWaveSystem1.fAmplitude[k]);
  tbLongueur->setValue(fWaveSystem1.fLongueur[k]);
  tbVitesse->setValue(fWaveSystem1.fVitesse[k]);
  sbX->setValue(fWaveSystem1.fOrigine[k].x);
  sbY->setValue(fWaveSystem1.fOrigine[k].y);
  sbZ->setValue(fWaveSystem1.fOrigine[k].z);
  fLoadingSliders = false;
}

void TFormSailboatDemo::StoreWaveSliders() {
  if (fLoadingSliders || !cbWave) return;
  const int k = std::max(0, cbWave->currentIndex());
  fSeas[0].WaitForUpdate();
  fWaveSystem1.fAmplitude[k] = static_cast<float>(tbAmplitude->value());
  fWaveSystem1.fLongueur[k] = static_cast<float>(tbLongueur->value());
  fWaveSystem1.fVitesse[k] = static_cast<float>(tbVitesse->value());
}

void TFormSailboatDemo::SetSwitch(const char* name, bool on) {
  for (TSwitch* s : {swDesignCamera, swUseRamp, swClouds, swDolphin, swMoveBoat, swWindArrow, swLines})
    if (s && s->objectName() == name) s->setChecked(on);
}

void TFormSailboatDemo::ApplyPanDelta(double dx, double dy) {
  double az = tbAzimuth->value() + dx / 5;
  // Wrapped into the slider's range: 350 turned by +20 is 10.
  while (az > tbAzimuth->maximum()) az -= tbAzimuth->maximum();
  while (az < tbAzimuth->minimum()) az += tbAzimuth->maximum();
  tbAzimuth->setValue(az);
  if (dy != 0)
    tbElevation->setValue(std::clamp(tbElevation->value() * (1 + dy / 100), tbElevation->minimum(),
                                     tbElevation->maximum()));
}

void TFormSailboatDemo::PanStep(const QPointF& loc, bool first, bool last) {
  // The first and the last event of a pan only record where the finger is.
  if (first || last || fLastPanLocation.isNull())
    fLastPanLocation = loc;
  else
    ApplyPanDelta(loc.x() - fLastPanLocation.x(), loc.y() - fLastPanLocation.y());
  fLastPanLocation = last ? QPointF(0, 0) : loc;
}

void TFormSailboatDemo::ZoomStep(int distance, bool first, bool last) {
  if (!(first || last || fLastDistance == 0) && distance > 0) {
    const double ratio = static_cast<double>(distance) / fLastDistance;
    if (ratio > 0)
      tbViewAng->setValue(std::clamp(tbViewAng->value() * ratio, tbViewAng->minimum(), tbViewAng->maximum()));
  }
  fLastDistance = last ? 0 : distance;
}

void TFormSailboatDemo::wheelEvent(QWheelEvent* e) {
  if (!fPanelBackground->isVisible()) ChangeZoom(e->angleDelta().y());
  e->accept();
}

bool TFormSailboatDemo::eventFilter(QObject* o, QEvent* e) {
  if (o != fView) return QWidget::eventFilter(o, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      fMouseDragBeginPt = m->position();
      fMouseDragging = true;
      return false;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (fMouseDragging) {
        const QPointF d = m->position() - fMouseDragBeginPt;
        ApplyPanDelta(d.x(), d.y());
        fMouseDragBeginPt = m->position();
      }
      if (e->type() == QEvent::MouseButtonRelease) fMouseDragging = false;
      return false;
    }
    case QEvent::Wheel:
      wheelEvent(static_cast<QWheelEvent*>(e));
      return true;
    // Fingers on the view: one finger pans the camera, two zoom by their distance.
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* t = static_cast<QTouchEvent*>(e);
      const bool first = e->type() == QEvent::TouchBegin, last = e->type() == QEvent::TouchEnd;
      if (t->pointCount() == 1) {
        fGestureLabel->setText("pan");
        PanStep(t->point(0).position(), first, last);
      } else if (t->pointCount() == 2) {
        fGestureLabel->setText("zoom");
        const QPointF d = t->point(0).position() - t->point(1).position();
        ZoomStep(static_cast<int>(std::hypot(d.x(), d.y())), first, last);
      } else {
        fGestureLabel->setText("gesture?");
      }
      e->accept();
      return true;
    }
    default:
      return false;
  }
}

bool TFormSailboatDemo::JibShown() const {
  return fJibModel && GetProp(fJibModel, "visible").toBool();
}

QString TFormSailboatDemo::JibTexture() const {
  QObject* tex = SceneObject("jibTexture");
  return tex ? GetProp(tex, "source").toUrl().fileName() : QString();
}

double TFormSailboatDemo::ViewAngle() const { return tbViewAng->value(); }
double TFormSailboatDemo::Azimuth() const { return tbAzimuth->value(); }
double TFormSailboatDemo::Elevation() const { return tbElevation->value(); }
