// The control's mouse entry points: each tool's press, move, release and double click.
#include <QMouseEvent>

#include "chart/chart_tools.h"
#include "chart/ui/fmx_log_carta.h"

using namespace chart;

void TfmxLogCarta::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    fDraggingChart = true;
    fDragIniPt = e->position();
  }
}

void TfmxLogCarta::mouseMoveEvent(QMouseEvent* e) {
  if (!fDraggingChart || !(e->buttons() & Qt::LeftButton)) return;
  const QPointF to = e->position();
  if (to == fDragIniPt) return;
  fChart.Escala.PanPixels(fDragIniPt.x(), fDragIniPt.y(), to.x(), to.y());
  fDragIniPt = to;
  ScaleChanged();
}

void TfmxLogCarta::mouseReleaseEvent(QMouseEvent*) {
  if (!fDraggingChart) return;
  fDraggingChart = false;
  FullRebuildNeeded();
}

void TfmxLogCarta::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDebugMessage) OnDebugMessage("dblclk");
  if (IsTrackTool(fFerramenta)) ConfirmTrack();
  else ConfirmRoute();
  fDrawingRuberbandLine = false;
  fShowZoomDetail = false;
  FullRebuildNeeded();
}
