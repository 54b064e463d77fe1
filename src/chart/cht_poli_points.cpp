#include "chart/cht_poli_points.h"

#include <atomic>
#include <cmath>

#include "chart/cht_chart.h"
#include "chart/cht_number_forms.h"
#include "util/errors.h"
#include "util/great_circle.h"

namespace chart {

namespace {
std::atomic<int> gLivePolygons{0};
}

TChtPoliPoints::TChtPoliPoints(TChtChart* aChart) : TChtObject(aChart) {
  LatMin = 90;
  LonMin = 180;
  LatMax = -90;
  LonMax = -180;
}

bool TChtPoliPoints::GetCurrentPosition(double& aLat, double& aLon) const {
  if (const TChtPoint* p = GetLast()) {
    aLat = p->Lat;
    aLon = p->Lon;
    return true;
  }
  return TChtObject::GetCurrentPosition(aLat, aLon);
}

void TChtPoliPoints::Transport(TChtChart* aChart, double DLat, double DLon, TDateTime DTime) {
  TChtObject::Transport(aChart, DLat, DLon, DTime);
  for (auto& p : Pontos) {
    p->Lat += DLat;
    p->Lon += DLon;
  }
}

TChtPoint* TChtPoliPoints::InsertPoint(double aLat, double aLon, TDateTime,
                                       const std::string& aText) {
  return AppendPoint(std::make_unique<TChtPoint>(), aLat, aLon, aText);
}

TChtPoint* TChtPoliPoints::AppendPoint(std::unique_ptr<TChtPoint> p, double aLat, double aLon,
                                       const std::string& aText) {
  SetMaxMin(aLat, aLon);
  p->Lat = aLat;
  p->Lon = aLon;
  p->fpText = aText;
  p->fParent = this;
  Pontos.push_back(std::move(p));
  PositionsChanged();
  return Pontos.back().get();
}

void TChtPoliPoints::Clear() {
  Pontos.clear();
  PositionsChanged();
}

TChtPoint* TChtPoliPoints::GetItem(int i) const {
  if (i < 0 || i >= Count()) throw Exception("Invalid Index");
  return Pontos[size_t(i)].get();
}

void TChtPoliPoints::DeletePoint(int i) {
  GetItem(i);
  Pontos.erase(Pontos.begin() + i);
  PositionsChanged();
}

void TChtPoliPoints::DeleteLast() {
  if (Pontos.empty()) return;
  Pontos.pop_back();
  PositionsChanged();
}

TChtPoint* TChtPoliPoints::AchaPonto(const TChtChart& aView, float x, float y) const {
  TChartPlacement& places = aView.Places();
  const TPlacedPoints& at = places.Of(*this, aView.Escala);
  const TPlaceShift off = places.Offset(aView.Escala);
  TChtPoint* best = nullptr;
  float bestD = 0;
  for (size_t i = 0; i < Pontos.size(); ++i) {
    const TScreenPoint s = TChartPlacement::Screen(at.at[i], off);
    const float d = std::fabs(x - s.x) + std::fabs(y - s.y);
    if (d <= 5 && (!best || d < bestD)) {
      best = Pontos[i].get();
      bestD = d;
    }
  }
  return best;
}

TScreenPoint TChtPoliPoints::ScreenOf(const TChtChart& aView, size_t i) const {
  TChartPlacement& places = aView.Places();
  const TPlacedPoints& at = places.Of(*this, aView.Escala);
  return TChartPlacement::Screen(at.at[i], places.Offset(aView.Escala));
}

bool TChtPoliPoints::GetCouseAndDistance(double& aCourse, double& aDistance) const {
  if (Count() < 2) {
    aCourse = aDistance = 0;
    return true;
  }
  const TChtPoint& a = *Pontos.front();
  const TChtPoint& b = *Pontos.back();
  bool undefined;
  GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, aCourse, aDistance, undefined);
  return !undefined;
}

void TChtPoliPoints::SetPointsByArray(const std::vector<TPointF>& aPoints) {
  Clear();
  for (const TPointF& pt : aPoints) TChtPoliPoints::InsertPoint(pt.y, pt.x, 0, "");
}

// --- polygon ---

TChtPolygon::TChtPolygon(TChtChart* aChart) : TChtPoliPoints(aChart) { ++gLivePolygons; }
TChtPolygon::~TChtPolygon() { --gLivePolygons; }
int TChtPolygon::LiveCount() { return gLivePolygons; }

void TChtPolygon::ApplyAtribute(const std::string& key, const std::string& value) {
  int64_t v;
  if (key == "color") {
    Color = (TryAttrToInt(value, v) ? uint32_t(v) : 0xFFFFFF00u) | 0xFF000000u;
    DefaultColors = false;
  } else if (key == "bgcolor") {
    BGColor = (TryAttrToInt(value, v) ? uint32_t(v) : 0xFF808000u) | 0xFF000000u;
    DefaultColors = false;
  } else if (key == "brushstyle") {
    const int64_t b = TryAttrToInt(value, v) ? v : 1;
    if (b == 0 || b == 1) BrushStyle = int(b);
  }
}

void TChtPolygon::WriteAtributes(std::ostream& f) const {
  f << "A;Color=" << FormatColor(Color) << "\n";
  f << "A;BGColor=" << FormatColor(BGColor) << "\n";
  f << "A;BrushStyle=" << (BrushStyle ? 1 : 0) << "\n";
}

void TChtPolygon::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas || BrushStyle == 0) return;
  TChartPlacement& places = aChart.Places();
  const TPlacedPoints& at = places.Of(*this, aChart.Escala);
  const TPlaceShift off = places.Offset(aChart.Escala);
  const float dx = float(aChart.Escala.xDisplacement);
  float x0, y0, x1, y1;
  TChartPlacement::ScreenBox(at.box, off, x0, y0, x1, y1);
  // A fill whose box (and a pixel of smoothing) misses what is being drawn leaves no pixel.
  if (!aChart.Canvas->BoxVisible(x0 + dx - 1, y0 - 1, x1 + dx + 1, y1 + 1)) return;
  std::vector<TScreenPoint> pts;
  pts.reserve(Pontos.size());
  for (const TPixelXY& p : at.at) {
    const TScreenPoint s = TChartPlacement::Screen(p, off);
    if (PlaceValid(s)) pts.push_back({s.x + dx, s.y});
  }
  if (pts.size() < 3) return;
  aChart.Canvas->SetFill(BGColor);
  aChart.Canvas->SetStroke(Color, 1.5f);
  aChart.Canvas->DrawPolygon(pts, true, false);
}

std::unique_ptr<TChtPolygon> TChtPolygon::Clone() const {
  auto c = std::make_unique<TChtPolygon>(fChart);
  c->Name = Name;
  c->DefaultColors = DefaultColors;
  c->BGColor = BGColor;
  c->Color = Color;
  c->BrushStyle = BrushStyle;
  for (const auto& p : Pontos) c->InsertPoint(p->Lat, p->Lon, 0, p->fpText);
  return c;
}

std::unique_ptr<TChtPolygon> TChtPolygon::FromCoastPolygon(const TGSHHSPolygon& aCoast,
                                                           TChtChart* aChart) {
  auto c = std::make_unique<TChtPolygon>(aChart);
  c->Name = aCoast.Name;
  c->Color = aCoast.Color;
  c->BGColor = aCoast.BGColor;
  c->DefaultColors = aCoast.DefaultColors;
  c->Pontos.reserve(aCoast.Points.size());
  for (const TCoastPoint& p : aCoast.Points) c->InsertPoint(p.Lat, p.Lon, 0, "");
  return c;
}

std::vector<std::unique_ptr<TChtObject>> CoastlineToChartObjects(const TCoastline& aCoast,
                                                                 TChtChart* aChart) {
  std::vector<std::unique_ptr<TChtObject>> list;
  list.reserve(aCoast.size());
  for (const TGSHHSPolygon& p : aCoast) list.push_back(TChtPolygon::FromCoastPolygon(p, aChart));
  return list;
}

}  // namespace chart
