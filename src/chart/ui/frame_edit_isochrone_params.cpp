#include "chart/ui/frame_edit_isochrone_params.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "chart/cht_isochrone_set.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"

using chart::TChtIsochroneSet;

namespace {
// Two radio buttons of their own group on one row.
void PairRow(QBoxLayout* aBody, QObject* aOwner, QRadioButton* a, QRadioButton* b) {
  auto* g = new QButtonGroup(aOwner);
  g->addButton(a);
  g->addButton(b);
  auto* row = new QHBoxLayout;
  row->addWidget(a);
  row->addWidget(b);
  aBody->addLayout(row);
}

QRadioButton* Radio(const char* aName, const QString& aText, QWidget* parent) {
  auto* r = new QRadioButton(aText, parent);
  r->setObjectName(aName);
  return r;
}
}  // namespace

TFrameEditIsochroneParams::TFrameEditIsochroneParams(QWidget* parent)
    : TFrameObjectEditor(
          "Edit Isochrone", "Delete this Isochrone ?",
          [](TfmxLogCarta* c, chart::TChtObject* o) { c->Model().DeleteIsochrone(o); }, parent) {
  setObjectName("FrameEditIsochroneParams");
  edName = NameBox("edName", this);
  AddRow("Name", edName);
  radiobtnMultipleColors = Radio("radiobtnMultipleColors", "Multi colors", this);
  radiobtnSingleColor = Radio("radiobtnSingleColor", "Single color", this);
  PairRow(fBody, this, radiobtnMultipleColors, radiobtnSingleColor);
  radiobtnLines = Radio("radiobtnLines", "Lines", this);
  radiobtnPoints = Radio("radiobtnPoints", "Points", this);
  PairRow(fBody, this, radiobtnLines, radiobtnPoints);
  btnColor = new TPaletteColorButton(this);
  btnColor->setObjectName("btnColor");
  AddRow("Color", btnColor);
  tbOpacity = OpacityBar("tbOpacity", this);
  AddRow("Opacity", tbOpacity);
  AddButtonRow("OK");
}

chart::TChtIsochroneSet* TFrameEditIsochroneParams::IsochroneSet() const {
  return static_cast<chart::TChtIsochroneSet*>(Edited());
}

void TFrameEditIsochroneParams::OpenIsochroneEditor(TfmxLogCarta* aChart, TChtIsochroneSet* aSet,
                                                    bool bIsNew) {
  edName->setText(QString::fromStdString(aSet->Name));
  (aSet->fMulticolor ? radiobtnMultipleColors : radiobtnSingleColor)->setChecked(true);
  (aSet->fDrawLines ? radiobtnLines : radiobtnPoints)->setChecked(true);
  btnColor->SetColor(aSet->Color);
  tbOpacity->setValue(aSet->fAlpha);
  Open(aChart, aSet, bIsNew, "Edit new Isochrone", "Edit Isochrone");
}

bool TFrameEditIsochroneParams::OkClicked() {
  TChtIsochroneSet* s = IsochroneSet();
  s->fMulticolor = radiobtnMultipleColors->isChecked();
  s->fDrawLines = radiobtnLines->isChecked();
  s->Name = edName->text().toStdString();
  s->Color = btnColor->Color();
  s->fAlpha = uint8_t(tbOpacity->value());
  fChart->Model().RoutesChanged = true;
  fChart->FullRebuildNeeded();
  return true;
}
