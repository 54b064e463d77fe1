// The chart control's object-list operations and its screen/world conversions.
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "util/cohen_sutherland_clipping.h"
#include "util/number_format.h"

using namespace chart;

bool TfmxLogCarta::EditChtObject(TChtObject* aObj) {
  if (OnEditChtObject) OnEditChtObject(aObj);
  return true;
}

// ------------------------------------------------------------------ drawing on the bitmap

void TfmxLogCarta::BeginBitmapPaint(QPainter& p) {
  if (fBitmap.isNull()) return;
  p.begin(&fBitmap);
  p.setRenderHint(QPainter::Antialiasing, fAntialias);
  update();
}

void TfmxLogCarta::Reta(int Estilo, double LatA, double LonA, double LatB, double LonB) {
  double x1, y1, x2, y2;
  fView.Escala.World2Screen({LatA, LonA}, x1, y1);
  fView.Escala.World2Screen({LatB, LonB}, x2, y2);
  SetClipWindow(0, 0, width(), height());
  if (!ClipSegment(x1, y1, x2, y2)) return;
  QPainter p;
  BeginBitmapPaint(p);
  if (!p.isActive()) return;
  p.setPen(QPen(QColor::fromRgba(PenColor), 1.5, Qt::PenStyle(Estilo)));
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void TfmxLogCarta::RetaVert(int Estilo, double Lon) {
  Reta(Estilo, fView.Escala.LatMx, Lon, fView.Escala.LatMx - height() / fView.Escala.Pix_GLat, Lon);
}

void TfmxLogCarta::RetaHoriz(int Estilo, double Lat) {
  Reta(Estilo, Lat, fView.Escala.LonMx, Lat, fView.Escala.LonMx - width() / fView.Escala.Pix_GLon);
}

void TfmxLogCarta::Escreve(const QString& S, double Lat, double Lon) {
  double x, y;
  fView.Escala.World2Screen({Lat, Lon}, x, y);
  QPainter p;
  BeginBitmapPaint(p);
  if (!p.isActive()) return;
  QFont f = p.font();
  f.setPixelSize(12);
  p.setFont(f);
  const QFontMetricsF fm(f);
  p.setPen(QColor::fromRgba(fModel->Chart().fGridColor));
  p.drawText(QRectF(x + 2, y + 2, fm.horizontalAdvance(S) + 10, fm.height()),
             Qt::AlignLeft | Qt::AlignTop, S);
}

void TfmxLogCarta::Bolinha(double Lat, double Lon) {
  double x, y;
  fView.Escala.World2Screen({Lat, Lon}, x, y);
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  QPainter p;
  BeginBitmapPaint(p);
  if (!p.isActive()) return;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(0xFFFFFF00));
  p.drawEllipse(QPointF(x, y), 4, 4);
  p.setPen(QColor::fromRgba(fModel->Chart().fGridColor));
  p.drawPoint(QPointF(x, y));
}
