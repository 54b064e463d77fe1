#include "chart/wind_forecast_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/cht_chart.h"
#include "chart/cht_number_forms.h"
#include "polars/polar_database.h"
#include "polars/polar_line.h"
#include "util/angles.h"
#include "util/clock.h"
#include "util/great_circle.h"
#include "util/number_format.h"
#include "wind/wind_cube.h"

namespace chart {

namespace {
constexpr float kNoValue = 1e-10f;

std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return Trim(b);
}
std::string FmtPrec(int decimals, double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%4.*f", decimals, v);
  return Trim(b);
}
// Screen direction of a course (0 north, clockwise): x right, y down.
TScreenPoint CourseVec(double c) { return {float(DegSin(c)), float(-DegCos(c))}; }
uint32_t Alpha(uint32_t c, int a) { return (c & 0x00FFFFFF) | (uint32_t(a & 255) << 24); }
uint32_t WithGridAlpha(uint32_t c, const TWindDisplay& d) {
  return d.fWindGridAlpha != 255 ? ScaleAlpha(c, d.fWindGridAlpha) : c;
}
// Text size by pixels per degree of longitude.
float TextSizeFor(double pixPerLon) {
  if (pixPerLon >= 400) return 12;
  if (pixPerLon >= 200) return 10;
  if (pixPerLon >= 100) return 9;
  if (pixPerLon >= 50) return 8;
  if (pixPerLon >= 26) return 7;
  return 6;
}
}  // namespace

uint32_t WindSpeedColor(double v) {
  static const struct { double below; uint32_t color; } kLadder[] = {
      {3, 0xFF808080},  {5, 0xFFC0C0C0},  {7, 0xFF808000},  {9, 0xFF008080},  {12, 0xFFADD8E6},
      {15, 0xFF87CEEB}, {18, 0xFF00FFFF}, {22, 0xFF90EE90}, {26, 0xFF00FF00}, {30, 0xFFFFFF00},
      {34, 0xFFFFA500}, {39, 0xFFFF0000}, {45, 0xFFFF00FF}};
  for (const auto& s : kLadder)
    if (v < s.below) return s.color;
  return 0xFF800080;
}

TBarbFeathers BarbFeathersFor(double v) {
  TBarbFeathers f;
  if (v <= 1) return f;
  // A pennant per 50 knots above 50: exactly 50 knots reads as five full barbs.
  double r = v;
  while (r > 50) {
    ++f.Pennants;
    r -= 50;
  }
  r += 2;
  f.Full = int(std::trunc(r / 10));
  f.Half = int(std::trunc((r - 10.0 * f.Full) / 5));
  return f;
}

// ---------------------------------------------------------------- point

TWindForecastPt::TWindForecastPt(TChtChart* aChart, TWindForecastGrid* aGrid, double aLat,
                                 double aLon, double aLen)
    : TMarcadorDePosicao(aChart, aLat, aLon, aLen, msARROW), fParentGrid(aGrid) {
  fCourseAvailable = true;
}

const TWindDisplay& TWindForecastPt::Display() const {
  static const TWindDisplay kDefaults;
  return fParentGrid && fParentGrid->fDisplay ? *fParentGrid->fDisplay : kDefaults;
}

void TWindForecastPt::SetCountForecasts(int32_t n) {
  n = std::max(0, n);
  fCountForecasts = n;
  for (auto* a : {&fWindSpeed, &fWindDirection, &fPressure, &fTemperature, &fRain, &fLand})
    a->resize(size_t(n), 0.0f);
}

float TWindForecastPt::TWS(int32_t i) const {
  return i >= 0 && i < fCountForecasts ? fWindSpeed[size_t(i)] : kNoValue;
}
float TWindForecastPt::TWD(int32_t i) const {
  return i >= 0 && i < fCountForecasts ? fWindDirection[size_t(i)] : kNoValue;
}

void TWindForecastPt::SetNameFrom(double speed, double dir) {
  Name = Fmt("%4.1f", speed) + " : " + std::to_string(int(std::trunc(dir))) + "°";
}

void TWindForecastPt::InvalidateBestCourse() {
  fBCDRec.Calculated = false;
  fVMCPointList.reset();
}

void TWindForecastPt::SetSelectedForecastIx(int32_t i) {
  if (i == fCurrentIx) return;
  fCurrentIx = i;
  if (i >= 0 && i < fCountForecasts) {
    fBoatLen = fWindSpeed[size_t(i)];
    fCourse = fWindDirection[size_t(i)];
    SetNameFrom(fBoatLen, fCourse);
    GetWindGradientColor();
  }
  InvalidateBestCourse();
}

void TWindForecastPt::SetWindCubeTime(double aHours) {
  const TWindCube* cube = Display().fCube;
  if (!cube) return;
  int32_t twd = 0;
  float tws = 0, p = 0, t = 0;
  if (cube->getWindForecastSample(fLat, fLon, aHours, twd, tws)) {
    fBoatLen = tws;
    fCourse = twd;
  } else {
    fBoatLen = 0;
  }
  fCurrentPressure = cube->getAtmVarForecastSample(fLat, fLon, aHours, 0, p) ? p : 0;
  fCurrentTemperature = cube->getAtmVarForecastSample(fLat, fLon, aHours, 1, t) ? t : 0;
  Name = Fmt("%4.1f", fBoatLen) + " : " + std::to_string(int(fCourse)) + "°";
  GetWindGradientColor();
  InvalidateBestCourse();
}

double TWindForecastPt::GetCurrentSpeed() const {
  if (Display().fCube) return fBoatLen;
  return fCurrentIx >= 0 && fCurrentIx < fCountForecasts ? fWindSpeed[size_t(fCurrentIx)] : 0;
}
double TWindForecastPt::GetCurrentDirection() const {
  if (Display().fCube) return fCourse;
  return fCurrentIx >= 0 && fCurrentIx < fCountForecasts ? fWindDirection[size_t(fCurrentIx)]
                                                          : 0;
}
double TWindForecastPt::GetCurrentPressure() const {
  if (Display().fCube) return fCurrentPressure;
  return fCurrentIx >= 0 && fCurrentIx < fCountForecasts ? fPressure[size_t(fCurrentIx)] : 0;
}
double TWindForecastPt::GetCurrentTemperature() const {
  if (Display().fCube) return fCurrentTemperature;
  return fCurrentIx >= 0 && fCurrentIx < fCountForecasts ? fTemperature[size_t(fCurrentIx)] : 0;
}

bool TWindForecastPt::ForecastTimeToWindDirSpeed(double t, double& dir, double& speed) const {
  const int32_t i = fParentGrid ? fParentGrid->ForecastTime2Ix(t) : -1;
  if (i < 0 || i >= fCountForecasts) return false;
  dir = std::trunc(fWindDirection[size_t(i)]);
  speed = fWindSpeed[size_t(i)];
  return true;
}

void TWindForecastPt::GetWindGradientColor() {
  fArrowColor = WindSpeedColor(GetCurrentSpeed());
  uint32_t r = (fArrowColor >> 16) & 255, g = (fArrowColor >> 8) & 255, b = fArrowColor & 255;
  r -= uint32_t(0.4 * r);
  g -= uint32_t(0.4 * g);
  b -= uint32_t(0.4 * b);
  fArrowBGColor = (fArrowColor & 0xFF000000) | (r << 16) | (g << 8) | b;
}

bool TWindForecastPt::GetBestVector(double& course, double& vmc, double& speed) {
  const TWindDisplay& d = Display();
  if (!fBCDRec.Calculated && d.fPolars) {
    double c = 0, dist = 0;
    bool undefined = false;
    GreatCircleCourseDistance(fLat, fLon, d.fDestLat, d.fDestLon, c, dist, undefined);
    if (!undefined && dist > 0 && std::isfinite(c)) {
      double bs = 0, bc = 0, v = 0;
      fBCDRec.DestDir = float(c);
      fBCDRec.Calculated =
          d.fPolars->CalcVMC(int32_t(std::trunc(GetCurrentDirection())), GetCurrentSpeed(),
                             int32_t(std::trunc(c)), bs, bc, v);
      fBCDRec.BestSpeed = float(bs);
      fBCDRec.BestCourse = float(bc);
      fBCDRec.BestVMC = float(v);
    }
  }
  course = fBCDRec.BestCourse;
  vmc = fBCDRec.BestVMC;
  speed = fBCDRec.BestSpeed;
  return fBCDRec.Calculated;
}

std::vector<std::string> TWindForecastPt::TextLines() {
  const TWindDisplay& d = Display();
  std::vector<std::string> lines;
  const auto has = [&](TWindArrowText t) { return (d.fWindArrowTexts & WatBit(t)) != 0; };
  std::string first;
  if (has(watWindspeed))
    first = FmtPrec(std::clamp(d.fTWSDecimalPlaces, 0, 2), GetCurrentSpeed());
  if (has(watWindDir)) {
    // The text gives the direction the wind comes from.
    double from = GetCurrentDirection() + 180;
    if (from > 360) from -= 360;
    const std::string dir = std::to_string(int(std::trunc(from))) + "° ";
    first = first.empty() ? dir : first + " : " + dir;
  }
  if (!first.empty()) lines.push_back(first);
  if (has(watBestVMC)) {
    double c = 0, v = 0, s = 0;
    if (GetBestVector(c, v, s)) {
      while (c < 0) c += 360;
      while (c > 360) c -= 360;
      lines.push_back("(" + Fmt("%5.2f", v) + "/" + std::to_string(int(std::trunc(c))) + "°)");
    }
  }
  if (has(watPressure)) lines.push_back(Fmt("%4.0f", GetCurrentPressure()) + "mb");
  if (has(watTemperature)) lines.push_back(Fmt("%4.1f", GetCurrentTemperature()) + "°C");
  return lines;
}

float TWindForecastPt::DistanciaDe(const TChtChart& aView, float ax, float ay) const {
  if (!fVisible || fCurrentIx < 0 || (fParentGrid && !fParentGrid->Shown()))
    return kNoScreenDistance;
  return TMarcadorDePosicao::DistanciaDe(aView, ax, ay);
}

void TWindForecastPt::Draw(TChtChart& aChart, bool) {
  const TWindDisplay& d = Display();
  if (!fVisible || fCurrentIx < 0 || !aChart.Canvas) return;
  TEscalaCarta& e = aChart.Escala;
  const TScreenPoint at = ScreenCentre(aChart);
  const float dx = float(e.xDisplacement);
  const float cx = at.x + dx, cy = at.y;
  // Off the canvas (or the parts of it being drawn) by more than a cell: nothing to draw. Asked
  // first: a global grid has tens of thousands of points and a few dozen in view.
  const float margin = float(std::max(e.Pix_GLon * fLonRes, e.Pix_GLat * fLatRes)) + 60;
  IChtCanvas& c = *aChart.Canvas;
  if (!c.BoxVisible(cx - margin, cy - margin, cx + margin, cy + margin)) return;
  const double speed = GetCurrentSpeed();
  if (speed < d.fWindFilterMinSpeed || speed > d.fWindFilterMaxSpeed) return;

  const uint32_t arrow = d.fUseColorGradient ? fArrowColor : 0xFFFFFFFF;
  const uint32_t bg = d.fUseColorGradient ? fArrowBGColor : 0xFF808080;
  if (d.fWindsPaintRectangle) {
    float x0, y0, x1, y1;
    e.World2Screen({fLat - fLatRes / 2, fLon - fLonRes / 2}, x0, y0);
    e.World2Screen({fLat + fLatRes / 2, fLon + fLonRes / 2}, x1, y1);
    x0 += dx;
    x1 += dx;
    const std::vector<TScreenPoint> cell{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    c.SetFill(WithGridAlpha(Alpha(bg, 100), d));
    c.SetStroke(WithGridAlpha(Alpha(bg, 200), d), 1);
    c.DrawPolygon(cell, true, d.fWindOutlines);
  }
  const double unit = e.WorldDistance2ScreenDistance(1) * d.fWindArrowSizeFactor;
  const double len = unit * (d.fWindProporcionalSize ? speed : 10);
  const uint32_t stroke = WithGridAlpha(arrow, d);
  const double course = GetCurrentDirection();
  const TScreenPoint u = CourseVec(course);
  const TScreenPoint n{-u.y, u.x};  // across the course, to its right

  if (d.fVMCSensibility != 0 && d.fPolars) {
    double bc, vmc, bs;
    if (GetBestVector(bc, vmc, bs)) {
      if (!fVMCPointList) {
        fVMCPointList = std::make_unique<TVMCSensibilityList>();
        d.fPolars->CalcVMCSensibilityAnalysis(int32_t(std::trunc(course)), speed,
                                              int32_t(std::trunc(fBCDRec.DestDir)),
                                              (1 - d.fVMCSensibility) * vmc, *fVMCPointList);
      }
      std::vector<TScreenPoint> poly;
      for (const auto& p : fVMCPointList->Points()) {
        const double a = DegToRad(double(p.srCourse) - 90), r = unit * p.srVMC;
        poly.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
      }
      c.SetFill(WithGridAlpha(Alpha(arrow, 200), d));
      c.SetStroke(WithGridAlpha(Alpha(arrow, 128), d), 1);
      if (poly.size() > 2) c.DrawPolygon(poly, true, true);
    }
  }

  c.SetStroke(stroke, 1);
  switch (d.fWindArrowMode) {
    case wamArrow: {
      // The position marker's arrow, filled (it was three lines), on whole pixels; (across,
      // along) in glyph lengths, the tip first.
      static constexpr TScreenPoint kArrow[] = {{0, 0.5f},   {0.25f, 0.3f},  {0.1f, 0.3f},
                                                {0.1f, -0.5f}, {-0.1f, -0.5f}, {-0.1f, 0.3f},
                                                {-0.25f, 0.3f}};
      std::vector<TScreenPoint> glyph;
      for (const TScreenPoint& q : kArrow) {
        const float along = float(q.y * len), across = float(q.x * len);
        glyph.push_back({std::round(cx + u.x * along + n.x * across),
                         std::round(cy + u.y * along + n.y * across)});
      }
      c.SetFill(WithGridAlpha(ScaleAlpha(arrow, 200), d));
      c.SetStroke(ScaleAlpha(stroke, 200), 1);
      c.DrawPolygon(glyph, true, d.fWindOutlines);
      break;
    }
    case wamLine: {
      const float h = float(len / 2);
      const TScreenPoint a{cx - u.x * h, cy - u.y * h};
      c.DrawLine(a.x, a.y, cx + u.x * h, cy + u.y * h);
      const float k = float(len * 0.15);
      c.DrawLine(a.x, a.y, a.x + n.x * k, a.y + n.y * k);
      break;
    }
    case wanBarb: {
      const TBarbFeathers f = BarbFeathersFor(speed);
      if (speed <= 1) break;
      const float L = float(10 * unit), step = 0.125f * L;
      const TScreenPoint tail{cx + u.x * L, cy + u.y * L};
      c.DrawLine(cx, cy, tail.x, tail.y);
      float at = L;  // distance from the point along the shaft
      auto on = [&](float s) { return TScreenPoint{cx + u.x * s, cy + u.y * s}; };
      if (f.Pennants == 0 && f.Full == 0) at -= step;
      c.SetFill(stroke);
      for (int i = 0; i < f.Pennants; ++i) {
        const TScreenPoint a = on(at), b = on(at - step);
        const float w = 0.2f * L;
        c.DrawPolygon({a, {a.x + n.x * w, a.y + n.y * w}, b}, true, true);
        at -= step;
      }
      for (int i = 0; i < f.Full; ++i) {
        const TScreenPoint a = on(at);
        const float w = 0.2f * L;
        c.DrawLine(a.x, a.y, a.x + (n.x + u.x * 0.5f) * w, a.y + (n.y + u.y * 0.5f) * w);
        at -= step;
      }
      for (int i = 0; i < f.Half; ++i) {
        const TScreenPoint a = on(at);
        const float w = 0.12f * L;
        c.DrawLine(a.x, a.y, a.x + (n.x + u.x * 0.5f) * w, a.y + (n.y + u.y * 0.5f) * w);
        at -= step;
      }
      break;
    }
    case wamNothing: break;
  }

  if (d.fWindsPaintPolars && d.fPolars) {
    if (TPolarLine* line = d.fPolars->FindAddLine(speed)) {
      // The polar lies around the wind's reciprocal: angle 0 is head to wind.
      std::vector<TScreenPoint> right, left;
      for (const auto& p : line->Points()) {
        const double r = unit * p.BoatSpeed;
        const double a1 = DegToRad(course + p.WindAngle + 90);
        const double a2 = DegToRad(course - p.WindAngle + 90);
        right.push_back({float(cx + r * std::cos(a1)), float(cy + r * std::sin(a1))});
        left.push_back({float(cx + r * std::cos(a2)), float(cy + r * std::sin(a2))});
      }
      c.SetStroke(stroke, 1);
      c.DrawPolyline(right);
      c.DrawPolyline(left);
    }
  }
  if (d.fWindsDrawBoatspeedScale && unit >= 2) {
    const double maxBs = d.fPolars ? d.fPolars->getMaxBoatspeed() : 15;
    for (int k = 1; k <= int(std::trunc(maxBs + 1)); ++k) {
      const float r = float(unit * k);
      c.SetStroke(WithGridAlpha(Alpha(arrow, k % 5 == 0 ? 255 : 96), d), 1);
      c.DrawEllipse(cx - r, cy - r, cx + r, cy + r, false, true);
    }
  }

  const float size = TextSizeFor(e.Pix_GLon);
  if (size < 8) return;
  float ty = cy + 2;
  for (const std::string& line : TextLines()) {
    aChart.Escreve(cx + 3, ty, line, size, stroke);
    ty += size * 4 / 3 + 1;
  }
}

// ---------------------------------------------------------------- grid

TWindForecastGrid::TWindForecastGrid(TChtChart* aChart, const TWindDisplay* aDisplay)
    : fChart(aChart), fDisplay(aDisplay) {
  SetForecastInterval(12);
}

void TWindForecastGrid::SetForecastCount(int32_t n) {
  fForecastCount = std::max(0, n);
  SetForecastInterval(fForecastInterval);
}

void TWindForecastGrid::SetForecastInterval(int32_t aHours) {
  if (aHours <= 0) return;
  fForecastInterval = aHours;
  fForecasts.resize(size_t(fForecastCount));
  for (int32_t i = 0; i < fForecastCount; ++i) fForecasts[size_t(i)] = i * aHours;
  fForecastEnabled.assign(size_t(fForecastCount), true);
  fForecastNOAAFile.assign(size_t(fForecastCount), "");
}

void TWindForecastGrid::SetForecastAge(int32_t aHours) {
  fForecastAge = aHours;
  const int32_t ix = ForecastTime2Ix(fForecastTime);
  fIxForecast = ix;
  for (auto& p : fWindPts) p->SetSelectedForecastIx(ix);
}

void TWindForecastGrid::SetForecastEnabled(int32_t i, bool b) {
  if (i >= 0 && i < int32_t(fForecastEnabled.size())) fForecastEnabled[size_t(i)] = b;
}

int32_t TWindForecastGrid::ForecastTime2Ix(double t) const {
  const double a = fForecastAge + t;
  if (a < 0 || fForecastInterval <= 0) return -1;
  const int32_t i = int32_t(std::trunc(a)) / fForecastInterval;
  if (i < fForecastCount && (size_t(i) >= fForecastEnabled.size() || fForecastEnabled[size_t(i)]))
    return i;
  return -1;
}

bool TWindForecastGrid::SetForecastTime(double t) {
  if (t == fForecastTime) return false;
  fForecastTime = t;
  const TWindCube* cube = fDisplay ? fDisplay->fCube : nullptr;
  if (cube && cube->fTimeInterpolationMethod != im1Previous) {
    for (auto& p : fWindPts) p->SetWindCubeTime(t);
  } else {
    const int32_t ix = ForecastTime2Ix(t);
    if (ix != fIxForecast) {
      fIxForecast = ix;
      for (auto& p : fWindPts) p->SetSelectedForecastIx(ix);
    }
  }
  return true;
}

static bool PtLess(double lat1, double lon1, double lat2, double lon2) {
  return lat1 < lat2 || (lat1 == lat2 && lon1 < lon2);
}

TWindForecastPt* TWindForecastGrid::InsertPt(std::unique_ptr<TWindForecastPt> p) {
  auto it = std::upper_bound(fWindPts.begin(), fWindPts.end(), p,
                             [](const auto& a, const auto& b) {
                               return PtLess(a->fLat, a->fLon, b->fLat, b->fLon);
                             });
  fBoundsValid = false;
  return fWindPts.insert(it, std::move(p))->get();
}

TWindForecastPt* TWindForecastGrid::FindAddPt(double aLon, double aLat) {
  for (auto& p : fWindPts)
    if (p->fLat == aLat && p->fLon == aLon) return p.get();
  auto p = std::make_unique<TWindForecastPt>(fChart, this, aLat, aLon, 100);
  p->fVisible = false;
  return InsertPt(std::move(p));
}

void TWindForecastGrid::CalcBounds() const {
  if (fBoundsValid) return;
  fBLatMin = fBLonMin = 1e9;
  fBLatMax = fBLonMax = -1e9;
  for (const auto& p : fWindPts) {
    fBLatMin = std::min(fBLatMin, p->fLat);
    fBLatMax = std::max(fBLatMax, p->fLat);
    fBLonMin = std::min(fBLonMin, p->fLon);
    fBLonMax = std::max(fBLonMax, p->fLon);
  }
  fBLatMin -= fLatRes / 2;
  fBLatMax += fLatRes / 2;
  fBLonMin -= fLonRes / 2;
  fBLonMax += fLonRes / 2;
  fBoundsValid = true;
}

bool TWindForecastGrid::InBounds(double aLat, double aLon) const {
  if (fWindPts.empty()) return false;
  CalcBounds();
  return aLat >= fBLatMin && aLat < fBLatMax && aLon >= fBLonMin && aLon < fBLonMax;
}

TWindForecastPt* TWindForecastGrid::FindPt(double aLat, double aLon) const {
  if (!InBounds(aLat, aLon)) return nullptr;
  const double hl = fLatRes / 2.0, hn = fLonRes / 2.0;
  // The first point of the latitude band, then along it by longitude.
  auto it = std::lower_bound(fWindPts.begin(), fWindPts.end(), aLat - hl,
                             [](const auto& p, double lat) { return p->fLat < lat; });
  for (; it != fWindPts.end() && (*it)->fLat <= aLat + hl; ++it) {
    if (std::fabs((*it)->fLon - aLon) > hn) {
      if ((*it)->fLon > aLon + hn) {
        // Skip to the next latitude.
        const double lat = (*it)->fLat;
        while (std::next(it) != fWindPts.end() && (*std::next(it))->fLat == lat) ++it;
      }
      continue;
    }
    if (std::fabs((*it)->fLat - aLat) <= hl) return it->get();
  }
  return nullptr;
}

std::string TWindForecastGrid::ForecastIndicationText() const {
  std::string hours;
  const double t = fForecastTime < 0 ? 0 : fForecastTime;
  if (fDisplay && fDisplay->fCube) {
    hours = Fmt("%5.1f", t);
    // Whole hours read "12", not "12.0".
    if (hours.size() >= 2 && hours[hours.size() - 2] == '.') hours.resize(hours.size() - 2);
  } else {
    hours = std::to_string(std::max(0, fIxForecast) * fForecastInterval);
  }
  std::string s = hours + "h";
  if (fTimeStamp != 0)
    s += " (" + FormatDateTime("dd/mm hh:nn", fTimeStamp + t / 24.0) + " GMT)";
  return s;
}

void TWindForecastGrid::DrawForecastIndication(TChtChart& aChart, TDateTime aNow) const {
  if (!aChart.Canvas) return;
  IChtCanvas& c = *aChart.Canvas;
  const std::string s = ForecastIndicationText();
  c.SetFont(12, false);
  const float w = c.TextWidth(s) + 8, h = c.TextHeight("I") + 2;
  // The box starts 150 px from the right edge, moved left as far as its text needs to stay
  // whole on the control: the dated text is about 170 px wide at size 12.
  const float x = std::max(4.0f, std::min(float(c.Width() - 150), float(c.Width()) - w - 4)),
              y = float(c.Height() - 20);
  c.SetFill(0x80000000);
  c.DrawPolygon({{x - 4, y - 1}, {x + w, y - 1}, {x + w, y + h}, {x - 4, y + h}}, true, false);
  c.DrawText(x, y, x + w, y + h, s, 0xFFFFFF00);
  if (fTimeStamp == 0) return;
  const double t = fForecastTime < 0 ? 0 : fForecastTime;
  const TDateTime at = fTimeStamp + t / 24.0;
  // The same instant in local time (the clock's offset from UTC): it showed GMT.
  const std::string local = FormatDateTime("dd-mm hh:nn", at + (Now() - NowUTC())) + " Local";
  const float ly = y - h - 2;
  c.DrawPolygon({{x - 4, ly - 1}, {x + w, ly - 1}, {x + w, ly + h}, {x - 4, ly + h}}, true, false);
  c.DrawText(x, ly, x + w, ly + h, local, 0xFFFFFF00);
  // One small square per whole 6 hours ahead, in rows of 8.
  const int squares = at > aNow ? int((at - aNow) * 24 / 6) : 0;
  c.SetFill(0xFFFFFF00);
  for (int i = 0; i < std::min(squares, 64); ++i) {
    const float sx = x - 4 + float(i % 8) * 7, sy = ly - 8 - float(i / 8) * 7;
    c.DrawPolygon({{sx, sy}, {sx + 5, sy}, {sx + 5, sy + 5}, {sx, sy + 5}}, true, false);
  }
}

// ---------------------------------------------------------------- chart winds

TChartWinds::~TChartWinds() = default;

void TChartWinds::SetWindCube(std::unique_ptr<TWindCube> aCube) {
  fCube = std::move(aCube);
  Display.fCube = fCube.get();
}

void TChartWinds::buildWindgridFromCube(TDateTime aNow) {
  if (!fCube) return;
  fWindGrids.clear();
  auto g = std::make_unique<TWindForecastGrid>(fChart, &Display);
  g->fSource = "NOAA GFS via Tolvar";
  g->fLatRes = g->fLonRes = fCube->fGridRes;
  g->fTimeStamp = fCube->fTimestamp;
  g->fDownloadTime = aNow;
  g->fForecastCount = fCube->NumForecasts();
  g->fForecastAge = 0;
  g->SetForecastInterval(std::max(1, int32_t(std::trunc(fCube->fForecastInterval * 24))));
  const int32_t nf = fCube->NumForecasts();
  g->fWindPts.reserve(size_t(fCube->NumCols()) * size_t(fCube->NumRows()));
  for (int32_t col = 0; col < fCube->NumCols(); ++col)
    for (int32_t row = 0; row < fCube->NumRows(); ++row) {
      double lat, lon, t;
      fCube->CubeCoordinates2Position(col, row, 0, lat, lon, t);
      auto p = std::make_unique<TWindForecastPt>(fChart, g.get(), lat, lon, 15);
      p->SetCountForecasts(nf);
      p->fForecastInterval = g->fForecastInterval;
      p->fLatRes = g->fLatRes;
      p->fLonRes = g->fLonRes;
      for (int32_t k = 0; k < nf; ++k) {
        const TWindCubeNode* n = fCube->getCubeNode(col, row, k);
        p->fWindSpeed[size_t(k)] = n->TWS;
        p->fWindDirection[size_t(k)] = float(n->TWD);
        p->fPressure[size_t(k)] = n->Pressure;
        p->fTemperature[size_t(k)] = n->Temperature;
        p->fRain[size_t(k)] = n->Rain;
      }
      if (nf > 0) {
        p->fBoatLen = p->fWindSpeed[0];
        p->fCourse = p->fWindDirection[0];
        p->Name = Fmt("%4.1f", p->fBoatLen);
        p->GetWindGradientColor();
      }
      g->fWindPts.push_back(std::move(p));
    }
  // Columns come first in the cube: one sort puts them in (latitude, longitude) order.
  std::stable_sort(g->fWindPts.begin(), g->fWindPts.end(), [](const auto& a, const auto& b) {
    return PtLess(a->fLat, a->fLon, b->fLat, b->fLon);
  });
  fWindGrids.push_back(std::move(g));
}

bool TChartWinds::SelectWindForecastTime(double aHours) {
  bool changed = aHours != Display.fSelectedWindForecastTime;
  Display.fSelectedWindForecastTime = aHours;
  for (auto& g : fWindGrids) changed = g->SetForecastTime(aHours) || changed;
  return changed;
}

bool TChartWinds::GetWindAtPosition(double aLat, double aLon, double& dir, double& speed) const {
  if (fCube) {
    int32_t twd;
    float tws;
    if (!fCube->getWindForecastSample(aLat, aLon, Display.fSelectedWindForecastTime, twd, tws))
      return false;
    dir = twd;
    speed = tws;
    return true;
  }
  if (TWindForecastPt* p =
          GetWindPt_LatLonForecastTime(Display.fSelectedWindForecastTime, aLon, aLat)) {
    dir = p->GetCurrentDirection();
    speed = p->GetCurrentSpeed();
    return true;
  }
  return false;
}

bool TChartWinds::GetAtmVarAtPosition(int which, double& value, double aLat, double aLon) const {
  if (fCube) {
    float v;
    if (!fCube->getAtmVarForecastSample(aLat, aLon, Display.fSelectedWindForecastTime, which, v))
      return false;
    value = v;
    return true;
  }
  TWindForecastPt* p = GetWindPt_LatLonForecastTime(Display.fSelectedWindForecastTime, aLon, aLat);
  if (!p) return false;
  const int32_t i = p->SelectedForecastIx();
  const bool ok = i >= 0 && i < p->CountForecasts();
  switch (which) {
    case 0: value = p->GetCurrentPressure(); break;
    case 1: value = p->GetCurrentTemperature(); break;
    case 2: value = ok ? p->fRain[size_t(i)] : 0; break;
    case 3: value = ok ? p->fLand[size_t(i)] : 0; break;
    default: value = 0;
  }
  return true;
}

TWindForecastPt* TChartWinds::GetWindPt_LatLonForecastTime(double aHours, double aLon,
                                                           double aLat) const {
  if (aLon <= -179.5) aLon += 360;
  for (const auto& g : fWindGrids) {
    if (!g->fVisible) continue;
    TWindForecastPt* p = g->FindPt(aLat, aLon);
    if (p && g->ForecastTimeAvailable(aHours)) return p;
  }
  return nullptr;
}

namespace {
const TWindForecastGrid* FirstVisible(const std::vector<std::unique_ptr<TWindForecastGrid>>& gs) {
  for (const auto& g : gs)
    if (g->fVisible) return g.get();
  return nullptr;
}
}  // namespace

TDateTime TChartWinds::GetWindsTimestamp() const {
  const auto* g = FirstVisible(fWindGrids);
  return g ? g->fTimeStamp : 0;
}
double TChartWinds::GetWindGridResolution() const {
  const auto* g = FirstVisible(fWindGrids);
  return g ? g->fLatRes : 1;
}
int32_t TChartWinds::GetWindForecastInterval() const {
  const auto* g = FirstVisible(fWindGrids);
  return g ? g->fForecastInterval : 12;
}
int32_t TChartWinds::GetForecastInterval() const {
  return fWindGrids.empty() ? 0 : fWindGrids.front()->fForecastInterval;
}
int32_t TChartWinds::GetForecastCount() const {
  return fWindGrids.empty() ? 0 : fWindGrids.front()->fForecastCount;
}
int32_t TChartWinds::GetMaxForecastCount() const {
  int32_t m = 0;
  for (const auto& g : fWindGrids) m = std::max(m, g->fForecastCount);
  return m;
}
void TChartWinds::ResetVMCSensibilityAnalysis() {
  for (auto& g : fWindGrids)
    for (auto& p : g->fWindPts) p->fVMCPointList.reset();
}

bool TWindForecastGrid::Shown() const {
  if (!fDisplay || !fDisplay->fWindShowGrids || !fVisible || fWindPts.empty()) return false;
  const double t = fForecastTime < 0 ? 0 : fForecastTime;
  return fDisplay->fCube || ForecastTimeAvailable(t);
}

void TChartWinds::DrawGrids(TChtChart& aChart, bool Remap, TDateTime aNow) {
  for (auto it = fWindGrids.rbegin(); it != fWindGrids.rend(); ++it) {
    TWindForecastGrid& g = **it;
    if (!g.Shown()) continue;
    if (aChart.Escala.xDisplacement == 0) g.DrawForecastIndication(aChart, aNow);
    g.DrawPoints(aChart, Remap);
  }
}

void TWindForecastGrid::DrawPoints(TChtChart& aChart, bool Remap) {
  const TEscalaCarta& e = aChart.Escala;
  const size_t n = fWindPts.size();
  if (n == 0 || !(e.Pix_GLat > 0)) {
    for (auto& p : fWindPts) p->Draw(aChart, Remap);
    return;
  }
  // A point's glyph reaches a cell plus 60 pixels from it (see TWindForecastPt::Draw): one
  // more cell and a degree on each side keep the band on the safe side.
  const double cellPx = std::max(e.Pix_GLon * fLonRes, e.Pix_GLat * fLatRes) + 60;
  const double reach = cellPx / e.Pix_GLat + fLatRes + 1;
  const double rows = std::max(e.H, aChart.Height());
  const double latTop = e.LatMx + reach, latBottom = e.LatMx - rows / e.Pix_GLat - reach;
  auto byLat = [](const auto& p, double lat) { return p->fLat < lat; };
  const size_t lo = size_t(std::lower_bound(fWindPts.begin(), fWindPts.end(), latBottom, byLat) -
                           fWindPts.begin());
  const size_t hi = size_t(std::lower_bound(fWindPts.begin() + long(lo), fWindPts.end(), latTop,
                                            byLat) -
                           fWindPts.begin());
  for (size_t i = lo; i < hi; ++i) fWindPts[i]->Draw(aChart, Remap);
}

double TChartWinds::WindFieldSpacing(double s_lat) {
  if (s_lat > 5) return 0;
  const double b = s_lat / 10;
  for (double c : {1.0 / 600, 0.005, 1.0 / 60, 0.05, 1.0 / 6})
    if (c > b) return c;
  return 0.5;
}

void TChartWinds::DrawWindField(TChtChart& aChart) {
  if (!fCube || !aChart.Canvas) return;
  const TEscalaCarta& e = aChart.Escala;
  const double c = WindFieldSpacing(e.LatMx - e.LatMn);
  if (c == 0) return;
  IChtCanvas& cv = *aChart.Canvas;
  const auto whole = [](double v) { return std::fabs(v - std::round(v)) <= 1e-4; };
  for (double h = std::trunc(e.LatMn / c) * c; h <= e.LatMx; h += c)
    for (double r = std::trunc(e.LonMn / c) * c; r <= e.LonMx; r += c) {
      if (whole(h) && whole(r)) continue;
      int32_t d;
      float v;
      if (!fCube->getWindForecastSample(h, r, Display.fSelectedWindForecastTime, d, v) || v <= 0)
        continue;
      float x, y;
      e.World2Screen({h, r}, x, y);
      x += float(e.xDisplacement);
      const float sx = float(DegSin(double(d))), sy = float(-DegCos(double(d)));
      uint32_t col = WindSpeedColor(v);
      if (Display.fWindGridAlpha != 255) col = ScaleAlpha(col, Display.fWindGridAlpha);
      cv.SetStroke(col, 1);
      const float ex = x - 10 * sx, ey = y - 10 * sy;
      cv.DrawLine(x + 10 * sx, y + 10 * sy, ex, ey);
      cv.DrawLine(ex, ey, ex + 2 * float(DegCos(double(d))), ey + 2 * float(DegSin(double(d))));
    }
}

}  // namespace chart
