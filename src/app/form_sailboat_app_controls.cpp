// The main window's widgets and what the controls and keys do.
#include <QGestureEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QSensor>
#include <QVBoxLayout>
#include <cmath>

#include "app/form_sailboat_app.h"
#include "app/first_run_hint.h"
#include "app/label_formats.h"
#include "routing/ui/form_carta_tolvar.h"
#include "util/number_format.h"
#include "util/state_box.h"
#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_art.h"
#include "app/scene/scene_extras.h"
#endif

namespace {

// The option check boxes: object name (the window state's key), caption, shown on the options
// panel, and the settings field it writes. Kinds: v visibility, s simulation.
struct TOptionBox {
  const char* name;
  const char* caption;
  bool shown;
  char kind;
  bool TSettings::*field;
};
const TOptionBox kOptionBoxes[] = {
    {"cbShapes", "Shapes", false, 'v', &TSettings::drawShapes},
    {"chkJoints", "sheets", true, 'v', &TSettings::drawJoints},
    {"cbAABBs", "AABBs", false, 'v', &TSettings::drawAABBs},
    {"cbPairs", "Pairs", false, 'v', &TSettings::drawPairs},
    {"cbContactPoints", "Contact Points", false, 'v', &TSettings::drawContactPoints},
    {"cbContactNormals", "Contact Normals", false, 'v', &TSettings::drawContactNormals},
    {"cbContactImpulse", "Contact Impulse", false, 'v', &TSettings::drawContactImpulse},
    {"cbFrictionImpulse", "Friction Impulse", false, 'v', &TSettings::drawFrictionImpulse},
    {"cbCOMs", "Centre of Masses", false, 'v', &TSettings::drawCOMs},
    {"cbStats", "Statistics", true, 'v', &TSettings::drawStats},
    {"cbKeyInfo", "Key Information", false, 'v', &TSettings::drawKeyInfo},
    {"cbShowWake", "Wake", true, 'v', &TSettings::drawWake},
    {"cbShowSeaTiles", "Sea surface", true, 'v', &TSettings::drawSeaTiles},
    {"cbShowTrueWindArrow", "True wind", true, 'v', &TSettings::drawTrueWind},
    {"cbShowApparentWindArrow", "Apparent wind", true, 'v', &TSettings::drawAppWind},
    {"cbShowPositionalInfo", "Position", true, 'v', &TSettings::showPosition},
    {"cbShowCamber", "sail draft", true, 'v', &TSettings::showCamber},
    {"cbThinAirfoil", "Thin Airfoil Theory", false, 'v', &TSettings::useThinAirfoilTheory},
    {"cbShowSailTensions", "Sail tension", true, 'v', &TSettings::showSailTensions},
    {"cbShowWindInfo", "Wind info", true, 'v', &TSettings::showWindInfo},
    {"cbSounds", "Sounds", true, 'v', &TSettings::playSounds},
    {"cbEnableSleep", "Enable Sleep", true, 's', &TSettings::enableSleep},
    {"cbWarmStarting", "Warm Starting", true, 's', &TSettings::enableWarmStarting},
    {"cbContinuous", "Continuous Physics", true, 's', &TSettings::enableContinuousPhysics},
    {"cbSubStepping", "Sub-Stepping", true, 's', &TSettings::enableSubStepping},
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int px = 13,
                  bool bold = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  QFont f = l->font();
  f.setPixelSize(px);
  f.setBold(bold);
  l->setFont(f);
  // Value labels keep room for their widest text ("-359.9°"), so that the layout does not clip
  // them when the numbers grow.
  if (text.isEmpty() || text[0].isDigit() || text == "-")
    l->setMinimumWidth(QFontMetrics(f).horizontalAdvance("-359.9\u00B0"));
  return l;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  return b;
}

}  // namespace

TRopePicture::TRopePicture(QWidget* parent, const QPixmap& picture)
    : QWidget(parent), fPicture(picture) {
  setFixedHeight(picture.height());
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TRopePicture::SetLeft(double left) {
  fLeft = left;
  update();
}

void TRopePicture::paintEvent(QPaintEvent*) {
  // The picture's left position is measured from a point 220 px short of the lane's right end, so
  // that the rope's tail follows the track bar's thumb as the sheet is eased.
  QPainter p(this);
  p.drawPixmap(QPointF(fLeft + width() - 220, 0), fPicture);
}

namespace {

// A rope picture of the sheets: a twisted rope in the given colour, 280 x 35.
QPixmap RopePicture(QColor c) {
  QPixmap pm(280, 35);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(c.darker(160), 1));
  p.setBrush(c);
  p.drawRoundedRect(QRectF(0, 12, 280, 11), 5, 5);
  p.setPen(QPen(c.darker(200), 1.5));
  for (int x = 4; x < 280; x += 7) p.drawLine(QPointF(x, 13), QPointF(x + 5, 22));
  return pm;
}

// The three frames of the autopilot switch (off, course, wind angle), 80 x 24 each, side by side.
QImage AutopilotFrames() {
  QImage img(240, 24, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const char* texts[] = {"AUTO off", "AUTO hdg", "AUTO twa"};
  const QColor colors[] = {QColor(90, 90, 90), QColor(30, 140, 60), QColor(30, 90, 170)};
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colors[i]);
    p.drawRoundedRect(QRectF(i * 80 + 1, 1, 78, 22), 8, 8);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(i * 80, 0, 80, 24), Qt::AlignCenter, texts[i]);
  }
  return img;
}

}  // namespace

TSailPaintBox::TSailPaintBox(QWidget* parent) : QWidget(parent) {
  setObjectName("paintboxSailboat");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}
void TSailPaintBox::paintEvent(QPaintEvent* e) {
  // A frame (a step of the scene and the whole view) is made when the whole box is to be
  // painted; the overlays' own repaints (a label's new text, a panel sliding) only need the
  // view under them again, which the last frame holds. Without this every changed label cost
  // a frame: half again as many frames as the clock asked for.
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  // (QRegion::contains(QRect) only tells an overlap.)
  const bool whole =
      fFrameDue || (QRegion(rect()) - e->region()).isEmpty() || fFrame.size() != pixels;
  fFrameDue = false;
  if (whole && OnPaint) {
    if (fFrame.size() != pixels) {
      fFrame = QImage(pixels, QImage::Format_RGB32);  // the view is opaque
      fFrame.setDevicePixelRatio(dpr);
    }
    QPainter frame(&fFrame);
    OnPaint(frame);
  }
  QPainter p(this);
  for (const QRect& r : e->region()) p.drawImage(r, fFrame, QRectF(QPointF(r.topLeft()) * dpr,
                                                                     QSizeF(r.size()) * dpr));
}
QRegion TSailPaintBox::FrameRegion() const {
  QRegion region(rect());
  const QPoint origin = mapTo(window(), QPoint(0, 0));
  for (const QWidget* w : fSolidOverlays) {
    if (!w->isVisible()) continue;
    const QRect r(w->mapTo(window(), QPoint(0, 0)) - origin, w->size());
    const int c = kSolidOverlayRadius;
    region -= QRegion(r.adjusted(c, 0, -c, 0)) + QRegion(r.adjusted(0, c, 0, -c));
  }
  return region;
}
void TSailPaintBox::RequestFrame() {
  fFrameDue = true;
  update(FrameRegion());
}
void TSailPaintBox::mousePressEvent(QMouseEvent* e) {
  setFocus();
  if (OnMouseDown) OnMouseDown(e);
}
void TSailPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
}
void TSailPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
}
void TSailPaintBox::wheelEvent(QWheelEvent* e) {
  if (OnWheel) OnWheel(e);
}
void TSailPaintBox::resizeEvent(QResizeEvent*) {
  if (OnResize) OnResize();
}
bool TSailPaintBox::event(QEvent* e) {
  if (e->type() == QEvent::Gesture) {
    auto* g = static_cast<QGestureEvent*>(e);
    if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
      // The gesture's start and end only record the distance.
      if (pinch->state() == Qt::GestureUpdated && OnPinch && pinch->lastScaleFactor() > 0)
        OnPinch(pinch->scaleFactor() / pinch->lastScaleFactor());
      return true;
    }
  }
  return QWidget::event(e);
}

void TFormSailboatApp::BuildWidgets() {
  setStyleSheet(
      "QFrame#rectWindInfo, QFrame#layoutMonitor, QFrame#layoutTensions, QFrame#rectInstruments,"
      " QFrame#controlsBack, QFrame#pnlOptions, QFrame#drawerMenu, QFrame#rectTARVmessages,"
      " QFrame#pnlDbg, QFrame#PanelAutopilotBtns, QFrame#toolbar"
      " { background: rgba(10, 30, 50, 190); border-radius: 6px; }"
      // The panels the sail view's frames are not put under (TSailPaintBox::fSolidOverlays).
      " QFrame#rectWindInfo, QFrame#layoutMonitor, QFrame#layoutTensions, QFrame#rectInstruments,"
      " QFrame#controlsBack, QFrame#toolbar, QFrame#firstRunHint"
      " { background: rgb(10, 30, 50); }"
      " QFrame#zoomColumn QToolButton { background: rgb(33, 68, 102); }"
      // Panels with text to read sit on a nearly opaque ground.
      " QFrame#pnlOptions, QFrame#drawerMenu, QFrame#rectTARVmessages, QFrame#pnlDbg,"
      " QFrame#firstRunHint { background: rgba(10, 30, 50, 240); border-radius: 6px; }"
      " QLabel, QCheckBox, QRadioButton { color: #e8f4ff; }"
      " QToolButton, QPushButton { color: white; background: rgba(40, 80, 120, 220);"
      " border: 1px solid #6fa8dc; border-radius: 4px; padding: 2px 6px; }"
      " QToolButton:checked { background: #2e86de; }");
  paintboxSailboat = new TSailPaintBox(this);
  paintboxSailboat->OnPaint = [this](QPainter& p) { paintboxSailboatPaint(p); };
  paintboxSailboat->OnMouseDown = [this](QMouseEvent* e) { MouseDown(e); };
  paintboxSailboat->OnMouseMove = [this](QMouseEvent* e) { MouseMove(e); };
  paintboxSailboat->OnMouseUp = [this](QMouseEvent* e) { MouseUp(e); };
  paintboxSailboat->OnWheel = [this](QWheelEvent* e) { WheelZoom(e->angleDelta().y()); };
  paintboxSailboat->OnResize = [this] { ResetView(); };
  paintboxSailboat->grabGesture(Qt::PinchGesture);
  paintboxSailboat->OnPinch = [this](double ratio) {
    const double s = FDrawer.FScaleX * ratio;
    FDrawer.SetScale(ratio >= 1 ? std::min(1000.0, s) : std::max(0.01, s));
    UpdateCameraViewport();
    paintboxSailboat->update();
  };

  // Tool bar.
  toolbar = new QFrame(this);
  toolbar->setObjectName("toolbar");
  auto* tb = new QHBoxLayout(toolbar);
  tb->setContentsMargins(6, 3, 6, 3);
  btnMenu = MakeButton(toolbar, "btnMenu", QString::fromUtf8("\u2630"));
  btnAccount = MakeButton(toolbar, "btnAccount", tr("MyBoat"));
  labBoatName = MakeLabel(toolbar, "labBoatName", tr("MyBoat"), 14, true);
  btnChart = MakeButton(toolbar, "btnChart", tr("Chart"));
  btnPanel = MakeButton(toolbar, "btnPanel", tr("Panel"));
  btn3D = MakeButton(toolbar, "btn3D", tr("3D"));
  btnPause = new QPushButton(tr("Pause"), toolbar);
  btnPause->setObjectName("btnPause");
  btnReset = new QPushButton(tr("Reset game"), toolbar);
  btnReset->setObjectName("btnReset");
  btnRelease = new QPushButton(tr("Wait.."), toolbar);
  btnRelease->setObjectName("btnRelease");
  for (QWidget* w :
       std::initializer_list<QWidget*>{btnMenu, btnAccount, labBoatName, btnChart, btnPanel, btn3D,
                                       btnPause, btnReset, btnRelease})
    tb->addWidget(w);
  connect(btnMenu, &QToolButton::clicked, this, [this] {
    drawerMenu->setVisible(drawerMenu->isHidden());
    drawerMenu->raise();
  });
  connect(btnAccount, &QToolButton::clicked, this, [this] {
    fRegatta->gotoTARVmessages();
    CloseDrawer();
  });
  connect(btnChart, &QToolButton::clicked, this, [this] { ChartButtonClick(); });
  connect(btnPanel, &QToolButton::clicked, this,
          [this] { ShowControlPanel(!ControlPanelShown()); });
  connect(btn3D, &QToolButton::clicked, this, [this] { Show3DWindow(); });
  connect(btnPause, &QPushButton::clicked, this, [this] {
    TogglePause();
    CloseDrawer();
  });
  connect(btnReset, &QPushButton::clicked, this, [this] { AskResetBoat(); });
  connect(btnRelease, &QPushButton::clicked, this, [this] {
    try {
      DoReleaseBoat();
    } catch (const Exception& e) {
      ShowError(QString::fromStdString(e.Message()));
    }
  });

  // Wind instruments (top left).
  rectWindInfo = new QFrame(this);
  rectWindInfo->setObjectName("rectWindInfo");
  auto* wg = new QGridLayout(rectWindInfo);
  wg->setContentsMargins(8, 4, 8, 4);
  labTWS = MakeLabel(rectWindInfo, "labTWS", "0", 18, true);
  labTWD = MakeLabel(rectWindInfo, "labTWD", "0", 18, true);
  labWindCardinal = MakeLabel(rectWindInfo, "labWindCardinal", "N", 14);
  labAWS = MakeLabel(rectWindInfo, "labAWS", "-", 16);
  labAWD = MakeLabel(rectWindInfo, "labAWD", "-", 16);
  wg->addWidget(MakeLabel(rectWindInfo, "capTWS", tr("TWS kn"), 10), 0, 0);
  wg->addWidget(MakeLabel(rectWindInfo, "capTWD", tr("TWD"), 10), 0, 1);
  wg->addWidget(MakeLabel(rectWindInfo, "capCard", "", 10), 0, 2);
  wg->addWidget(labTWS, 1, 0);
  wg->addWidget(labTWD, 1, 1);
  wg->addWidget(labWindCardinal, 1, 2);
  wg->addWidget(MakeLabel(rectWindInfo, "capAWS", tr("AWS kn"), 10), 2, 0);
  wg->addWidget(MakeLabel(rectWindInfo, "capAWD", tr("AWD"), 10), 2, 1);
  wg->addWidget(labAWS, 3, 0);
  wg->addWidget(labAWD, 3, 1);

  // Compass tape, course and heel (top centre).
  compass = new TfmxCompassControl(this);
  compass->setObjectName("compass");
  compass->resize(105, 49);
  compass->SetbTransparentBG(true);
  compass->SetFrameColor(0xFFC0C0C0);
  compass->SetAngleRange(20);
  compass->SetScaleTickSz(1);
  labCOG2 = MakeLabel(this, "labCOG2", "0\u00B0", 16, true);
  labHeelAngle = MakeLabel(this, "labHeelAngle", "0\u00B0", 13);
  imgHeel = new THeelIndicator(this);
  imgHeel->setObjectName("imgHeel");
  labTimeAndPos = MakeLabel(this, "labTimeAndPos", "", 12);

  // Monitor bar (left): odometer, coins, frame rate, keel angle, regatta labels.
  layoutMonitor = new QFrame(this);
  layoutMonitor->setObjectName("layoutMonitor");
  auto* mv = new QGridLayout(layoutMonitor);
  mv->setContentsMargins(6, 4, 6, 4);
  labOdometer = MakeLabel(layoutMonitor, "labOdometer", "0.0");
  labCoins = MakeLabel(layoutMonitor, "labCoins", "0");
  labFPS = MakeLabel(layoutMonitor, "labFPS", "fps: 0", 11);
  labKeelAngle = MakeLabel(layoutMonitor, "labKeelAngle", "-");
  LabRegattaName = MakeLabel(layoutMonitor, "LabRegattaName", "");
  labRegattaTimer = MakeLabel(layoutMonitor, "labRegattaTimer", "");
  labRegattaClassif = MakeLabel(layoutMonitor, "labRegattaClassif", "");
  btnMonitorToggle = MakeButton(layoutMonitor, "btnMonitorToggle", "<");
  mv->addWidget(MakeLabel(layoutMonitor, "capOdo", tr("log nm"), 10), 0, 0);
  mv->addWidget(labOdometer, 0, 1);
  mv->addWidget(MakeLabel(layoutMonitor, "capCoins", tr("coins"), 10), 1, 0);
  mv->addWidget(labCoins, 1, 1);
  mv->addWidget(MakeLabel(layoutMonitor, "capKeel", tr("leeway"), 10), 2, 0);
  mv->addWidget(labKeelAngle, 2, 1);
  mv->addWidget(labFPS, 3, 0, 1, 2);
  // Race name and timer have rows of their own, and the rank one below them: sharing a row, a
  // long timer ran into the rank.
  mv->addWidget(LabRegattaName, 4, 0, 1, 2);
  mv->addWidget(labRegattaTimer, 5, 0, 1, 2);
  mv->addWidget(labRegattaClassif, 6, 0, 1, 2);
  mv->addWidget(btnMonitorToggle, 0, 2, 7, 1);
  connect(btnMonitorToggle, &QToolButton::clicked, this,
          [this] { ShowMonitorBar(!MonitorBarShown()); });

  // Sail tensions.
  layoutTensions = new QFrame(this);
  layoutTensions->setObjectName("layoutTensions");
  auto* tl = new QGridLayout(layoutTensions);
  tl->setContentsMargins(6, 3, 6, 3);
  labJibSailnameLabel = MakeLabel(layoutTensions, "labJibSailnameLabel", "Jib:", 11);
  labMainTension = MakeLabel(layoutTensions, "labMainTension", "-", 11);
  labJibTension = MakeLabel(layoutTensions, "labJibTension", "-", 11);
  tl->addWidget(MakeLabel(layoutTensions, "capMainT", "Main:", 11), 0, 0);
  tl->addWidget(labMainTension, 0, 1);
  tl->addWidget(labJibSailnameLabel, 1, 0);
  tl->addWidget(labJibTension, 1, 1);

  // Zoom column.
  zoomColumn = new QFrame(this);
  zoomColumn->setObjectName("zoomColumn");
  auto* zc = new QVBoxLayout(zoomColumn);
  zc->setContentsMargins(0, 0, 0, 0);
  for (const char* t : {"+", "-", "Z"}) {
    auto* b = MakeButton(zoomColumn, "btnZoom", t);
    b->setMinimumSize(32, 32);
    zc->addWidget(b);
    const QString text = t;
    connect(b, &QToolButton::clicked, this, [this, text] {
      if (text == "Z")
        ZoomButton();
      else
        TypedChar(text[0]);
    });
  }

  BuildControlsPanel();
  BuildOptionsPanel();
  BuildDrawerMenu();
  BuildDebugPanel();
  BuildMessageBoard();
  paintboxSailboat->fSolidOverlays = {toolbar,        rectWindInfo,    layoutMonitor,
                                      layoutTensions, rectInstruments,
                                      findChild<QFrame*>("controlsBack")};
  for (QToolButton* b : zoomColumn->findChildren<QToolButton*>())
    paintboxSailboat->fSolidOverlays.push_back(b);

  // The window gets the keys: no control keeps the focus from the paint box.
  for (QWidget* w : findChildren<QWidget*>())
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w) && w != paintboxSailboat)
      w->setFocusPolicy(Qt::NoFocus);
  paintboxSailboat->setFocus();
  LayoutOverlays();
}

void TFormSailboatApp::BuildControlsPanel() {
  layoutControlsMain = new QFrame(this);
  layoutControlsMain->setObjectName("layoutControlsMain");
  auto* v = new QVBoxLayout(layoutControlsMain);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  // The instrument strip on top stays in view when the panel is hidden.
  rectInstruments = new QFrame(layoutControlsMain);
  rectInstruments->setObjectName("rectInstruments");
  auto* ih = new QHBoxLayout(rectInstruments);
  ih->setContentsMargins(8, 2, 8, 2);
  btnControlsToggle = MakeButton(rectInstruments, "btnControlsToggle", "..");
  labSOG = MakeLabel(rectInstruments, "labSOG", "0.0", 22, true);
  labCOG = MakeLabel(rectInstruments, "labCOG", "0\u00B0", 22, true);
  labTWA = MakeLabel(rectInstruments, "labTWA", "0\u00B0", 22, true);
  labBoomAngle = MakeLabel(rectInstruments, "labBoomAngle", "0\u00B0", 22, true);
  ih->addWidget(btnControlsToggle);
  for (auto [cap, lab] : {std::pair{"SOG kn", labSOG}, std::pair{"COG", labCOG},
                          std::pair{"TWA", labTWA}, std::pair{"boom", labBoomAngle}}) {
    ih->addSpacing(10);
    ih->addWidget(MakeLabel(rectInstruments, "cap", tr(cap), 10));
    ih->addWidget(lab);
  }
  ih->addStretch();
  v->addWidget(rectInstruments);
  connect(btnControlsToggle, &QToolButton::clicked, this,
          [this] { ShowControlPanel(!ControlPanelShown()); });

  auto* back = new QFrame(layoutControlsMain);
  back->setObjectName("controlsBack");
  auto* g = new QGridLayout(back);
  g->setContentsMargins(8, 4, 8, 6);
  auto slider = [&](const char* name, int value) {
    auto* s = new QSlider(Qt::Horizontal, back);
    s->setObjectName(name);
    s->setRange(0, 100);
    s->setValue(value);
    s->setMinimumWidth(220);
    return s;
  };
  trackbarRudder = slider("trackbarRudder", 50);
  trackbarJibSheet = slider("trackBarJibSheet", 50);
  trackbarMainSheet = slider("trackbarMainSheet", 60);
  labRudderCaption = MakeLabel(back, "labRudderCaption", tr("rudder"), 11);
  labRudderValue = MakeLabel(back, "labRudderValue", "0", 11);
  labJibValue = MakeLabel(back, "labJibValue", "0", 11);
  labMainValue = MakeLabel(back, "labMainValue", "0", 11);
  labBowSailSheet = MakeLabel(back, "labBowSailSheet", tr("jib sheet"), 11);
  // The rope pictures slide above their track bars, clipped to the track bar's width.
  ImgCaboVerde = new TRopePicture(back, RopePicture(QColor(40, 170, 70)));
  ImgCaboVerde->setObjectName("ImgCaboVerde");
  ImgCaboAmarelo = new TRopePicture(back, RopePicture(QColor(235, 200, 40)));
  ImgCaboAmarelo->setObjectName("ImgCaboAmarelo");
  g->addWidget(labRudderCaption, 0, 0);
  g->addWidget(trackbarRudder, 0, 1);
  g->addWidget(labRudderValue, 0, 2);
  g->addWidget(ImgCaboVerde, 1, 1);
  g->addWidget(labBowSailSheet, 2, 0);
  g->addWidget(trackbarJibSheet, 2, 1);
  g->addWidget(labJibValue, 2, 2);
  g->addWidget(ImgCaboAmarelo, 3, 1);
  g->addWidget(MakeLabel(back, "capMain", tr("main sheet"), 11), 4, 0);
  g->addWidget(trackbarMainSheet, 4, 1);
  g->addWidget(labMainValue, 4, 2);

  // Bow sail choice, outhaul, autopilot.
  auto* side = new QGridLayout;
  sailGroup = new QButtonGroup(this);
  sailGroup->setExclusive(true);
  int col = 0;
  for (auto [name, text, tag] :
       {std::tuple{"btnSailMain", "Main", 3}, std::tuple{"btnSailJib", "Jib", 0},
        std::tuple{"btnSailGenoa", "Genoa", 1}, std::tuple{"btnSailSpi", "Spinaker", 2}}) {
    auto* b = MakeButton(back, name, tr(text));
    b->setCheckable(true);
    sailGroup->addButton(b, tag);
    side->addWidget(b, 0, col++);
    if (tag == 3) btnSailMain = b;
    if (tag == 0) btnSailJib = b;
    if (tag == 1) btnSailGenoa = b;
    if (tag == 2) btnSailSpi = b;
  }
  btnSailJib->setChecked(true);
  connect(sailGroup, &QButtonGroup::idClicked, this, [this](int tag) { SailButtonClick(tag); });
  btnKeyM = MakeButton(back, "btnKeyM", "M");
  btnKeyN = MakeButton(back, "btnKeyN", "N");
  labOuthaulValue = MakeLabel(back, "labOuthaulValue", "0.0", 11);
  side->addWidget(MakeLabel(back, "capOuthaul", tr("outhaul"), 11), 1, 0);
  side->addWidget(btnKeyM, 1, 1);
  side->addWidget(labOuthaulValue, 1, 2);
  side->addWidget(btnKeyN, 1, 3);
  connect(btnKeyM, &QToolButton::clicked, this, [this] { OuthaulKey('M'); });
  connect(btnKeyN, &QToolButton::clicked, this, [this] { OuthaulKey('N'); });
  btnToggleAuto1 = new TZelfmxImageSequence(back);
  btnToggleAuto1->setObjectName("btnToggleAuto1");
  btnToggleAuto1->setFixedSize(80, 24);
  QImage autopilotFrames;
#ifdef SAIL_HAVE_APP_SCENE
  // The project's picture holds the three frames at scale 2: brought to the control's cells.
  autopilotFrames = scene_art::Picture("autopilotButton");
  if (!autopilotFrames.isNull())
    autopilotFrames =
        autopilotFrames.scaled(240, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
#endif
  btnToggleAuto1->SetAnimationBitmap(autopilotFrames.isNull() ? AutopilotFrames()
                                                              : autopilotFrames);
  btnToggleAuto1->SetFrameCount(3);
  side->addWidget(btnToggleAuto1, 2, 0, 1, 2);
  connect(btnToggleAuto1, &QAbstractButton::clicked, this, [this] { AutopilotSwitchClick(); });
  PanelAutopilotBtns = new QFrame(back);
  PanelAutopilotBtns->setObjectName("PanelAutopilotBtns");
  auto* ap = new QHBoxLayout(PanelAutopilotBtns);
  ap->setContentsMargins(2, 0, 2, 0);
  btnAutopilotDecCourse = MakeButton(PanelAutopilotBtns, "btnAutopilotDecCourse", "<");
  btnAutopilotIncCourse = MakeButton(PanelAutopilotBtns, "btnAutopilotIncCourse", ">");
  labAutopilotModeIndicator =
      MakeLabel(PanelAutopilotBtns, "labAutopilotModeIndicator", tr("Course:"), 11);
  labAutopilotCourse = MakeLabel(PanelAutopilotBtns, "labAutopilotCourse", "0", 13, true);
  for (auto* b : {btnAutopilotDecCourse, btnAutopilotIncCourse}) {
    b->setAutoRepeat(true);
    b->setAutoRepeatInterval(150);
  }
  ap->addWidget(btnAutopilotDecCourse);
  ap->addWidget(labAutopilotModeIndicator);
  ap->addWidget(labAutopilotCourse);
  ap->addWidget(btnAutopilotIncCourse);
  PanelAutopilotBtns->hide();
  side->addWidget(PanelAutopilotBtns, 2, 2, 1, 2);
  connect(btnAutopilotDecCourse, &QToolButton::clicked, this, [this] { AutopilotCourseClick(-1); });
  connect(btnAutopilotIncCourse, &QToolButton::clicked, this, [this] { AutopilotCourseClick(1); });
  g->addLayout(side, 0, 3, 5, 1);
  v->addWidget(back);

  connect(trackbarRudder, &QSlider::valueChanged, this, [this] { trackbarRudderChange(); });
  connect(trackbarJibSheet, &QSlider::valueChanged, this, [this] { trackbarJibSheetChange(); });
  connect(trackbarMainSheet, &QSlider::valueChanged, this, [this] { trackbarMainSheetChange(); });
  layoutControlsMain->adjustSize();
}

void TFormSailboatApp::BuildOptionsPanel() {
  pnlOptions = new TCalloutPanel(this);
  pnlOptions->setObjectName("pnlOptions");
  auto* g = new QGridLayout(pnlOptions);
  int row = 0, col = 0;
  for (const TOptionBox& o : kOptionBoxes) {
    auto* cb = new QCheckBox(tr(o.caption), pnlOptions);
    cb->setObjectName(o.name);
    cb->setChecked(TSettings().*o.field);
    cb->setVisible(o.shown);
    if (o.shown) {
      g->addWidget(cb, row, col);
      if (++col == 2) col = 0, ++row;
    }
    if (o.kind == 'v')
      connect(cb, &QCheckBox::toggled, this, [this] { ApplyVisibilityOptions(); });
    else
      connect(cb, &QCheckBox::toggled, this, [this] { ApplySimulationOptions(); });
  }
  cbCartoonTextures = new QCheckBox(tr("Cartoon style"), pnlOptions);
  cbCartoonTextures->setObjectName("cbCartoonTextures");
  cbCartoonTextures->setChecked(true);
  cbShowVectors = new QCheckBox(tr("Vectors"), pnlOptions);
  cbShowVectors->setObjectName("cbShowVectors");
  if (col) ++row;
  g->addWidget(cbCartoonTextures, row, 0);
  g->addWidget(cbShowVectors, row, 1);
  connect(cbCartoonTextures, &QCheckBox::toggled, this, [this](bool on) {
    if (on == fSettings.cartoonStyle) return;
    fSettings.cartoonStyle = on;
    ApplyPictureStyle();
    ResetView();
  });
  connect(cbShowVectors, &QCheckBox::toggled, this, [this](bool on) {
    if (Scene()) Scene()->fShowSailVectors = on;
  });
  // The stepping mode (hidden): real time or fixed steps.
  auto* mode = new QFrame(pnlOptions);
  mode->setObjectName("grpMode");
  auto* mh = new QHBoxLayout(mode);
  rbRealTime = new QRadioButton(tr("Real Time"), mode);
  rbRealTime->setObjectName("rbRealTime");
  rbRealTime->setChecked(true);
  rbFixedStep = new QRadioButton(tr("Fixed Step (1/60s)"), mode);
  rbFixedStep->setObjectName("rbFixedStep");
  mh->addWidget(rbRealTime);
  mh->addWidget(rbFixedStep);
  mode->hide();
  connect(rbRealTime, &QRadioButton::toggled, this, [this] { ApplyModeOption(); });
  auto* close = new QPushButton(tr("Close"), pnlOptions);
  g->addWidget(close, ++row, 1);
  connect(close, &QPushButton::clicked, pnlOptions, &QWidget::hide);
  pnlOptions->adjustSize();
  pnlOptions->hide();
}

void TFormSailboatApp::BuildDrawerMenu() {
  drawerMenu = new QFrame(this);
  drawerMenu->setObjectName("drawerMenu");
  auto* v = new QVBoxLayout(drawerMenu);
  auto add = [&](const QString& text, std::function<void()> f) {
    auto* b = new QPushButton(text, drawerMenu);
    v->addWidget(b);
    connect(b, &QPushButton::clicked, this, f);
    return b;
  };
  add(tr("your account"), [this] {
    fRegatta->gotoTARVmessages();
    CloseDrawer();
  });
  add(tr("Pause boat"), [this] {
    TogglePause();
    CloseDrawer();
  })->setObjectName("labPauseBoat");
  add(tr("Reset boat"), [this] { AskResetBoat(); });
  add(tr("Regattas"), [this] {
    fRegatta->gotoRegattas();
    CloseDrawer();
  });
  add(tr("Options"), [this] {
    pnlOptions->setVisible(pnlOptions->isHidden());
    if (!pnlOptions->isHidden()) pnlOptions->raise();
    CloseDrawer();
  });
  add(tr("Messages"), [this] {
    rectTARVmessages->setVisible(rectTARVmessages->isHidden());
    if (!rectTARVmessages->isHidden()) rectTARVmessages->raise();
  });
  add(tr("Dolphin"), [this] {
#ifdef SAIL_HAVE_APP_SCENE
    if (fSceneExtras && Scene()) {
      TSailboat& b = *Scene()->m_Sailboat;
      fSceneExtras->DolphinButton(
          TSceneExtras::BoatView(camera, b.getBoatPosition(), b.boatCourse));
    }
#endif
  });
  cbTiltSteering = new QCheckBox(tr("Tilt steering"), drawerMenu);
  cbTiltSteering->setObjectName("cbTiltSteering");
  v->addWidget(cbTiltSteering);
  connect(cbTiltSteering, &QCheckBox::toggled, this, [this](bool on) { TiltSteeringToggle(on); });
  add(tr("About TARV"), [this] {
    fRegatta->goToAboutBox();
    CloseDrawer();
  });
  drawerMenu->adjustSize();
  drawerMenu->hide();
}

void TFormSailboatApp::BuildDebugPanel() {
  pnlDbg = new QFrame(this);
  pnlDbg->setObjectName("pnlDbg");
  auto* g = new QGridLayout(pnlDbg);
  edGravityX = new QLineEdit("0", pnlDbg);
  edGravityX->setObjectName("edGravityX");
  edGravityY = new QLineEdit("0", pnlDbg);
  edGravityY->setObjectName("edGravityY");
  auto* confirmG = new QPushButton(tr("Confirm"), pnlDbg);
  g->addWidget(MakeLabel(pnlDbg, "capX", "X"), 0, 0);
  g->addWidget(edGravityX, 0, 1);
  g->addWidget(MakeLabel(pnlDbg, "capY", "Y"), 0, 2);
  g->addWidget(edGravityY, 0, 3);
  g->addWidget(confirmG, 0, 4);
  connect(confirmG, &QPushButton::clicked, this, [this] { GravityConfirm(); });
  cbAntialiasing = new QCheckBox(tr("Antialiasing"), pnlDbg);
  cbAntialiasing->setObjectName("cbAntialiasing");
  cbAntialiasing->setChecked(true);
  g->addWidget(cbAntialiasing, 1, 0, 1, 2);
  edRotBreak = new QLineEdit("40", pnlDbg);
  edRotBreak->setObjectName("edRotBreak");
  auto* confirmR = new QPushButton(tr("Confirm"), pnlDbg);
  g->addWidget(MakeLabel(pnlDbg, "capRot", tr("rot break")), 2, 0);
  g->addWidget(edRotBreak, 2, 1);
  g->addWidget(confirmR, 2, 2);
  connect(confirmR, &QPushButton::clicked, this, [this] {
    try {
      RotBreakConfirm();
    } catch (const Exception& e) {
      ShowError(QString::fromStdString(e.Message()));
    }
  });
  int i = 0;
  for (const char* t :
       {"A", "D", "S", "W", "I", "J", "K", "U", " space", "C", "F", "G", ".", "/", "X", "Z"}) {
    auto* b = MakeButton(pnlDbg, "btnTecla", t);
    g->addWidget(b, 3 + i / 8, i % 8);
    ++i;
    const QString text = t;
    connect(b, &QToolButton::clicked, this, [this, text] { TypedChar(text[0]); });
  }
  btnDumpWorld = MakeButton(pnlDbg, "btnDumpWorld", tr("Dump World"));
  g->addWidget(btnDumpWorld, 5, 0, 1, 2);
  connect(btnDumpWorld, &QToolButton::clicked, this, [this] { DumpWorld(); });
  auto* single = MakeButton(pnlDbg, "btnSingleStep", tr("Single Step"));
  g->addWidget(single, 5, 2, 1, 2);
  connect(single, &QToolButton::clicked, this, [this] { SingleStep(); });
  pnlDbg->adjustSize();
  pnlDbg->hide();
  // The hidden "test 2" button: a small unlabeled spot at the bottom right corner.
  btnTest2 = MakeButton(this, "btnTest2", "");
  btnTest2->setToolTip("test 2");
  btnTest2->setStyleSheet("background: transparent; border: none;");
  btnTest2->resize(16, 16);
  connect(btnTest2, &QToolButton::clicked, this, [this] {
    pnlDbg->setVisible(pnlDbg->isHidden());
    if (!pnlDbg->isHidden()) pnlDbg->raise();
  });
}

void TFormSailboatApp::BuildMessageBoard() {
  rectTARVmessages = new QFrame(this);
  rectTARVmessages->setObjectName("rectTARVmessages");
  auto* v = new QVBoxLayout(rectTARVmessages);
  memoTARVmessages = new QPlainTextEdit(rectTARVmessages);
  memoTARVmessages->setObjectName("memoTARVmessages");
  memoTARVmessages->setReadOnly(true);
  memoTARVmessages->setStyleSheet("background: rgba(0,0,0,120); color: #ffe680;");
  auto* h = new QHBoxLayout;
  auto* clear = new QPushButton(tr("clear"), rectTARVmessages);
  auto* close = new QPushButton(tr("Close"), rectTARVmessages);
  h->addWidget(clear);
  h->addStretch();
  h->addWidget(close);
  v->addWidget(memoTARVmessages);
  v->addLayout(h);
  connect(clear, &QPushButton::clicked, memoTARVmessages, &QPlainTextEdit::clear);
  connect(close, &QPushButton::clicked, rectTARVmessages, &QWidget::hide);
  rectTARVmessages->resize(380, 180);
  rectTARVmessages->hide();
}

void TFormSailboatApp::resizeEvent(QResizeEvent*) { LayoutOverlays(); }

void TFormSailboatApp::LayoutOverlays() {
  const int W = width(), H = height();
  paintboxSailboat->setGeometry(0, 0, W, H);
  toolbar->adjustSize();
  toolbar->move(W - toolbar->width() - 8, 6);
  rectWindInfo->adjustSize();
  rectWindInfo->move(8, 6);
  // The compass tape sits at the top centre, or below the tool bar when the window is too narrow
  // for both.
  const int compassLeft = (W - compass->width()) / 2;
  const int top = compassLeft + compass->width() + 8 > toolbar->x() ? toolbar->height() + 10 : 4;
  compass->move(compassLeft, top);
  labCOG2->adjustSize();
  labCOG2->move((W - 40) / 2, top + compass->height());
  labHeelAngle->move((W - 40) / 2 + 50, top + compass->height() + 2);
  imgHeel->move((W - 40) / 2 + 85, top + compass->height() - 12);
  labTimeAndPos->resize(360, 18);
  labTimeAndPos->move((W - 360) / 2 + 40, top + compass->height() + 22);
  layoutMonitor->adjustSize();
  if (layoutMonitor->pos() == QPoint(0, 0)) layoutMonitor->move(30, rectWindInfo->height() + 20);
  layoutTensions->adjustSize();
  layoutTensions->move(W - layoutTensions->width() - 8, toolbar->height() + 14);
  zoomColumn->adjustSize();
  zoomColumn->move(W - zoomColumn->width() - 8, H / 2 - zoomColumn->height() / 2);
  // A slide still running was aimed at the old size: the panels are placed afresh.
  for (QWidget* w :
       {static_cast<QWidget*>(layoutControlsMain), static_cast<QWidget*>(layoutMonitor)})
    for (auto* a : w->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
      a->stop();
  layoutControlsMain->adjustSize();
  layoutControlsMain->resize(std::min(W - 16, std::max(layoutControlsMain->width(), 700)),
                             layoutControlsMain->height());
  const int panelX = (W - layoutControlsMain->width()) / 2;
  layoutControlsMain->move(panelX, fControlPanelOpen ? H - layoutControlsMain->height() - 15
                                                     : H - rectInstruments->height() + 1);
  pnlOptions->move((W - pnlOptions->width()) / 2, 70);
  drawerMenu->move(8, 50);
  // The message board stands on the left below the instrument bar, clear of the boat in the
  // middle of the view and of the control panel below.
  const int boardTop = layoutMonitor->y() + layoutMonitor->height() + 8;
  rectTARVmessages->setGeometry(
      8, boardTop, std::max(160, std::min(380, W / 2 - 48)),
      std::max(90, std::min(180, layoutControlsMain->y() - 8 - boardTop)));
  pnlDbg->move(8, H / 2 - pnlDbg->height() / 2);
  btnTest2->move(W - 18, H - 18);
  for (QWidget* w : std::initializer_list<QWidget*>{
           rectWindInfo, compass, labCOG2, labHeelAngle, labTimeAndPos, layoutMonitor,
           layoutTensions, zoomColumn, layoutControlsMain, toolbar, btnTest2, drawerMenu,
           pnlOptions, pnlDbg, rectTARVmessages})
    w->raise();
  if (fFirstRunHint) {
    fFirstRunHint->Place(W, H);
    fFirstRunHint->raise();
  }
}

// --- Track bars, sails, autopilot ---

void TFormSailboatApp::trackbarRudderChange() {
  if (!Scene() || Scene()->getAutopilotEnabled()) return;
  const double v = trackbarRudder->value();
  Scene()->SetRudderValue((v - 50) / 200 + 0.5);
  labRudderValue->setText(QString::number(static_cast<int>(v)));
}

void TFormSailboatApp::SetRopePosition(TRopePicture* rope, double s) {
  const double w = trackbarJibSheet->width(), x = trackbarJibSheet->x();
  rope->SetLeft(-(w * s * 0.85 + (x + 60)));
}

void TFormSailboatApp::trackbarJibSheetChange() {
  if (!Scene()) return;
  const double v = trackbarJibSheet->value();
  const double s = 1 - v / 100;
  TSailboatTest& t = *Scene();
  switch (t.m_Sailboat->BowSailType()) {
    case bstJib:
      t.fJibSheetValue = s;
      break;
    case bstGenoa:
      t.fGenoaSheetValue = s;
      break;
    case bstSpi:
      t.fSpiSheetValue = s;
      break;
    case bstMainOnly:
      labJibValue->setText(QString::number(static_cast<int>(v)));
      return;
  }
  SetRopePosition(ImgCaboVerde, s);
  labJibValue->setText(QString::number(static_cast<int>(v)));
}

void TFormSailboatApp::trackbarMainSheetChange() {
  if (!Scene()) return;
  const double v = trackbarMainSheet->value();
  const double s = 1 - v / 100;
  Scene()->fMainSheetValue = s;
  SetRopePosition(ImgCaboAmarelo, s);
  labMainValue->setText(QString::number(static_cast<int>(v)));
}

void TFormSailboatApp::SailButtonClick(int tag) {
  if (!Scene()) return;
  static const TBowSailType kTypes[] = {bstJib, bstGenoa, bstSpi, bstMainOnly};
  if (tag < 0 || tag > 3) return;
  Scene()->m_Sailboat->SetBowSailType(kTypes[tag]);
  labBowSailSheet->setText(tr(Scene()->m_Sailboat->getBowSailName().c_str()) + " sheet");
  trackbarJibSheetChange();
}

void TFormSailboatApp::OuthaulKey(char key) {
  if (!Scene()) return;
  Scene()->Keyboard(key);
  labOuthaulValue->setText(FormatLabel("%4.2f", Scene()->m_Sailboat->getOutHaulLength()));
}

void TFormSailboatApp::AutopilotSwitchClick() {
  if (!Scene()) return;
  Scene()->Keyboard(',');
  UpdateAutopilotControls();
}

void TFormSailboatApp::AutopilotCourseClick(int tag) {
  if (!Scene()) return;
  Scene()->ChangeAutopilotTargetCourse(tag);
  UpdateAutopilotLabels();
}

void TFormSailboatApp::UpdateAutopilotControls() {
  const bool on = Scene() && Scene()->getAutopilotEnabled();
  btnToggleAuto1->SetFrame(Scene() ? Scene()->m_Sailboat->getAutopilotModeNumber() : 0);
  PanelAutopilotBtns->setVisible(on);
  trackbarRudder->setVisible(!on);
  labRudderCaption->setVisible(!on);
  labRudderValue->setVisible(!on);
  if (on) {
    UpdateAutopilotLabels();
  } else if (trackbarRudder->value() != 50) {
    trackbarRudder->setValue(50);
  } else {
    trackbarRudderChange();
  }
}

void TFormSailboatApp::UpdateAutopilotLabels() {
  if (PanelAutopilotBtns->isHidden() || !Scene()) return;
  labAutopilotCourse->setText(
      FormatLabel("%3.0f\u00B0", Scene()->m_Sailboat->getAutopilotTarget()));
  labAutopilotModeIndicator->setText(
      QString::fromStdString(Scene()->m_Sailboat->getAutopilotModeStr()));
}

// --- Options ---

void TFormSailboatApp::ApplyVisibilityOptions() {
  if (fLoadingFromIni) return;
  for (const TOptionBox& o : kOptionBoxes) {
    if (o.kind != 'v') continue;
    if (auto* cb = findChild<QCheckBox*>(o.name)) fSettings.*o.field = cb->isChecked();
  }
  FDrawer.SetFlags(DebugDrawFlags(fSettings));
  if (cbCartoonTextures && cbCartoonTextures->isChecked() != fSettings.cartoonStyle) {
    fSettings.cartoonStyle = cbCartoonTextures->isChecked();
    ApplyPictureStyle();
  }
  if (Scene()) Scene()->fShowSailVectors = cbShowVectors->isChecked();
}

void TFormSailboatApp::ApplySimulationOptions() {
  for (const TOptionBox& o : kOptionBoxes) {
    if (o.kind != 's') continue;
    if (auto* cb = findChild<QCheckBox*>(o.name)) fSettings.*o.field = cb->isChecked();
  }
  if (Scene()) Scene()->ApplySettings(fSettings);
}

void TFormSailboatApp::ApplyModeOption() { fSettings.realTime = rbRealTime->isChecked(); }

void TFormSailboatApp::TiltSteeringToggle(bool on) {
  if (!on) {
    if (fTiltSensor) fTiltSensor->stop();
    return;
  }
  if (!fTiltSensor) {
    // The first orientation sensor whose backend connects (its availability answer).
    for (const QByteArray& type : {QByteArray("QTiltSensor"), QByteArray("QRotationSensor")}) {
      for (const QByteArray& id : QSensor::sensorsForType(type)) {
        auto* s = new QSensor(type, this);
        s->setIdentifier(id);
        if (s->connectToBackend()) {
          fTiltSensor = s;
          break;
        }
        delete s;
      }
      if (fTiltSensor) break;
    }
  }
  if (!fTiltSensor) {
    LogTARVmsgBox(tr("No tilt sensor on this device"));
    cbTiltSteering->setChecked(false);
    return;
  }
  fTiltSensor->start();
}

void TFormSailboatApp::GravityConfirm() {
  if (!Scene()) return;
  double x, y;
  if (!TryStrToFloat(edGravityX->text().toStdString(), x)) x = 0;
  if (!TryStrToFloat(edGravityY->text().toStdString(), y)) y = -10;
  edGravityX->setText(QString::fromStdString(FloatToStr(x)));
  edGravityY->setText(QString::fromStdString(FloatToStr(y)));
  b2World* w = Scene()->GetWorld();
  w->SetGravity(b2Vec2(static_cast<float>(x), static_cast<float>(y)));
  for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void TFormSailboatApp::RotBreakConfirm() {
  if (!Scene()) return;
  double v;
  if (!TryStrToFloat(edRotBreak->text().toStdString(), v))
    throw EConvertError("'" + edRotBreak->text().toStdString() +
                        "' is not a valid floating point value");
  Scene()->m_Sailboat->m_RotationBreakCheat = static_cast<float>(v);
}

// --- Sliding panels, drawer, dialogs ---

void TFormSailboatApp::SlideTo(QWidget* w, QPoint target) {
  auto* a = new QPropertyAnimation(w, "pos", w);
  a->setDuration(500);
  a->setEasingCurve(QEasingCurve::OutQuad);
  a->setStartValue(w->pos());
  a->setEndValue(target);
  a->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TFormSailboatApp::ControlPanelShown() const {
  return layoutControlsMain->y() < paintboxSailboat->height() - rectInstruments->height();
}

void TFormSailboatApp::ShowControlPanel(bool show) {
  const int h = paintboxSailboat->height();
  const int x = layoutControlsMain->x();
  fControlPanelOpen = show;
  if (show) {
    SlideTo(layoutControlsMain, QPoint(x, h - layoutControlsMain->height() - 15));
    btnControlsToggle->setProperty("style", "arrowdowntoolbutton");
    btnControlsToggle->setText(QString::fromUtf8("\u25BC"));
  } else {
    SlideTo(layoutControlsMain, QPoint(x, h - rectInstruments->height() + 1));
    btnControlsToggle->setProperty("style", "arrowuptoolbutton");
    btnControlsToggle->setText(QString::fromUtf8("\u25B2"));
  }
}

bool TFormSailboatApp::MonitorBarShown() const { return layoutMonitor->x() >= 30; }

void TFormSailboatApp::ShowMonitorBar(bool show) {
  const int y = layoutMonitor->y();
  if (show) {
    SlideTo(layoutMonitor, QPoint(30, y));
    btnMonitorToggle->setProperty("style", "priortoolbutton");
    btnMonitorToggle->setText("<");
  } else {
    SlideTo(layoutMonitor, QPoint(-btnMonitorToggle->x(), y));
    btnMonitorToggle->setProperty("style", "nexttoolbutton");
    btnMonitorToggle->setText(">");
  }
}

void TFormSailboatApp::CloseDrawer() { drawerMenu->hide(); }

void TFormSailboatApp::ChartButtonClick() {
  if (!fCarta) return;
  // A chart window that is open but behind this one is not what the player sees: the button
  // brings it to the front; it hides the window only when that is the one in front.
  if (fCarta->isVisible() && !fCarta->isMinimized() && fCarta->isActiveWindow()) {
    fCarta->hide();
    return;
  }
  fCarta->setWindowTitle(tr("TARV chart"));
  BringToFront(fCarta);
}

void TFormSailboatApp::BringToFront(QWidget* window) {
  if (window->isMinimized()) window->showNormal();
  window->show();
  window->raise();
  window->activateWindow();
}

QMessageBox* TFormSailboatApp::NewMessageBox(QMessageBox::Icon icon, const QString& text,
                                             QMessageBox::StandardButtons buttons) {
  auto* box = new QMessageBox(icon, windowTitle(), text, buttons, this);
  box->setObjectName("messageBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The window's sheet paints light text for the dark overlays over the sea; a dialog, its
  // child, would inherit it onto its light ground. Its own sheet wins over the inherited one.
  box->setStyleSheet(
      "QLabel { color: palette(window-text); background: transparent; }"
      " QPushButton { color: palette(button-text); background: palette(button);"
      " border: 1px solid palette(mid); border-radius: 3px; padding: 4px 14px; }"
      " QPushButton:default { border: 2px solid palette(highlight); }");
  return box;
}

void TFormSailboatApp::ShowError(const QString& message) {
  NewMessageBox(QMessageBox::Warning, message, QMessageBox::Ok)->open();
}

void TFormSailboatApp::AskResetBoat() {
  auto* box =
      NewMessageBox(QMessageBox::Question, tr("Reset boat?"), QMessageBox::Yes | QMessageBox::No);
  connect(box, &QMessageBox::finished, this, [this, box] {
    if (box->clickedButton() == box->button(QMessageBox::Yes)) DoResetBoat();
  });
  box->open();
  CloseDrawer();
}

void TFormSailboatApp::Show3DWindow() {
  if (f3DWindow && f3DWindow->IsVisible()) return;
  if (!f3DWindow) {
    if (!fCreate3DWindow) {
      LogTARVmsgBox(tr("The 3D view is not available in this build"));
      return;
    }
    f3DWindow = fCreate3DWindow();
    if (!f3DWindow) return;
    f3DWindow->ClearChangedCharacters();
  }
  f3DWindow->Show(tr("TARV 3D view"));
  RebuildTerrain();
  f3DWindow->CrewRandomPositions();
}

// --- Keys and mouse ---

void TFormSailboatApp::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_Escape:
      close();
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int k = e->key();
      if (ctrl) {
        if (!Scene()) return;
        const b2Vec2 d = k == Qt::Key_Left    ? b2Vec2(2, 0)
                         : k == Qt::Key_Right ? b2Vec2(-2, 0)
                         : k == Qt::Key_Up    ? b2Vec2(0, -2)
                                              : b2Vec2(0, 2);
        Scene()->ShiftOrigin(d);
      } else {
        if (k == Qt::Key_Left) FDrawer.FOffsetX -= 1;
        if (k == Qt::Key_Right) FDrawer.FOffsetX += 1;
        if (k == Qt::Key_Up) FDrawer.FOffsetY += 1;
        if (k == Qt::Key_Down) FDrawer.FOffsetY -= 1;
        UpdateCameraViewport();
        paintboxSailboat->update();
      }
      return;
    }
    case Qt::Key_Home:
      ResetView();
      return;
    default:
      break;
  }
  const QString text = e->text();
  if (!text.isEmpty()) TypedChar(text[0]);
}

void TFormSailboatApp::TypedChar(QChar c) {
  if (c == 'P' || c == 'p') {
    TogglePause();
  } else if (c == '+') {
    StartZoomAnimation(0);
  } else if (c == '-') {
    StartZoomAnimation(1);
  } else if (c == ' ') {
    if (Scene()) Scene()->LaunchBomb(1);
  } else if (Scene() && c.unicode() < 128 && c.unicode() >= 32) {
    const char key = c.toUpper().toLatin1();
    const bool windKey = key == 'A' || key == 'D' || key == 'S' || key == 'W';
    // In a calm the wind keys would only scale or turn nothing: they start from the scene's own
    // starting wind, 20 knots blowing east.
    if (windKey && TSailingSession::IsCalm(Scene()->trueWind.Length())) {
      Scene()->SetTrueWind(
          b2Vec2(TSailingSession::kStartingWindX, TSailingSession::kStartingWindY));
      Scene()->m_TWD = TSailingSession::kStartingWindTWD;
    }
    Scene()->Keyboard(key);
    if (windKey) fSession.SetManualWind(Scene()->trueWind.x, Scene()->trueWind.y);
    if (key == ',') UpdateAutopilotControls();
  }
}

void TFormSailboatApp::MouseDown(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    lastp = e->position().toPoint();
    return;
  }
  if (e->button() != Qt::LeftButton || !Scene()) return;
  const b2Vec2 p = FDrawer.ScreenToWorld(e->position());
  if (e->modifiers() & Qt::ShiftModifier)
    Scene()->ShiftMouseDown(p);
  else
    Scene()->MouseDown(p);
}

void TFormSailboatApp::MouseMove(QMouseEvent* e) {
  if (Scene()) Scene()->MouseMove(FDrawer.ScreenToWorld(e->position()));
  if (e->buttons() & Qt::RightButton) {
    const QPoint p = e->position().toPoint();
    FDrawer.FOffsetX += p.x() - lastp.x();
    FDrawer.FOffsetY += lastp.y() - p.y();
    lastp = p;
    UpdateCameraViewport();
  }
}

void TFormSailboatApp::MouseUp(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && Scene())
    Scene()->MouseUp(FDrawer.ScreenToWorld(e->position()));
}
