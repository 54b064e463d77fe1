// The control's overlays, painted over the kept bitmap at each present: the rubber band and
// the two floating text boxes.
#include <QFontMetricsF>
#include <QPainter>

#include "chart/ui/fmx_log_carta.h"

namespace {
constexpr QRgb kRubberBandColor = 0xFFFFFF00;
constexpr QRgb kHintTextColor = 0xFF00FFFF;
}  // namespace

void TfmxLogCarta::PaintOverlays(QPainter& p) {
  if (fDrawingRuberbandLine) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor::fromRgba(kRubberBandColor), 1, Qt::SolidLine));
    p.drawLine(QPointF(xmi, ymi), QPointF(xmf, ymf));
  }
  for (const THint* h : {&fMeasureToolHint, &fPointNameHint}) {
    if (!h->visible) continue;
    const QFontMetricsF fm(p.font());
    const QRectF box(h->at, QSizeF(fm.horizontalAdvance(h->text) + 8, fm.height() + 4));
    p.fillRect(box, QColor::fromRgba(h->background));
    p.setPen(QColor::fromRgba(kHintTextColor));
    p.drawText(box, Qt::AlignCenter, h->text);
  }
}

void TfmxLogCarta::SetRubberBand(bool bOn, QPointF aFrom, QPointF aTo) {
  fDrawingRuberbandLine = bOn;
  xmi = float(aFrom.x());
  ymi = float(aFrom.y());
  xmf = float(aTo.x());
  ymf = float(aTo.y());
  update();
}

void TfmxLogCarta::SetMeasureHint(const QString& aText, QPointF aAt, bool bVisible) {
  fMeasureToolHint.text = aText;
  fMeasureToolHint.at = aAt;
  fMeasureToolHint.visible = bVisible;
  update();
}

void TfmxLogCarta::SetPointNameHint(const QString& aText, QPointF aAt, bool bVisible) {
  fPointNameHint.text = aText;
  fPointNameHint.at = aAt;
  fPointNameHint.visible = bVisible;
  update();
}

