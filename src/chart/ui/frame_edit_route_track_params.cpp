#include "chart/ui/frame_edit_route_track_params.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "chart/cht_track.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"

using chart::TChtRoute;

TFrameEditRouteTrackParams::TFrameEditRouteTrackParams(QWidget* parent)
    : TFrameObjectEditor(
          "Edit Route/Track", "Delete this Route/Track ?",
          [](TfmxLogCarta* c, chart::TChtObject* o) { c->Model().DeleteChtObject(o); }, parent) {
  setObjectName("FrameEditRouteTrackParams");
  edName = NameBox("edName", this);
  AddRow("Name", edName);
  btnColor = new TPaletteColorButton(this);
  btnColor->setObjectName("btnColor");
  AddRow("Color", btnColor);
  tbOpacity = OpacityBar("tbOpacity", this);
  AddRow("Opacity", tbOpacity);
  labInfo = new QLabel(this);
  labInfo->setObjectName("labInfo");
  fBody->addWidget(labInfo);
  AddButtonRow("OK");
}

chart::TChtRoute* TFrameEditRouteTrackParams::RouteTrack() const {
  return static_cast<chart::TChtRoute*>(Edited());
}

void TFrameEditRouteTrackParams::OpenRouteTrackEditor(TfmxLogCarta* aChart, TChtRoute* aRoute,
                                                      bool bIsNew) {
  edName->setText(QString::fromStdString(aRoute->Name));
  btnColor->SetColor(aRoute->Color);
  tbOpacity->setValue(aRoute->fAlpha);
  labInfo->setText(QString::number(aRoute->Count()) + " pts.");
  Open(aChart, aRoute, bIsNew, "Edit new Route/Track", "Edit Route/Track");
}

bool TFrameEditRouteTrackParams::OkClicked() {
  TChtRoute* r = RouteTrack();
  r->Name = edName->text().toStdString();
  r->Color = btnColor->Color();
  r->fAlpha = uint8_t(tbOpacity->value());
  (dynamic_cast<chart::TChtTrack*>(r) ? fChart->Model().TracksChanged
                                      : fChart->Model().RoutesChanged) = true;
  fChart->SetFerramenta(fcHandDrag);
  fChart->FullRebuildNeeded();
  return true;
}
