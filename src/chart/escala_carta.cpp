#include "chart/escala_carta.h"

#include <array>
#include <vector>

#include <algorithm>
#include <cmath>

#include "chart/chart_canvas.h"
#include "util/angles.h"
#include "util/number_format.h"

namespace chart {

namespace {
// The grid's stroke: $C0C0C0 at half alpha, 1.5 pixels.
constexpr uint32_t kGridColor = 0x80C0C0C0;
constexpr float kGridLineWidth = 1.5f;
constexpr float kGridLabelSize = 12;
// Limits of the view width, degrees of longitude.
constexpr double kMinViewWidth = 0.05;
constexpr double kMaxViewWidth = 350;
// Lines one grid pass draws at most: a view far off the globe (a centre of 1e17 degrees, where
// adding a step changes nothing) would otherwise never end.
constexpr int kMaxGridLines = 10000;

double Frac(double v) { return v - std::trunc(v); }
bool IsMultipleOf(double v, double s) {
  const double f = Frac(std::fabs(v) / s);
  return f <= 1e-10 || f >= 0.9999999999;
}
bool IsWhole(double v) {
  const double f = std::fabs(Frac(v));
  return f < 1e-10 || f >= 0.9999999999;
}
// Round to nearest, halves to even (the default floating-point rounding mode).
double RoundEven(double v) { return std::nearbyint(v); }

struct TGridSteps {
  double e, b, d, c;  // line step, grid multiple, major tick step, tick step
};
TGridSteps GridStepsFor(double NGLon) {
  if (NGLon < 5) return {0.5, 0.5, 1.0 / 12, 1.0 / 60};
  if (NGLon < 15) return {1, 1, 1.0 / 6, 1.0 / 12};
  if (NGLon < 75) return {1, 5, 1, 0.5};
  if (NGLon < 150) return {1, 10, 5, 1};
  return {1, 15, 5, 5};
}
}  // namespace

void TEscalaCarta::RecalcEscala() {
  PixPerCM = 30;
  XCM = W / 30.0;
  YCM = H / 30.0;
  if (std::fabs(LatC) >= 90) LatC = 89;
  NGLat = XCM > 0 ? DegCos(LatC) * NGLon * YCM / XCM : 0;
  Pix_GLon = NGLon > 0 ? W / NGLon : 100;
  Pix_GLat = NGLat > 0 ? H / NGLat : 100;
  LonMx = LonC + NGLon / 2;
  LatMx = LatC + NGLat / 2;
  LonMn = LonC - NGLon / 2;
  LatMn = LatC - NGLat / 2;
}

void TEscalaCarta::InitEscala(TLatLon aCentre, double aNGLon) {
  LonC = aCentre.lon;
  LatC = aCentre.lat;
  NGLon = aNGLon;
  RecalcEscala();
}

TPixelXY TEscalaCarta::World2Screen(TLatLon aPos) const {
  return {(LonMx - aPos.lon) * Pix_GLon, (LatMx - aPos.lat) * Pix_GLat};
}

void TEscalaCarta::World2Screen(TLatLon aPos, double& x, double& y) const {
  const TPixelXY p = World2Screen(aPos);
  x = p.x;
  y = p.y;
}

void TEscalaCarta::World2Screen(TLatLon aPos, float& x, float& y) const {
  const TPixelXY p = World2Screen(aPos);
  x = static_cast<float>(p.x);
  y = static_cast<float>(p.y);
}

void TEscalaCarta::World2ScreenRounded(TLatLon aPos, int32_t& x, int32_t& y) const {
  const TPixelXY p = World2Screen(aPos);
  x = static_cast<int32_t>(std::clamp(RoundEven(p.x), -2147483648.0, 2147483647.0));
  y = static_cast<int32_t>(std::clamp(RoundEven(p.y), -2147483648.0, 2147483647.0));
}

TLatLon TEscalaCarta::Screen2World(double x, double y) const {
  double lon = LonMx - x / Pix_GLon;
  NormalizeAngle180(lon);
  return {LatMx - y / Pix_GLat, lon};
}

bool TEscalaCarta::ZoomIn(double K) {
  if (NGLon > kMinViewWidth) {
    NGLon = NGLon / K;
    return true;
  }
  return false;
}

bool TEscalaCarta::ZoomOut(double K) {
  if (NGLon < kMaxViewWidth) {
    NGLon = NGLon * K;
    return true;
  }
  return false;
}

bool TEscalaCarta::NaCarta(double aLat, double aLon) const {
  return LonMn <= aLon && aLon <= LonMx && LatMn <= aLat && aLat <= LatMx;
}

void TEscalaCarta::DeltaScreen2DeltaWorld(float dx, float dy, float& dLon, float& dLat) const {
  if (W <= 0 || H <= 0) {
    dLon = dLat = 0;
    return;
  }
  dLon = static_cast<float>(dx / W * NGLon);
  dLat = static_cast<float>(dy / H * NGLat);
}

void TEscalaCarta::Desloca(double dLat, double dLon) {
  LatC += dLat;
  LonC += dLon;
  NormalizeAngle180(LonC);
  RecalcEscala();
}

void TEscalaCarta::ChangeZoom(int32_t iChangeFactor) {
  bool changed = false;
  if (iChangeFactor > 0) changed = ZoomIn(kWheelZoomStep);
  else if (iChangeFactor < 0) changed = ZoomOut(kWheelZoomStep);
  if (!changed) return;
  InitEscala({LatC, LonC}, NGLon);
  if (OnChangeScale) OnChangeScale(LatC, LonC);
  if (OnFullRebuild) OnFullRebuild();
}

void TEscalaCarta::SetDisplacement(double b) {
  LonDisplacement = -b;
  xDisplacement = static_cast<int32_t>(RoundEven(-b * Pix_GLon));
}

int32_t TEscalaCarta::WorldWidthPixels() const {
  return static_cast<int32_t>(RoundEven(Pix_GLon * 360));
}

void TEscalaCarta::KeepPositionAt(TLatLon aPos, double x, double y) {
  if (W <= 0 || H <= 0) return;
  // lon = LonC + NGLon (1/2 - x/W) is exact; the latitude's scale depends on the centre's
  // latitude, so the centre is found by a few fixed-point steps (they converge in 3-4 at any
  // sensible view).
  LonC = aPos.lon - NGLon * (0.5 - x / W);
  double latC = aPos.lat;
  for (int i = 0; i < 30; ++i) {
    const double ngLat = DegCos(latC) * NGLon * H / W;
    const double next = aPos.lat - ngLat * (0.5 - y / H);
    if (std::fabs(next - latC) < 1e-13) {
      latC = next;
      break;
    }
    latC = next;
  }
  LatC = std::clamp(latC, -89.0, 89.0);
  RecalcEscala();
}

bool TEscalaCarta::ZoomAt(double K, double x, double y) {
  TLatLon at = Screen2World(x, y);
  at.lon = LonMx - x / Pix_GLon;  // not normalised: the centre stays on this side of the date line
  const bool changed = K >= 1 ? ZoomIn(K) : ZoomOut(1 / K);
  if (!changed) return false;
  KeepPositionAt(at, x, y);
  return true;
}

void TEscalaCarta::PanPixels(double x0, double y0, double x1, double y1) {
  const double lon = LonMx - x0 / Pix_GLon;
  const double lat = LatMx - y0 / Pix_GLat;
  KeepPositionAt({lat, lon}, x1, y1);
  double c = LonC;
  const double shift = NormalizeAngle180(c) - LonC;
  if (shift != 0) InitEscala({LatC, LonC + shift}, NGLon);
}

std::vector<double> TEscalaCarta::DrawingPasses() const {
  // Whole turns west of the view's west edge and east of its east edge, found by division: a
  // view of 1e300 degrees stepped 360 at a time never ended (a step too small to change it).
  double p = 0;
  if (LonMn < -179) p = -360 * std::ceil((-179 - LonMn) / 360);
  double q = p;
  if (LonMx > q + 179) q += 360 * std::ceil((LonMx - 179 - q) / 360);
  std::vector<double> passes;
  for (double b = p; b <= q && passes.size() < 8; b += 360) passes.push_back(b);
  return passes;
}

std::string TEscalaCarta::LonLabel(double l) {
  double w = l;
  NormalizeAngle180(w);
  return Trim(FormatFloat(std::fabs(w), 0)) + (w >= 0 ? "°W" : "°E");
}

std::string TEscalaCarta::LatLabel(double u) {
  std::string n = FormatFloat(std::fabs(u), 0);
  while (n.size() < 3) n = " " + n;  // Format("%3.0f")
  return n + (u >= 0 ? "°N" : "°S");
}

void TEscalaCarta::DesenhaGrid(IChtCanvas& c) {
  if (NGLon <= 0 || Pix_GLon <= 0 || Pix_GLat <= 0) return;
  const TGridSteps s = GridStepsFor(NGLon);
  const float w = static_cast<float>(W), h = static_cast<float>(H);
  c.SetStroke(kGridColor, kGridLineWidth);
  c.SetFont(kGridLabelSize, false);
  // A label that would cover one drawn already is left out: at the top left corner a parallel's
  // label fell on the first meridian's.
  std::vector<std::array<float, 4>> drawn;
  auto label = [&](float x, float y, const std::string& text) {
    const float l = x + 2, t = y + 2, r = l + c.TextWidth(text), b = t + c.TextHeight(text);
    for (const auto& d : drawn)
      if (l < d[2] && d[0] < r && t < d[3] && d[1] < b) return;
    drawn.push_back({l, t, r, b});
    c.DrawText(l, t, r + 10, b, text, fGridLabelColor);
  };
  // Meridians and their labels at the top edge.
  const double lon0 = std::trunc(LonMn) - 1;
  for (int i = 0; i < kMaxGridLines; ++i) {
    const double l = lon0 + i * s.e;
    if (!(l < RoundEven(LonMx) + 1)) break;
    if (!IsMultipleOf(l, s.b)) continue;
    const auto [x, y] = World2Screen({LatMx, l});
    if (fShowGrid) c.DrawLine(float(x), 0, float(x), h);
    if (IsWhole(l)) label(float(x), 0, LonLabel(l));
  }
  if (fShowGrid) {
    for (int i = 0; i < kMaxGridLines; ++i) {
      const double g = lon0 + i * s.c;
      if (!(g <= RoundEven(LonMx) + 1)) break;
      const float len = IsMultipleOf(g, s.d) ? 6.f : 3.f;
      const auto [x, y] = World2Screen({LatMx, g});
      const float tx = float(x) + xDisplacement;
      c.DrawLine(tx, h - 1, tx, h - 1 - len);
      c.DrawLine(tx, 0, tx, len);
    }
  }
  const double start = std::max(std::trunc(LatMn), -90.0) - 1;
  const double end = std::min(RoundEven(LatMx), 90.0) + 1;
  for (int i = 0; i < kMaxGridLines; ++i) {
    const double u = start + i * s.e;
    if (!(u < end)) break;
    if (!IsMultipleOf(u, s.b)) continue;
    const auto [x, y] = World2Screen({u, LonMx});
    if (fShowGrid) c.DrawLine(0, float(y), w, float(y));
    if (IsWhole(u)) label(0, float(y), LatLabel(u));
  }
  if (fShowGrid) {
    for (int i = 0; i < kMaxGridLines; ++i) {
      const double t = start + i * s.c;
      if (!(t <= end)) break;
      const float len = IsMultipleOf(t, s.d) ? 6.f : 3.f;
      const auto [x, y] = World2Screen({t, LonMx});
      c.DrawLine(0, float(y), len, float(y));
      c.DrawLine(w, float(y), w - len, float(y));
    }
  }
}

}  // namespace chart
