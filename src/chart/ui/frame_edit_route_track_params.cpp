#include "chart/ui/frame_edit_route_track_params.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "chart/cht_track.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"

using chart::TChtRoute;

TFrameEditRouteTrackParams::TFrameEditRouteTrackParams(QWidget* parent)
    : TFrameObjectEditor("Edit Route/Track", parent) {
  setObjectName("FrameEditRouteTrackParams");
  edName = new QLineEdit(this);
  edName->setObjectName("edName");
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

void TFrameEditRouteTrackParams::OpenRouteTrackEditor(TfmxLogCarta* aChart, TChtRoute* aRoute,
                                                      bool bIsNew) {
  fRouteTrack = aRoute;
  edName->setText(QString::fromStdString(aRoute->Name));
  btnColor->SetColor(aRoute->Color);
  tbOpacity->setValue(aRoute->fAlpha);
  labInfo->setText(QString::number(aRoute->Count()) + " pts.");
  Open(aChart, bIsNew, "Edit new Route/Track", "Edit Route/Track");
}

void TFrameEditRouteTrackParams::OkClicked() {
  if (!ChartHolds(fChart, fRouteTrack)) {
    CancelClicked();
    return;
  }
  fRouteTrack->Name = edName->text().toStdString();
  fRouteTrack->Color = btnColor->Color();
  fRouteTrack->fAlpha = uint8_t(tbOpacity->value());
  (dynamic_cast<chart::TChtTrack*>(fRouteTrack) ? fChart->TracksChanged : fChart->RoutesChanged) =
      true;
  SetHandDragTool(fChart);
  fChart->FullRebuildNeeded();
  fRouteTrack = nullptr;
  hide();
}

void TFrameEditRouteTrackParams::CancelClicked() {
  if (fIsNew && ChartHolds(fChart, fRouteTrack)) fChart->DeleteChtObject(fRouteTrack);
  fRouteTrack = nullptr;
  hide();
}

void TFrameEditRouteTrackParams::DeleteClicked() {
  if (!ChartHolds(fChart, fRouteTrack)) return;
  TfmxLogCarta* chart = fChart;
  TChtRoute* route = fRouteTrack;
  AskYesNo(chart, "Delete this Route/Track ?", [chart, route] {
    if (ChartHolds(chart, route)) chart->DeleteChtObject(route);
  });
  fRouteTrack = nullptr;
  hide();
}
