// The control's overlays, painted over the kept bitmap at each present: the rubber band with
// its cross, the fixed-TWA curve and design marks, the magnifier and the two text boxes.
#include <QPainter>
#include <QPainterPath>
#include <QFontMetricsF>
#include <cmath>

#include "chart/scale_bar.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/qpainter_canvas.h"

using namespace chart;

namespace {
constexpr QRgb kRubberBandColor = 0xFFFFFF00;
constexpr QRgb kFixedTWAColor = 0xFF7FFFD4;  // aquamarine
constexpr double kFixedTWAWidth = 1.4;
constexpr QRgb kMagnifierOutline = 0x80FFFFFF;
constexpr int kGridLabelPx = 16;  // the grid's 12 points at 96 dpi, as the canvas draws them
constexpr double kMagnifierSize = 60, kMagnifierLift = 100, kMagnifierCross = 20;
}  // namespace

void TfmxLogCarta::PaintOverlays(QPainter& p) {
  p.save();
  if (fDrawingRuberbandLine) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor::fromRgba(kRubberBandColor), 1, Qt::SolidLine));
    p.drawLine(QPointF(xmf - 3, ymf), QPointF(xmf + 4, ymf));
    p.drawLine(QPointF(xmf, ymf - 3), QPointF(xmf, ymf + 4));
    p.drawLine(QPointF(xmi, ymi), QPointF(xmf, ymf));
    if (fFerramenta == fcTrackFixedTWA) {
      p.setRenderHint(QPainter::Antialiasing, true);
      TQPainterCanvas canvas(p, width(), height(), nullptr, true);
      fDesignMarks->Draw(canvas);
      if (fFixedTWA_Track->Count() > 1) {
        QPolygonF line;
        for (int i = 0; i < fFixedTWA_Track->Count(); ++i) {
          const TChtPoint* pt = fFixedTWA_Track->GetItem(i);
          line << LatLonToScreen({pt->Lat, pt->Lon});
        }
        p.setPen(QPen(QColor::fromRgba(kFixedTWAColor), kFixedTWAWidth));
        p.drawPolyline(line);
      }
    }
  }
  if (fShowZoomDetail) PaintMagnifier(p);
  p.setRenderHint(QPainter::Antialiasing, true);
  PaintScaleBar(p);
  fMeasureToolHint.Paint(p);
  fPointNameHint.Paint(p);
  p.restore();
}

int TfmxLogCarta::LeftLabelsWidth() const {
  // The widest parallel label ("100°N" is never drawn: " 90°N") in the grid's font, 2 px in, and
  // a gap.
  QFont f = font();
  f.setPixelSize(kGridLabelPx);
  return int(std::ceil(QFontMetricsF(f).horizontalAdvance(" 90°N"))) + 2 + 8;
}

QRectF TfmxLogCarta::ScaleBarRect() const {
  const TScaleBar bar = ScaleBarFor(fView.Escala.WorldDistance2ScreenDistance(1), kScaleBarMaxPx);
  if (bar.nm <= 0 || height() < 80) return {};
  const QFontMetricsF fm(font());
  const double x0 = LeftLabelsWidth(), y = height() - 40;
  const double textW = fm.horizontalAdvance(QString::fromStdString(ScaleBarText(bar))) + 2;
  return QRectF(x0, y - 5 - fm.ascent(), std::max(bar.px, textW), 5 + fm.ascent() + 4);
}

void TfmxLogCarta::PaintScaleBar(QPainter& p) {
  // At the centre's latitude, right of the parallels' labels and above the cursor readout the
  // chart window puts at the bottom left.
  const TScaleBar bar = ScaleBarFor(fView.Escala.WorldDistance2ScreenDistance(1), kScaleBarMaxPx);
  const QRectF box = ScaleBarRect();
  if (box.isEmpty()) return;
  const double x0 = box.left(), y = height() - 40, x1 = x0 + bar.px;
  p.setFont(font());
  p.setPen(QPen(QColor::fromRgba(fModel->Chart().fGridColor), 2));
  p.drawLine(QPointF(x0, y), QPointF(x1, y));
  p.drawLine(QPointF(x0, y - 4), QPointF(x0, y + 4));
  p.drawLine(QPointF(x1, y - 4), QPointF(x1, y + 4));
  p.drawText(QPointF(x0 + 2, y - 5), QString::fromStdString(ScaleBarText(bar)));
}

void TfmxLogCarta::PaintMagnifier(QPainter& p) {
  // The chart under the end point, at the same scale, shown clear of the finger or cursor.
  const double r = kMagnifierSize / 2;
  const QPointF at(xmf, ymf), centre(xmf, ymf - kMagnifierLift);
  const QRectF source(at.x() - r, at.y() - r, kMagnifierSize, kMagnifierSize);
  const QRectF target(centre.x() - r, centre.y() - r, kMagnifierSize, kMagnifierSize);
  const double s = fBitmap.devicePixelRatio();
  QPainterPath clip;
  clip.addEllipse(target);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setClipPath(clip);
  p.drawImage(target, fBitmap,
              QRectF(source.x() * s, source.y() * s, source.width() * s, source.height() * s));
  p.restore();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor::fromRgba(kMagnifierOutline), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(target);
  p.setPen(QPen(QColor::fromRgba(kMagnifierOutline), 1));
  p.drawLine(centre - QPointF(kMagnifierCross, 0), centre + QPointF(kMagnifierCross, 0));
  p.drawLine(centre - QPointF(0, kMagnifierCross), centre + QPointF(0, kMagnifierCross));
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
  fMeasureToolHint.SetText(aText);
  fMeasureToolHint.SetPos(aAt.x(), aAt.y());
  fMeasureToolHint.SetVisible(bVisible);
  update();
}

void TfmxLogCarta::SetPointNameHint(const QString& aText, QPointF aAt, bool bVisible) {
  fPointNameHint.SetText(aText);
  fPointNameHint.SetPos(aAt.x(), aAt.y());
  fPointNameHint.SetVisible(bVisible);
  update();
}
