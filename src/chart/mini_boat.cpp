#include "chart/mini_boat.h"

#include <cmath>
#include <random>

#include "chart/cht_chart.h"
#include "util/angles.h"
#include "util/number_format.h"

namespace chart {

namespace {
struct TUV {
  double u, v;
};
const std::vector<TUV> kMonohull = {{0.0, 0.5}, {0.15, 0.25}, {0.2, 0.0}, {0.19, -0.25}, {0.16, -0.5}};
const std::vector<TUV> kOuterHull = {{0.0, 0.4}, {0.015, 0.32}, {0.021, 0.0}, {0.019, -0.2}, {0.016, -0.35}};
const std::vector<TUV> kTrimaranCentre = {{0.0, 0.5}, {0.15, 0.25}, {0.18, 0.0}, {0.18, -0.25}, {0.17, -0.4}};
const std::vector<TUV> kBridgeDeck = {{0.0, 0.16}, {0.2, 0.12}, {0.2, -0.25}};

struct THullPart {
  const std::vector<TUV>* profile;
  double a, b;  // lateral offset and width factor
};

struct TSailTemplate {
  double x1, y1, x2, y2, rx, ry, a0, a1;
  bool filled;
  int offset;
};
// Main first, wind seeker last: the order the sails are trimmed and drawn in.
constexpr TSailTemplate kSails[7] = {
    {-0.4, -0.4, 0, 0.1, 0.54, 0.74, -5, 43, false, -10},
    {-0.4, -0.05, 0, 0.45, 0.54, 0.74, -2, 43, false, -5},
    {-0.4, -0.05, 0, 0.45, 0.54, 0.74, 15, 43, false, -2},
    {-0.4, -0.05, 0, 0.45, 0.54, 0.74, -15, 43, true, -2},
    {0, 0, 0, 0.55, 0.4, 0.5, -10, 100, true, 0},
    {0, 0.1, 0, 0.5, 0.35, 0.45, 5, 85, true, 0},
    {-0.38, -0.06, 0, 0.4, 0.54, 0.74, 10, 50, false, -2},
};
// Pixels: the arcs are flattened until each piece is within about two pixels of the curve.
constexpr double kFlattenTolerance = 2;
// An arc whose extent (radians) times rx + ry (pixels) is below this is not drawn.
constexpr double kMinArcExtent = 100;

std::minstd_rand& SharedGenerator() {
  static std::minstd_rand gen(20261219);
  return gen;
}

TScreenPoint TurnClockwise(TScreenPoint q, TScreenPoint o, double thetaDeg) {
  const double c = DegCos(thetaDeg), s = DegSin(thetaDeg);
  return {float(o.x + c * (q.x - o.x) - s * (q.y - o.y)),
          float(o.y + s * (q.x - o.x) + c * (q.y - o.y))};
}

enum TZone { zInside, zRight, zBelow, zLeft, zAbove };
TZone ZoneOf(TScreenPoint p, int w, int h) {
  if (p.x > w) return zRight;
  if (p.y > h) return zBelow;
  if (p.x < 0) return zLeft;
  if (p.y < 0) return zAbove;
  return zInside;
}

TScreenPoint Mid(TScreenPoint a, TScreenPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double LegSum(TScreenPoint p0, TScreenPoint p1, TScreenPoint p2, TScreenPoint p3) {
  return std::fabs(p1.x - p0.x) + std::fabs(p1.y - p0.y) + std::fabs(p2.x - p1.x) +
         std::fabs(p2.y - p1.y) + std::fabs(p3.x - p2.x) + std::fabs(p3.y - p2.y);
}

void SplitSegment(std::vector<TScreenPoint>& out, TScreenPoint p0, TScreenPoint p1,
                  TScreenPoint p2, TScreenPoint p3, double tol, int depth) {
  const TScreenPoint p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
  const TScreenPoint p012 = Mid(p01, p12), p123 = Mid(p12, p23), m = Mid(p012, p123);
  auto half = [&](TScreenPoint a, TScreenPoint b, TScreenPoint c, TScreenPoint d) {
    if (LegSum(a, b, c, d) <= tol || depth >= 16) {
      out.push_back(b);
      out.push_back(c);
      out.push_back(d);
    } else {
      SplitSegment(out, a, b, c, d, tol, depth + 1);
    }
  };
  half(p0, p01, p012, m);
  half(m, p123, p23, p3);
}
}  // namespace

TScreenPoint TMiniBoat::BoatToScreen(double u, double v) const {
  const double c = DegCos(fCourse), s = DegSin(fCourse), L = fBoatLen;
  return {float(fCenterX + L * (u * c + v * s)), float(fCenterY + L * (u * s - v * c))};
}

std::vector<std::vector<TScreenPoint>> TMiniBoat::HullPolygons() const {
  std::vector<THullPart> parts;
  switch (fBoatShape) {
    case bsMonohull: parts = {{&kMonohull, 0, 0.8}}; break;
    case bsCatamaran:
      parts = {{&kOuterHull, 0.15, 1.5}, {&kBridgeDeck, 0, 0.9}, {&kOuterHull, -0.15, 1.5}};
      break;
    case bsTrimaran:
      parts = {{&kOuterHull, 0.2, 1.2}, {&kTrimaranCentre, 0, 0.35}, {&kOuterHull, -0.2, 1.2}};
      break;
  }
  std::vector<std::vector<TScreenPoint>> polys;
  for (const THullPart& part : parts) {
    const std::vector<TUV>& pr = *part.profile;
    std::vector<TScreenPoint> pts;
    for (size_t i = 0; i < pr.size(); ++i)
      pts.push_back(BoatToScreen(part.b * (part.a + pr[i].u), pr[i].v));
    for (size_t i = pr.size() - 1; i >= 1; --i)
      pts.push_back(BoatToScreen(part.b * (part.a - pr[i].u), pr[i].v));
    polys.push_back(std::move(pts));
  }
  return polys;
}

void TMiniBoat::DrawBoat32(IChtCanvas& c, bool bDrawCostado, uint32_t aBoatColor,
                           uint32_t) const {
  if (bDrawCostado)
    for (const auto& poly : HullPolygons()) c.DrawPolygon(poly, true, true, 0.25f, 0.5f);
  if (fDrawCenterAxis) {
    const TScreenPoint bow = BoatToScreen(0, 1.6), stern = BoatToScreen(0, -0.6);
    c.SetStroke(aBoatColor, 1);
    c.DrawLine(std::nearbyint(bow.x), std::nearbyint(bow.y), std::nearbyint(stern.x),
               std::nearbyint(stern.y));
    if (!bDrawCostado) c.DrawEllipse(stern.x - 2, stern.y - 2, stern.x + 2, stern.y + 2, false, true);
  }
}

int TMiniBoat::SailSide(int32_t aWindDirection, double aCourse) {
  int32_t w = aWindDirection + 180;
  WrapAngle360Int(w);
  double d = w - aCourse;
  if (d < -180) d += 360;
  return d >= 0 && d <= 180 ? 1 : -1;
}

int TMiniBoat::BaseTrimAngle(int32_t aWindDirection, double aCourse) {
  int32_t w = aWindDirection + 180;
  WrapAngle360Int(w);
  int32_t course = int32_t(std::trunc(aCourse));
  WrapAngle360Int(course);
  return AngleToReciprocal(course, w) / 3 - 10;
}

void TMiniBoat::DrawSailSet(IChtCanvas& c, uint32_t aBoatColor, uint32_t, TSailSetType aSailSet,
                            int32_t aWindDirection) const {
  const int S = SailSide(aWindDirection, fCourse);
  const int p = BaseTrimAngle(aWindDirection, fCourse);
  int alpha[7];
  for (int i = 0; i < 7; ++i) alpha[i] = p + kSails[i].offset + int(SharedGenerator()() & 1u);
  const double L = fBoatLen;
  c.SetStroke(aBoatColor, 1);
  c.SetFill(aBoatColor);
  for (int i = 0; i < 7; ++i) {
    if (!(aSailSet & (1u << i))) continue;
    const TSailTemplate& t = kSails[i];
    const TScreenPoint P2 = BoatToScreen(t.x2, t.y2);
    const TScreenPoint P1 = TurnClockwise(BoatToScreen(S * t.x1, t.y1), P2, -S * alpha[i]);
    const double from = S > 0 ? t.a0 : 180 - t.a1, to = S > 0 ? t.a1 : 180 - t.a0;
    std::vector<TScreenPoint> chain;
    BuildEllipseArc(P1, chain, DegToRad(from), DegToRad(to), t.rx * L, t.ry * L);
    for (TScreenPoint& q : chain) {
      q = TurnClockwise(q, P1, fCourse - S * alpha[i]);
      q = {std::nearbyint(q.x), std::nearbyint(q.y)};
    }
    DrawEllipseArc(c, chain, aBoatColor, t.filled);
  }
  // The mast: an ellipse along the boat's axis.
  const TScreenPoint M = BoatToScreen(0, 0.122);
  const float left = float(M.x - 0.025 * L), top = float(M.y - 0.045 * L);
  const float right = float(M.x + 0.025 * L), bottom = float(M.y + 0.045 * L);
  int32_t turn = int32_t(std::lround(fCourse));
  WrapAngle360Int(turn);
  c.SetStroke(aBoatColor, 1);
  c.SetFill(aBoatColor);
  if (turn == 0) {
    c.DrawEllipse(left, top, right, bottom, true, true);
    return;
  }
  const float r = right - 1, b = bottom - 1;
  const float mx = (left + r) / 2, my = (top + b) / 2;
  const float kx = 0.27614236f * (r - left), ky = 0.27614236f * (b - top);
  std::vector<TScreenPoint> pts = {{left, my},      {left, my - ky}, {mx - kx, top}, {mx, top},
                                   {mx + kx, top},  {r, my - ky},    {r, my},        {r, my + ky},
                                   {mx + kx, b},    {mx, b},         {mx - kx, b},   {left, my + ky}};
  for (TScreenPoint& q : pts) q = TurnClockwise(q, {mx, my}, turn);
  pts.push_back(pts.front());
  c.DrawPolygon(pts, true, true);
}

void BuildEllipseArc(TScreenPoint O, std::vector<TScreenPoint>& list, double thetaFrom,
                     double thetaTo, double rx, double ry) {
  const double delta = thetaTo - thetaFrom;
  if (std::fabs(delta) * (rx + ry) < kMinArcExtent) return;
  if (std::fabs(delta) >= kPi) {
    const double mid = thetaFrom + delta / 2;
    BuildEllipseArc(O, list, thetaFrom, mid, rx, ry);
    BuildEllipseArc(O, list, mid, thetaTo, rx, ry);
    return;
  }
  auto at = [&](double th) -> TScreenPoint {
    return {float(O.x + std::round(rx * std::cos(th))), float(O.y - std::round(ry * std::sin(th)))};
  };
  if (list.empty()) list.push_back(at(thetaFrom));
  const double k = 4.0 / 3.0 * (1 - std::cos(delta / 2)) / std::sin(delta / 2);
  list.push_back({float(O.x + std::round(rx * (std::cos(thetaFrom) - k * std::sin(thetaFrom)))),
                  float(O.y - std::round(ry * (std::sin(thetaFrom) + k * std::cos(thetaFrom))))});
  list.push_back({float(O.x + std::round(rx * (std::cos(thetaTo) + k * std::sin(thetaTo)))),
                  float(O.y - std::round(ry * (std::sin(thetaTo) - k * std::cos(thetaTo))))});
  list.push_back(at(thetaTo));
}

std::vector<TScreenPoint> FlattenBezierChain(const std::vector<TScreenPoint>& chain, int w, int h,
                                             double tol) {
  std::vector<TScreenPoint> out;
  if (chain.empty()) return out;
  out.push_back(chain[0]);
  for (size_t i = 0; i + 3 < chain.size(); i += 3) {
    const TScreenPoint p0 = chain[i], p1 = chain[i + 1], p2 = chain[i + 2], p3 = chain[i + 3];
    const TZone z = ZoneOf(p0, w, h);
    const bool oneOutsideZone = z != zInside && ZoneOf(p1, w, h) == z && ZoneOf(p2, w, h) == z &&
                                ZoneOf(p3, w, h) == z;
    const bool flat = p1.x == p0.x && p1.y == p0.y && p2.x == p3.x && p2.y == p3.y;
    if (flat || oneOutsideZone) {
      out.push_back(p1);
      out.push_back(p2);
      out.push_back(p3);
    } else {
      SplitSegment(out, p0, p1, p2, p3, tol, 0);
    }
  }
  return out;
}

void DrawEllipseArc(IChtCanvas& c, const std::vector<TScreenPoint>& chain, uint32_t aColor,
                    bool bFilled) {
  const size_t n = chain.size();
  if (n <= 1 || (n - 1) % 3 != 0) return;
  const int w = c.Width(), h = c.Height();
  const TZone first = ZoneOf(chain[0], w, h);
  bool anyInside = false, oneZone = true;
  for (const TScreenPoint& p : chain) {
    const TZone z = ZoneOf(p, w, h);
    anyInside |= z == zInside;
    oneZone &= z == first;
  }
  if (!anyInside && oneZone) return;
  const std::vector<TScreenPoint> flat = FlattenBezierChain(chain, w, h, kFlattenTolerance);
  std::vector<TScreenPoint> poly;
  for (size_t i = 0; i < flat.size(); i += 3) poly.push_back(flat[i]);
  c.SetFill(aColor);
  c.SetStroke(aColor, 1);
  c.DrawPolygon(poly, bFilled, true);
}

void TBoatPoint::Assign(const TBoatPoint& s) {
  const std::shared_ptr<void> keep;  // the attached object is never shared
  uBoatname = s.uBoatname;
  uIdBoat = s.uIdBoat;
  uPosTime = s.uPosTime;
  uLatitude = s.uLatitude;
  uLongitude = s.uLongitude;
  uWindDir = s.uWindDir;
  uWindAngle = s.uWindAngle;
  uWindSpeed = s.uWindSpeed;
  uBoatSpeed = s.uBoatSpeed;
  uBoatCourse = s.uBoatCourse;
  uSailNumber = s.uSailNumber;
  uClassif = s.uClassif;
  uDistToDest = s.uDistToDest;
  uCourseToDest = s.uCourseToDest;
  uVMC = s.uVMC;
  uBoat = keep;
}

std::string TBoatPoint::Text(const TChtChart* aChart) const {
  TChtChart defaults;
  const TChtChart& chart = aChart ? *aChart : defaults;
  std::string t = "bs=" + Trim(FormatFloat(uBoatSpeed, 2)) + " twa=" + std::to_string(uWindAngle) +
                  " tws=" + Trim(FormatFloat(uWindSpeed, 2)) + " /n pos=" +
                  std::to_string(uClassif) + " sail=" + chart.SailNumber2SailName(uSailNumber);
  if (uWindDir > 0) t += " twd=" + std::to_string(uWindDir);
  return t;
}

}  // namespace chart
