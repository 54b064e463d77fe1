#include "chart/ui/frame_edit_circle_params.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <cmath>

#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"
#include "chart/ui/frame_edit_point.h"

using chart::TChtCircle;

namespace {
constexpr int kMaxRings = chart::kMaxCircleRings;
}

TFrameEditCircleParams::TFrameEditCircleParams(QWidget* parent)
    : TFrameObjectEditor(
          "Edit circle", "Delete this circle ?",
          [](TfmxLogCarta* c, chart::TChtObject* o) { c->Model().DeleteCircle(o); }, parent) {
  setObjectName("FrameEditCircleParams");
  edCircleName = NameBox("edCircleName", this);
  AddRow("Name", edCircleName);

  radiobtnSingle = new QRadioButton("Single Circle", this);
  radiobtnSingle->setObjectName("radiobtnSingle");
  radiobtnMultiple = new QRadioButton("Concentric Circles", this);
  radiobtnMultiple->setObjectName("radiobtnMultiple");
  auto* kind = new QButtonGroup(this);
  kind->addButton(radiobtnSingle);
  kind->addButton(radiobtnMultiple);
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(radiobtnSingle);
  kindRow->addWidget(radiobtnMultiple);
  fBody->addLayout(kindRow);

  edRadius = new QLineEdit(this);
  edRadius->setObjectName("edRadius");
  labRadiusSpacing = new QLabel("Radius", this);
  labRadiusSpacing->setObjectName("labRadiusSpacing");
  labRadiusSpacing->setMinimumWidth(60);
  auto* radiusRow = new QHBoxLayout;
  radiusRow->addWidget(labRadiusSpacing);
  radiusRow->addWidget(edRadius, 1);
  radiusRow->addWidget(new QLabel("NM", this));
  fBody->addLayout(radiusRow);

  layoutMultipleCircles = new QWidget(this);
  layoutMultipleCircles->setObjectName("layoutMultipleCircles");
  auto* multi = new QHBoxLayout(layoutMultipleCircles);
  multi->setContentsMargins(0, 0, 0, 0);
  edNumCircles = new QSpinBox(layoutMultipleCircles);
  edNumCircles->setObjectName("edNumCircles");
  edNumCircles->setRange(1, kMaxRings);
  edEmphasizeEach = new QSpinBox(layoutMultipleCircles);
  edEmphasizeEach->setObjectName("edEmphasizeEach");
  edEmphasizeEach->setRange(0, kMaxRings);
  multi->addWidget(new QLabel("Number of Circles", layoutMultipleCircles));
  multi->addWidget(edNumCircles);
  multi->addWidget(new QLabel("Emphasize each", layoutMultipleCircles));
  multi->addWidget(edEmphasizeEach);
  fBody->addWidget(layoutMultipleCircles);

  btnCircleColor = new TPaletteColorButton(this);
  btnCircleColor->setObjectName("btnCircleColor");
  tbCircleOpacity = OpacityBar("tbCircleOpacity", this);
  AddRow("Color", btnCircleColor);
  AddRow("Opacity", tbCircleOpacity);
  btnTypePosition = new QPushButton("Position...", this);
  btnTypePosition->setObjectName("btnTypePosition");
  fBody->addWidget(btnTypePosition);
  AddButtonRow("OK");

  connect(radiobtnSingle, &QRadioButton::toggled, this, [this] { KindChanged(); });
  connect(btnTypePosition, &QPushButton::clicked, this, [this] {
    if (!Holds() || !PointEditor) return;
    TChtCircle* c = Circle();
    EditPositionWith(PointEditor(), fChart, this, c->LatC, c->LonC,
                     [this](double lat, double lon) { PositionEdited(lat, lon); });
  });
}

chart::TChtCircle* TFrameEditCircleParams::Circle() const {
  return static_cast<chart::TChtCircle*>(Edited());
}

void TFrameEditCircleParams::OpenCircleEditor(TfmxLogCarta* aChart, TChtCircle* aCircle,
                                              bool bIsNew) {
  edCircleName->setText(QString::fromStdString(aCircle->Name));
  (aCircle->fNumCircles == 1 ? radiobtnSingle : radiobtnMultiple)->setChecked(true);
  KindChanged();
  edRadius->setText(QString::number(aCircle->fRadius));
  edNumCircles->setValue(aCircle->fNumCircles);
  edEmphasizeEach->setValue(aCircle->fEmphasizeEach);
  btnCircleColor->SetColor(aCircle->Color);
  tbCircleOpacity->setValue(aCircle->fAlpha);
  Open(aChart, aCircle, bIsNew, "Edit new circle", "Edit circle");
}

void TFrameEditCircleParams::KindChanged() {
  const bool single = radiobtnSingle->isChecked();
  labRadiusSpacing->setText(single ? "Radius" : "Circle spacing");
  layoutMultipleCircles->setVisible(!single);
  if (!single) layoutMultipleCircles->raise();
  if (isVisible()) adjustSize();
}

bool TFrameEditCircleParams::OkClicked() {
  bool ok = false;
  const double radius = edRadius->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(radius) || radius <= 0) {
    edRadius->setFocus();
    return false;
  }
  TChtCircle* c = Circle();
  c->fNumCircles = radiobtnSingle->isChecked() ? 1 : edNumCircles->value();
  c->fEmphasizeEach = edEmphasizeEach->value();
  c->Name = edCircleName->text().toStdString();
  c->fRadius = radius;
  c->Color = btnCircleColor->Color();
  c->fAlpha = uint8_t(tbCircleOpacity->value());
  c->RecalcWorldRect();
  fChart->Model().ObjetosChanged = true;
  fChart->SetFerramenta(fcHandDrag);
  fChart->FullRebuildNeeded();
  return true;
}

void TFrameEditCircleParams::PositionEdited(double aLat, double aLon) {
  if (!Holds()) return;
  TChtCircle* c = Circle();
  c->LatC = float(aLat);
  c->LonC = float(aLon);
  c->RecalcWorldRect();
  c->PositionsChanged();
  fChart->Model().ObjetosChanged = true;
  fChart->FullRebuildNeeded();
  ShowOverChart(fChart);
}
