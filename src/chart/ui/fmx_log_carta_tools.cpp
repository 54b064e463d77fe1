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

void TfmxLogCarta::OkRouteTrack() {
  // The band is gone before listeners hear of the confirmed route or track.
  if (fFerramenta == fcRoute) {
    fDrawingRuberbandLine = false;
    fModel->ConfirmRoute();
  } else if (IsTrackTool(fFerramenta)) {
    fDrawingRuberbandLine = false;
    fModel->ConfirmTrack();
  } else {
    return;
  }
  fDrawingRuberbandLine = false;
  fModel->Changed();
}

void TfmxLogCarta::CancelRouteTrack() {
  if (fFerramenta == fcRoute)
    fModel->CurrentRoute()->Clear();
  else if (IsTrackTool(fFerramenta))
    fModel->CurrentTrack()->Clear();
  else
    return;
  fDrawingRuberbandLine = false;
  fShowZoomDetail = false;
  fModel->Changed();
}

bool TfmxLogCarta::DlgOkCancelRouteTrackVisible() const {
  return (fFerramenta == fcRoute && fModel->CurrentRoute()->Count() > 0) ||
         (fFerramenta == fcTrack && fModel->CurrentTrack()->Count() > 0);
}

void TfmxLogCarta::OneSecondTimer() {
  if (fRuler.Tick()) {
    fMeasureToolHint.SetVisible(false);
    fDrawingRuberbandLine = false;
    update();
  }
}
