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
  doRemap();
}

void TMarcadorDePosicao::doRemap() {
  if (fChart) fChart->Escala.World2Screen({fLat, fLon}, fCenter.x, fCenter.y);
}

void TMarcadorDePosicao::DrawNow() {
  if (fChart && fChart->Canvas) Draw(*fChart, true);
}

void TMarcadorDePosicao::SetVisible(bool value) {
  if (value == fVisible) return;
  TChtObject::SetVisible(value);
  if (value) DrawNow();
}

float TMarcadorDePosicao::DistanciaDe(float ax, float ay) const {
  return std::fabs(fCenter.x - ax) + std::fabs(fCenter.y - ay);
}

void TMarcadorDePosicao::SetPosition(double aLat, double aLon) {
  fLat = aLat;
  fLon = aLon;
  LatMin = LatMax = aLat;
  LonMin = LonMax = aLon;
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

std::vector<TScreenPoint> TMarcadorDePosicao::GlyphOutline(float dx) const {
  const float cx = fCenter.x + dx, cy = fCenter.y;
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

void TMarcadorDePosicao::Draw(TChtChart& aChart, bool Remap) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  if (Remap) aChart.Escala.World2Screen({fLat, fLon}, fCenter.x, fCenter.y);
  IChtCanvas& c = *aChart.Canvas;
  c.SetFill(0xFFFF0000);
  c.SetStroke(0xFF000000, 1);
  const float dx = float(aChart.Escala.xDisplacement);
  c.DrawPolygon(GlyphOutline(dx), false, true);
  const float cx = fCenter.x + dx, cy = fCenter.y;
  c.DrawLine(cx - 2, cy, cx + 3, cy);
  c.DrawLine(cx, cy - 2, cx, cy + 3);
}

// --- track designer markers ---

void TChtBolinhaXOR::SetPosition(double aLat, double aLon) {
  if (aLat == Lat && aLon == Lon) return;
  Lat = aLat;
  Lon = aLon;
  if (fChart) Pos2Canvas(*fChart);
}

void TChtBolinhaXOR::SetVisible(bool v) {
  if (v == fVisible) return;
  fVisible = v;
  if (fChart) fChart->Repaint();
}

void TChtBolinhaXOR::Draw(IChtCanvas& c) const {
  c.SetStroke(0xFFFFFF00, 1);
  c.DrawEllipse(x - 1, y - 1, x + 1, y + 1, false, true);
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

void TChtTrackDesignMarks::UpdateMarksPositions() {
  for (auto& m : fMarks)
    if (m.fChart) m.Pos2Canvas(*m.fChart);
}

void TChtTrackDesignMarks::DrawLines(IChtCanvas& c) const {
  for (int i = 1; i < kCount; ++i)
    c.DrawLine(fMarks[size_t(i) - 1].x, fMarks[size_t(i) - 1].y, fMarks[size_t(i)].x, fMarks[size_t(i)].y);
}

void TChtTrackDesignMarks::Draw(IChtCanvas& c) const {
  for (const auto& m : fMarks)
    if (m.fVisible) m.Draw(c);
}

}  // namespace chart
