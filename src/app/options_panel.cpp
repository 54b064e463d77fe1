#include "app/options_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The option check boxes: object name (the window state's key), caption, shown on the panel,
// and the settings field it writes. Kinds: v view, s physics.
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

}  // namespace

TOptionsPanel::TOptionsPanel(QWidget* parent) : TCalloutPanel(parent) {
  setObjectName("pnlOptions");
  auto* g = new QGridLayout(this);
  int row = 0, col = 0;
  for (const TOptionBox& o : kOptionBoxes) {
    auto* cb = new QCheckBox(tr(o.caption), this);
    cb->setObjectName(o.name);
    cb->setChecked(TSettings().*o.field);
    cb->setVisible(o.shown);
    if (o.shown) {
      g->addWidget(cb, row, col);
      if (++col == 2) col = 0, ++row;
    }
    const auto handler =
        o.kind == 'v' ? &TOptionsPanel::OnViewOptions : &TOptionsPanel::OnPhysicsOptions;
    connect(cb, &QCheckBox::toggled, this, [this, handler] {
      if (this->*handler) (this->*handler)();
    });
  }
  cbCartoonTextures = new QCheckBox(tr("Cartoon style"), this);
  cbCartoonTextures->setObjectName("cbCartoonTextures");
  cbCartoonTextures->setChecked(true);
  cbShowVectors = new QCheckBox(tr("Vectors"), this);
  cbShowVectors->setObjectName("cbShowVectors");
  if (col) ++row;
  g->addWidget(cbCartoonTextures, row, 0);
  g->addWidget(cbShowVectors, row, 1);
  connect(cbCartoonTextures, &QCheckBox::toggled, this, [this](bool on) {
    if (OnCartoonStyle) OnCartoonStyle(on);
  });
  connect(cbShowVectors, &QCheckBox::toggled, this, [this](bool on) {
    if (OnSailVectors) OnSailVectors(on);
  });
  // The stepping mode (hidden): real time or fixed steps.
  auto* mode = new QFrame(this);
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
  connect(rbRealTime, &QRadioButton::toggled, this, [this] {
    if (OnMode) OnMode();
  });
  auto* close = new QPushButton(tr("Close"), this);
  g->addWidget(close, ++row, 1);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  adjustSize();
  hide();
}

void TOptionsPanel::ReadOptions(TSettings& s, char kind) const {
  for (const TOptionBox& o : kOptionBoxes) {
    if (o.kind != kind) continue;
    if (auto* cb = findChild<QCheckBox*>(o.name)) s.*o.field = cb->isChecked();
  }
}

void TOptionsPanel::ReadViewOptions(TSettings& s) const { ReadOptions(s, 'v'); }
void TOptionsPanel::ReadPhysicsOptions(TSettings& s) const { ReadOptions(s, 's'); }
