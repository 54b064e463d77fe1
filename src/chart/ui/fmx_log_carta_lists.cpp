// The chart control's object-list operations and its screen/world conversions.
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "util/cohen_sutherland_clipping.h"
#include "util/number_format.h"

using namespace chart;

TChtIsochroneSet* TfmxLogCarta::FindIsochroneSet(const std::string& aName) const {
  for (const auto& o : fDoc.Routes)
    if (auto* s = dynamic_cast<TChtIsochroneSet*>(o.get()); s && SameText(o->Name, aName))
      return s;
  return nullptr;
}

bool TfmxLogCarta::RemoveFrom(TChtObjectList& aList, TChtObject* aObj) {
  auto it = std::find_if(aList.begin(), aList.end(),
                         [&](const auto& o) { return o.get() == aObj; });
  if (!aObj || it == aList.end()) return false;
  aList.erase(it);
  FullRebuildNeeded();
  return true;
}

void TfmxLogCarta::DeleteRoute(TChtObject* aRoute) {
  if (RemoveFrom(fDoc.Routes, aRoute)) RoutesChanged = true;
}
void TfmxLogCarta::DeleteIsochrone(TChtObject* aSet) {
  if (RemoveFrom(fDoc.Routes, aSet)) RoutesChanged = true;
}
void TfmxLogCarta::DeleteCircle(TChtObject* aCircle) {
  if (RemoveFrom(fDoc.Objetos, aCircle)) ObjetosChanged = true;
}

void TfmxLogCarta::DeleteMark(TChtObject* aMark) {
  // Listeners hear of the change first, while the mark still exists.
  if (OnObjectChanged) OnObjectChanged(aMark);
  if (RemoveFrom(fDoc.Objetos, aMark)) ObjetosChanged = true;
}

void TfmxLogCarta::FlagChanged(const TChtObject* aObj) {
  if (dynamic_cast<const TChtTrack*>(aObj)) TracksChanged = true;
  else if (dynamic_cast<const TChtPoliPoints*>(aObj)) RoutesChanged = true;
  else if (aObj) ObjetosChanged = true;
}

bool TfmxLogCarta::DeleteChtObject(TChtObject* aObj) {
  if (dynamic_cast<TChtURLObject*>(aObj)) DeleteMark(aObj);
  else if (dynamic_cast<TChtIsochroneSet*>(aObj)) DeleteIsochrone(aObj);
  else if (dynamic_cast<TChtTrack*>(aObj)) DeleteTrack(aObj);
  else if (dynamic_cast<TChtRoute*>(aObj)) DeleteRoute(aObj);
  else if (dynamic_cast<TChtCircle*>(aObj)) DeleteCircle(aObj);
  return true;
}

bool TfmxLogCarta::EditChtObject(TChtObject* aObj) {
  if (OnEditChtObject) OnEditChtObject(aObj);
  return true;
}

bool TfmxLogCarta::DeleteLastRoutePoint() {
  if (fCurrentRoute->Count() == 0) return false;
  fCurrentRoute->DeleteLast();
  RoutesChanged = true;
  FullRebuildNeeded();
  return true;
}

bool TfmxLogCarta::DeleteLastTrackPoint() {
  if (fCurrentTrack->Count() == 0) return false;
  fCurrentTrack->DeleteLast();
  TracksChanged = true;
  FullRebuildNeeded();
  return true;
}

void TfmxLogCarta::World2Screen(double aLat, double aLon, int32_t& x, int32_t& y) const {
  fChart.Escala.World2Screen(aLat, aLon, x, y);
}
void TfmxLogCarta::World2Screen(double aLat, double aLon, double& x, double& y) const {
  fChart.Escala.World2Screen(aLat, aLon, x, y);
}
void TfmxLogCarta::World2Screen(double aLat, double aLon, float& x, float& y) const {
  fChart.Escala.World2Screen(aLat, aLon, x, y);
}
void TfmxLogCarta::Screen2World(int32_t x, int32_t y, double& aLat, double& aLon) const {
  fChart.Escala.Screen2World(x, y, aLat, aLon);
}
void TfmxLogCarta::Screen2World(double x, double y, double& aLon, double& aLat) const {
  fChart.Escala.Screen2World(x, y, aLon, aLat);
}
void TfmxLogCarta::Screen2World(float x, float y, float& aLon, float& aLat) const {
  fChart.Escala.Screen2World(x, y, aLon, aLat);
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
  World2Screen(LatA, LonA, x1, y1);
  World2Screen(LatB, LonB, x2, y2);
  SetClipWindow(0, 0, width(), height());
  if (!ClipSegment(x1, y1, x2, y2)) return;
  QPainter p;
  BeginBitmapPaint(p);
  if (!p.isActive()) return;
  p.setPen(QPen(QColor::fromRgba(PenColor), 1.5, Qt::PenStyle(Estilo)));
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void TfmxLogCarta::RetaVert(int Estilo, double Lon) {
  Reta(Estilo, fChart.Escala.LatMx, Lon, fChart.Escala.LatMx - height() / fChart.Escala.Pix_GLat,
       Lon);
}

void TfmxLogCarta::RetaHoriz(int Estilo, double Lat) {
  Reta(Estilo, Lat, fChart.Escala.LonMx, Lat,
       fChart.Escala.LonMx - width() / fChart.Escala.Pix_GLon);
}

void TfmxLogCarta::Escreve(const QString& S, double Lat, double Lon) {
  double x, y;
  World2Screen(Lat, Lon, x, y);
  QPainter p;
  BeginBitmapPaint(p);
  if (!p.isActive()) return;
  QFont f = p.font();
  f.setPixelSize(12);
  p.setFont(f);
  const QFontMetricsF fm(f);
  p.setPen(QColor::fromRgba(fChart.fGridColor));
  p.drawText(QRectF(x + 2, y + 2, fm.horizontalAdvance(S) + 10, fm.height()),
             Qt::AlignLeft | Qt::AlignTop, S);
}

void TfmxLogCarta::Bolinha(double Lat, double Lon) {
  double x, y;
  World2Screen(Lat, Lon, x, y);
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  QPainter p;
  BeginBitmapPaint(p);
  if (!p.isActive()) return;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(0xFFFFFF00));
  p.drawEllipse(QPointF(x, y), 4, 4);
  p.setPen(QColor::fromRgba(fChart.fGridColor));
  p.drawPoint(QPointF(x, y));
}

// ------------------------------------------------------------------ coastline lists

void TfmxLogCarta::DisposeVectorCharts() {
  for (TCoastResolution r : {crHigh, crIntermediate, crLow}) SetCoastline(r, nullptr);
}

void TfmxLogCarta::CloneVectorChart(const TfmxLogCarta& aChart) {
  for (TCoastResolution r : {crHigh, crIntermediate, crLow})
    SetCoastline(r, aChart.Coastlines().List(r));
}
