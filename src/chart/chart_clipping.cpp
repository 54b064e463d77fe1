#include "chart/chart_clipping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// Q is kept when its direction from P0, relative to t and brought into (-180, 180], lies in
// [0, 180]: on the line or to its left.
bool InsideHalfPlane(TPointF P0, double t, TPointF Q) {
  // The four sides of a rectangle are decided by signs, which is what the angle rule below gives
  // in exact arithmetic, points on the boundary line included (its acos loses the sign of a
  // direction within 1e-8 radian of the line).
  const double dx = double(Q.x) - P0.x, dy = double(Q.y) - P0.y;
  if (t == 0) return dy >= 0;
  if (t == 90) return dx < 0 || (dx == 0 && dy != 0);
  if (t == 180) return dy < 0 || (dy == 0 && dx < 0);
  if (t == 270) return dx > 0 || (dx == 0 && dy <= 0);
  double a = ClipDirection(P0, Q) - t;
  if (a < -180) a += 360;
  if (a > 180) a -= 360;
  return a >= 0 && a <= 180;
}

// Where the edge Q1 -> Q2 (one end kept, the other not) crosses the half-plane's boundary line.
// The rectangle's sides interpolate along the edge: the same point as the angle formula below,
// without its division by sin(e - t), which is zero when the dropped end lies exactly on the
// corner P0 and the edge runs along the side (coast vertices and cache corners both fall on
// whole degrees). An edge along the line then crosses it at its dropped end, which lies on it.
TPointF Crossing(TPointF P0, double t, TPointF Q1, TPointF Q2, bool q1Inside) {
  const TPointF dropped = q1Inside ? Q2 : Q1;
  const double x1 = Q1.x, y1 = Q1.y, x2 = Q2.x, y2 = Q2.y;
  if (t == 0 || t == 180) {
    if (y2 == y1) return dropped;
    return {static_cast<float>(x1 + (P0.y - y1) * (x2 - x1) / (y2 - y1)), P0.y};
  }
  if (t == 90 || t == 270) {
    if (x2 == x1) return dropped;
    return {P0.x, static_cast<float>(y1 + (P0.x - x1) * (y2 - y1) / (x2 - x1))};
  }
  const double e = ClipDirection(Q1, Q2);
  double a = (ClipDirection(P0, Q1) - e + 180) * kDegToRad;
  if (a > 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
  const double dx = x1 - P0.x, dy = y1 - P0.y;
  const double s = std::sqrt(dx * dx + dy * dy) * std::sin(a) / std::sin((e - t) * kDegToRad);
  if (!std::isfinite(s)) return dropped;
  return {static_cast<float>(P0.x + s * std::cos(t * kDegToRad)),
          static_cast<float>(P0.y + s * std::sin(t * kDegToRad))};
}

}  // namespace

double ClipDirection(TPointF A, TPointF B) {
  const double dx = double(B.x) - A.x, dy = double(B.y) - A.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return 0;
  double angle = std::acos(std::clamp(dx / length, -1.0, 1.0)) * kRadToDeg;
  if (dy < 0) angle = -angle;
  if (angle < 0) angle += 360;
  return angle;
}

std::vector<TPointF> ClipHalfPlane(const std::vector<TPointF>& aOutline, TPointF P0, double t) {
  std::vector<TPointF> out;
  if (aOutline.size() < 2) return out;
  out.reserve(aOutline.size() + 8);
  out.push_back({});  // position 0: the closing copy of the last emitted point
  bool prevInside = InsideHalfPlane(P0, t, aOutline[0]);
  for (size_t i = 1; i < aOutline.size(); ++i) {
    const bool inside = InsideHalfPlane(P0, t, aOutline[i]);
    if (prevInside && inside) {
      out.push_back(aOutline[i]);
    } else if (prevInside) {
      out.push_back(Crossing(P0, t, aOutline[i - 1], aOutline[i], true));
    } else if (inside) {
      out.push_back(Crossing(P0, t, aOutline[i - 1], aOutline[i], false));
      out.push_back(aOutline[i]);
    }
    prevInside = inside;
  }
  if (out.size() == 1) return {};
  out[0] = out.back();
  return out;
}

std::vector<TPointF> ClipOutlineToRect(const std::vector<TPointF>& aOutline, float Left, float Top,
                                       float Right, float Bottom) {
  std::vector<TPointF> pts = ClipHalfPlane(aOutline, {Left, Top}, 0);
  pts = ClipHalfPlane(pts, {Right, Top}, 90);
  pts = ClipHalfPlane(pts, {Right, Bottom}, 180);
  pts = ClipHalfPlane(pts, {Left, Bottom}, 270);
  if (pts.size() > 2 && std::fabs(pts[0].x - pts[1].x) < 0.01f &&
      std::fabs(pts[0].y - pts[1].y) < 0.01f) {
    pts.erase(pts.begin());
    pts.push_back(pts.back());
  }
  return pts;
}

std::vector<TPointF> OutlineOf(const TGSHHSPolygon& aPolygon) {
  std::vector<TPointF> outline;
  outline.reserve(aPolygon.Points.size());
  for (const TCoastPoint& p : aPolygon.Points) {
    outline.push_back({static_cast<float>(p.Lon), static_cast<float>(p.Lat)});
  }
  return outline;
}

void AppendClippedOutline(double latMin, double lonMin, double latMax, double lonMax,
                          const std::vector<TPointF>& aOutline, TChtPolygonCache& aPolyCache) {
  std::vector<TPointF> clipped =
      ClipOutlineToRect(aOutline, static_cast<float>(lonMin), static_cast<float>(latMin),
                        static_cast<float>(lonMax), static_cast<float>(latMax));
  if (clipped.size() < 2) return;
  TChtSlimPolygon slim;
  slim.SetPoints(std::move(clipped));
  aPolyCache.Add(std::move(slim));
}

void MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                    const TCoastline& aPolyList, TChtPolygonCache& aPolyCache) {
  for (const TGSHHSPolygon& poly : aPolyList) {
    if (poly.IsInside(latMin, lonMin, latMax, lonMax)) {
      AppendClippedOutline(latMin, lonMin, latMax, lonMax, OutlineOf(poly), aPolyCache);
    }
    // A polygon that crosses the date line keeps its longitudes continuous past +-180 (Fiji at
    // -181, Chukotka down to -190): its part beyond the line lies a turn away from where a boat
    // meets it. Such a part, overlapping the rectangle strictly once shifted by a turn, is clipped
    // there too, so that the boat grounds and the router stops on both sides of the line.
    if (poly.LatMax <= latMin || poly.LatMin >= latMax) continue;
    for (double turn : {360.0, -360.0}) {
      if (poly.LonMax + turn <= lonMin || poly.LonMin + turn >= lonMax) continue;
      std::vector<TPointF> outline = OutlineOf(poly);
      for (TPointF& p : outline) p.x = static_cast<float>(p.x + turn);
      AppendClippedOutline(latMin, lonMin, latMax, lonMax, outline, aPolyCache);
    }
  }
}
