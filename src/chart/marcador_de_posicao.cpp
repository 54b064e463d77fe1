#include "chart/marcador_de_posicao.h"

#include <cmath>

#include "chart/cht_chart.h"
#include "util/angles.h"

namespace chart {

namespace {
constexpr float kGlyphSize = 20;  // pixels
struct TUV {
  float u, v;
};
constexpr TUV kBoat[] = {{0, 0.5f},     {0.19f, 0.25f},   {0.24f, 0},      {0.2f, -0.25f},
                         {0.14f, -0.5f}, {-0.14f, -0.5f}, {-0.2f, -0.25f}, {-0.24f, 0},
                         {-0.19f, 0.25f}};
constexpr TUV kArrow[] = {{0, 0.5f},     {0.25f, 0.3f},   {0.1f, 0.3f},   {0.1f, -0.5f},
                          {-0.1f, -0.5f}, {-0.1f, 0.3f}, {-0.25f, 0.3f}};
}  // namespace

TMarcadorDePosicao::TMarcadorDePosicao(TChtChart* aChart, double aLat, double aLon,
                                       double aBoatLen, TMarcadorStyle aStyle)
    : TChtObject(aChart), fMarcadorStyle(aStyle), fBoatLen(aBoatLen), fLat(aLat), fLon(aLon) {
  LatMin = LatMax = aLat;
  LonMin = LonMax = aLon;
}

TScreenPoint TMarcadorDePosicao::ScreenCentre(const TChtChart& aView) const {
  TScreenPoint c;
  aView.Escala.World2Screen({fLat, fLon}, c.x, c.y);
  return c;
}

void TMarcadorDePosicao::DrawNow() {
  if (fChart && fChart->Canvas) Draw(*fChart, true);
}

void TMarcadorDePosicao::SetVisible(bool value) {
  if (value == fVisible) return;
  TChtObject::SetVisible(value);
  if (value) DrawNow();
}

float TMarcadorDePosicao::DistanciaDe(const TChtChart& aView, float ax, float ay) const {
  const TScreenPoint c = ScreenCentre(aView);
  return std::fabs(c.x - ax) + std::fabs(c.y - ay);
}

void TMarcadorDePosicao::SetPosition(double aLat, double aLon) {
  fLat = aLat;
  fLon = aLon;
  LatMin = LatMax = aLat;
  LonMin = LonMax = aLon;
  PositionsChanged();
  DrawNow();
}
void TMarcadorDePosicao::SetCourse(double c) {
  if (c != fCourse) { fCourse = c; DrawNow(); }
}
void TMarcadorDePosicao::SetCourseAvailable(bool b) {
  if (b != fCourseAvailable) { fCourseAvailable = b; DrawNow(); }
}
void TMarcadorDePosicao::SetMarcadorStyle(TMarcadorStyle s) {
  if (s != fMarcadorStyle) { fMarcadorStyle = s; DrawNow(); }
}
void TMarcadorDePosicao::SetBoatLen(double l) {
  if (l != fBoatLen) { fBoatLen = l; DrawNow(); }
}

std::vector<TScreenPoint> TMarcadorDePosicao::GlyphOutline(TScreenPoint aCentre) const {
  const float cx = aCentre.x, cy = aCentre.y;
  const TMarcadorStyle style = fCourseAvailable ? fMarcadorStyle : msSQUARE;
  std::vector<TScreenPoint> pts;
  auto rotated = [&](const TUV* t, size_t n) {
    const float c = float(DegCos(fCourse)), s = float(DegSin(fCourse));
    for (size_t i = 0; i < n; ++i) {
      const float across = t[i].u * kGlyphSize, along = t[i].v * kGlyphSize;
      pts.push_back({cx + c * across + s * along, cy + s * across - c * along});
    }
  };
  switch (style) {
    case msBOAT: rotated(kBoat, std::size(kBoat)); break;
    case msARROW: rotated(kArrow, std::size(kArrow)); break;
    case msTRIANGLE: pts = {{cx, cy + 6}, {cx - 4, cy - 3}, {cx + 4, cy - 3}}; break;
    case msSQUARE: pts = {{cx - 5, cy - 5}, {cx + 5, cy - 5}, {cx + 5, cy + 5}, {cx - 5, cy + 5}}; break;
  }
  return pts;
}

void TMarcadorDePosicao::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  IChtCanvas& c = *aChart.Canvas;
  c.SetFill(0xFFFF0000);
  c.SetStroke(0xFF000000, 1);
  const TScreenPoint at = ScreenCentre(aChart);
  const float cx = at.x + float(aChart.Escala.xDisplacement), cy = at.y;
  c.DrawPolygon(GlyphOutline({cx, cy}), false, true);
  c.DrawLine(cx - 2, cy, cx + 3, cy);
  c.DrawLine(cx, cy - 2, cx, cy + 3);
}

// --- track designer markers ---

void TChtBolinhaXOR::SetPosition(double aLat, double aLon) {
  if (aLat == Lat && aLon == Lon) return;
  Lat = aLat;
  Lon = aLon;
}

void TChtBolinhaXOR::SetVisible(bool v) {
  if (v == fVisible) return;
  fVisible = v;
  if (fChart) fChart->Repaint();
}

TScreenPoint TChtBolinhaXOR::ScreenAt() const {
  TScreenPoint p;
  if (fChart) fChart->Escala.World2Screen({Lat, Lon}, p.x, p.y);
  return p;
}

void TChtBolinhaXOR::Draw(IChtCanvas& c) const {
  const TScreenPoint p = ScreenAt();
  c.SetStroke(0xFFFFFF00, 1);
  c.DrawEllipse(p.x - 1, p.y - 1, p.x + 1, p.y + 1, false, true);
}

TChtTrackDesignMarks::TChtTrackDesignMarks(TChtChart* aChart) {
  for (auto& m : fMarks) m.fChart = aChart;
}

TChtBolinhaXOR* TChtTrackDesignMarks::GetMark(int i) {
  return i >= 0 && i < kCount ? &fMarks[size_t(i)] : nullptr;
}

void TChtTrackDesignMarks::HideMarks() {
  for (auto& m : fMarks) m.SetVisible(false);
}

void TChtTrackDesignMarks::DrawLines(IChtCanvas& c) const {
  for (int i = 1; i < kCount; ++i) {
    const TScreenPoint a = fMarks[size_t(i) - 1].ScreenAt(), b = fMarks[size_t(i)].ScreenAt();
    c.DrawLine(a.x, a.y, b.x, b.y);
  }
}

void TChtTrackDesignMarks::Draw(IChtCanvas& c) const {
  for (const auto& m : fMarks)
    if (m.fVisible) m.Draw(c);
}

}  // namespace chart
