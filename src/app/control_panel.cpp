#include "app/control_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/label_formats.h"
#include "app/panel_widgets.h"
#include "sim/sailboat.h"
#include "util/units.h"
#ifdef SAIL_HAVE_APP_SCENE
#include "app/scene/scene_art.h"
#endif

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

TControlPanel::TControlPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("layoutControlsMain");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  BuildStrip();
  v->addWidget(rectInstruments);
  BuildControls();
  v->addWidget(controlsBack);
  connect(trackbarRudder, &QSlider::valueChanged, this, [this] {
    if (OnRudder) OnRudder();
  });
  connect(trackbarJibSheet, &QSlider::valueChanged, this, [this] {
    if (OnJibSheet) OnJibSheet();
  });
  connect(trackbarMainSheet, &QSlider::valueChanged, this, [this] {
    if (OnMainSheet) OnMainSheet();
  });
  adjustSize();
}

void TControlPanel::BuildStrip() {
  rectInstruments = new QFrame(this);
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
  connect(btnControlsToggle, &QToolButton::clicked, this, [this] {
    if (OnToggle) OnToggle();
  });
}

void TControlPanel::BuildControls() {
  auto* back = controlsBack = new QFrame(this);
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
  connect(sailGroup, &QButtonGroup::idClicked, this, [this](int tag) {
    if (OnSail) OnSail(tag);
  });
  btnKeyM = MakeButton(back, "btnKeyM", "M");
  btnKeyN = MakeButton(back, "btnKeyN", "N");
  labOuthaulValue = MakeLabel(back, "labOuthaulValue", "0.0", 11);
  side->addWidget(MakeLabel(back, "capOuthaul", tr("outhaul"), 11), 1, 0);
  side->addWidget(btnKeyM, 1, 1);
  side->addWidget(labOuthaulValue, 1, 2);
  side->addWidget(btnKeyN, 1, 3);
  for (auto [b, key] : {std::pair{btnKeyM, 'M'}, std::pair{btnKeyN, 'N'}})
    connect(b, &QToolButton::clicked, this, [this, key = key] {
      if (OnOuthaul) OnOuthaul(key);
    });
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
  connect(btnToggleAuto1, &QAbstractButton::clicked, this, [this] {
    if (OnAutopilotSwitch) OnAutopilotSwitch();
  });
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
  for (auto [b, step] : {std::pair{btnAutopilotDecCourse, -1}, std::pair{btnAutopilotIncCourse, 1}})
    connect(b, &QToolButton::clicked, this, [this, step = step] {
      if (OnAutopilotCourse) OnAutopilotCourse(step);
    });
  g->addLayout(side, 0, 3, 5, 1);
}

void TControlPanel::ShowInstruments(const TSailboat& b) {
  const TSailboat::TState st = b.State();
  labSOG->setText(FormatLabel("%5.1f", st.speed * kKnotsPerMetrePerSecond));
  labCOG->setText(FormatLabel("%3.0f\u00B0", st.course));
  labTWA->setText(FormatLabel("%3.0f\u00B0", st.TWA));
  labBoomAngle->setText(FormatLabel("%3.0f\u00B0", st.boom));
}

int TControlPanel::StripHeight() const { return rectInstruments->height(); }
QWidget* TControlPanel::Strip() const { return rectInstruments; }
QWidget* TControlPanel::Controls() const { return controlsBack; }

int TControlPanel::TopFor(bool open, int viewHeight) const {
  return open ? viewHeight - height() - 15 : viewHeight - StripHeight() + 1;
}

void TControlPanel::SlideOpen(bool open, int viewHeight) {
  SlideTo(this, QPoint(x(), TopFor(open, viewHeight)));
  btnControlsToggle->setProperty("style", open ? "arrowdowntoolbutton" : "arrowuptoolbutton");
  btnControlsToggle->setText(QString::fromUtf8(open ? "\u25BC" : "\u25B2"));
}

void TControlPanel::ShowRudderValue(int v) { labRudderValue->setText(QString::number(v)); }
void TControlPanel::ShowJibValue(int v) { labJibValue->setText(QString::number(v)); }
void TControlPanel::ShowMainValue(int v) { labMainValue->setText(QString::number(v)); }

void TControlPanel::SetRopePosition(TRopePicture* rope, double s) {
  const double w = trackbarJibSheet->width(), x = trackbarJibSheet->x();
  rope->SetLeft(-(w * s * 0.85 + (x + 60)));
}
void TControlPanel::SetJibRope(double s) { SetRopePosition(ImgCaboVerde, s); }
void TControlPanel::SetMainRope(double s) { SetRopePosition(ImgCaboAmarelo, s); }

void TControlPanel::ShowBowSailName(const QString& name) {
  labBowSailSheet->setText(name + " sheet");
}

void TControlPanel::ShowOuthaul(double length) {
  labOuthaulValue->setText(FormatLabel("%4.2f", length));
}

void TControlPanel::ShowAutopilot(bool on, int mode) {
  btnToggleAuto1->SetFrame(mode);
  PanelAutopilotBtns->setVisible(on);
  trackbarRudder->setVisible(!on);
  labRudderCaption->setVisible(!on);
  labRudderValue->setVisible(!on);
}

bool TControlPanel::AutopilotShown() const { return !PanelAutopilotBtns->isHidden(); }

void TControlPanel::ShowAutopilotTarget(double target, const QString& mode) {
  labAutopilotCourse->setText(FormatLabel("%3.0f\u00B0", target));
  labAutopilotModeIndicator->setText(mode);
}
