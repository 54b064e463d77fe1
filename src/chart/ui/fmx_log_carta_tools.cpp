// The control's tool operations: choosing a tool, confirming or cancelling the route or track
// being drawn, the ruler's timeout and the marks other windows place.
#include <QCursor>
#include <algorithm>

#include "chart/chart_tools.h"
#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "util/number_format.h"

using namespace chart;

namespace {
bool UsesRulerBox(TTipoFerramentaCarta t) {
  return t == fcMeasure || t == fcRoute || IsTrackTool(t) || t == fcPointLocation;
}
}  // namespace

void TfmxLogCarta::SetFerramenta(TTipoFerramentaCarta aTool) {
  if (aTool == fFerramenta) return;
  if (UsesRulerBox(fFerramenta)) {
    fMeasureToolHint.SetVisible(false);
    fMeasureToolHint.Invalidate();
  }
  if (aTool == fcRoute || aTool == fcTrack)
    setCursor(Qt::CrossCursor);
  else if (aTool == fcObjects || aTool == fcPointName || aTool == fcSnapTool)
    setCursor(Qt::ArrowCursor);
  if (aTool == fcPointName || aTool == fcSnapTool || aTool == fcHandDrag) fDragging = false;
  fFerramenta = aTool;
  if (aTool != fcPointLocation) fSalvaFerramenta = aTool;
  fMeasureToolHint.SetVisible(UsesRulerBox(aTool));
  fMeasureToolHint.Invalidate();
  fPointNameHint.Invalidate();
  fDrawingRuberbandLine = false;
  update();
}

void TfmxLogCarta::ConfirmRoute() {
  // The route being edited is owned here until confirmed, so it is never listed already.
  // The next route is made before listeners hear of the confirmed one: the window asks at once
  // whether the route being edited has points, and there was none to ask.
  TChtRoute* confirmed = nullptr;
  if (fCurrentRoute->Count() > 0) {
    confirmed = fCurrentRoute.get();
    fDoc.Routes.push_back(std::move(fCurrentRoute));
    RoutesChanged = true;
  }
  fCurrentRoute = std::make_unique<TChtRoute>(&fChart);
  fCurrentRoute->Name = FreeObjectName("Route", fDoc.Routes);
  fDrawingRuberbandLine = false;
  if (confirmed && OnRouteChanged) OnRouteChanged(confirmed);
}

void TfmxLogCarta::ConfirmTrack() {
  if (fCurrentTrack->Count() == 0) return;
  TChtTrack* t = fCurrentTrack.get();
  fDoc.Tracks.push_back(std::move(fCurrentTrack));
  TracksChanged = true;
  fCurrentTrack = std::make_unique<TChtTrack>(&fChart);
  fCurrentTrack->Name = FreeObjectName("Track", fDoc.Tracks);
  fDrawingRuberbandLine = false;
  if (OnTrackChanged) OnTrackChanged(t);
}

void TfmxLogCarta::OkRouteTrack() {
  if (fFerramenta == fcRoute)
    ConfirmRoute();
  else if (IsTrackTool(fFerramenta))
    ConfirmTrack();
  else
    return;
  fDrawingRuberbandLine = false;
  FullRebuildNeeded();
}

void TfmxLogCarta::CancelRouteTrack() {
  if (fFerramenta == fcRoute)
    fCurrentRoute->Clear();
  else if (IsTrackTool(fFerramenta))
    fCurrentTrack->Clear();
  else
    return;
  fDrawingRuberbandLine = false;
  fShowZoomDetail = false;
  FullRebuildNeeded();
}

bool TfmxLogCarta::DlgOkCancelRouteTrackVisible() const {
  return (fFerramenta == fcRoute && fCurrentRoute->Count() > 0) ||
         (fFerramenta == fcTrack && fCurrentTrack->Count() > 0);
}

void TfmxLogCarta::OneSecondTimer() {
  if (fRuler.Tick()) {
    fMeasureToolHint.SetVisible(false);
    fDrawingRuberbandLine = false;
    update();
  }
}

void TfmxLogCarta::AppendMark(std::unique_ptr<TChtURLObject> aMark) {
  aMark->doRemap();
  fDoc.Objetos.push_back(std::move(aMark));
  ObjetosChanged = true;
}

void TfmxLogCarta::InsertNamedMarkAt(const QString& aName, double aLat, double aLon, int MarkType) {
  AppendMark(std::make_unique<TChtURLObject>(&fChart, aLat, aLon, kMarkBoxDeg, "",
                                             aName.toStdString(),
                                             MarkTypeIconName(MarkType, false)));
}

void TfmxLogCarta::InsertMarkAt(double aLat, double aLon, int MarkType) {
  const char* icon = MarkTypeIconName(MarkType, false);
  InsertNamedMarkAt(icon, aLat, aLon, MarkType);
  SignalMarkChanged(fDoc.Objetos.back().get());
  FullRebuildNeeded();
}

void TfmxLogCarta::ForceMarkAt(double aLat, double aLon, int MarkType) {
  const std::string icon = MarkTypeIconName(MarkType, true);
  TChtURLObject* found = nullptr;
  for (const auto& o : fDoc.Objetos)
    if (auto* m = dynamic_cast<TChtURLObject*>(o.get()); m && SameText(m->Name, icon)) {
      found = m;
      break;
    }
  if (found) {
    found->SetPosition(aLat, aLon);
    found->doRemap();
    ObjetosChanged = true;
  } else {
    AppendMark(std::make_unique<TChtURLObject>(&fChart, aLat, aLon, kMarkBoxDeg, "", icon, icon));
    SignalMarkChanged(fDoc.Objetos.back().get());
  }
  FullRebuildNeeded();
}

void TfmxLogCarta::SignalMarkChanged(TChtObject* aMark) {
  ObjetosChanged = true;
  if (OnObjectChanged) OnObjectChanged(aMark);
}

void TfmxLogCarta::DoCircleChanged(TChtObject* aCircle) {
  if (OnObjectChanged) OnObjectChanged(aCircle);
}
