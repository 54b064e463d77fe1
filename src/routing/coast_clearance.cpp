#include "routing/coast_clearance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNmPerDegree = 60;
constexpr int kMaxCellsASide = 1024;
// A coordinate this close to the cache's border lies on it (the clipper puts clip points there).
constexpr float kBorderEps = 1e-5f;

struct TPlane {
  double x, y;
};

double PointSegment2(TPlane p, TPlane a, TPlane b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

double Cross(TPlane o, TPlane a, TPlane b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SegmentsCross(TPlane a, TPlane b, TPlane c, TPlane d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

double SegmentSegment2(TPlane a, TPlane b, TPlane c, TPlane d) {
  if (SegmentsCross(a, b, c, d)) return 0;
  return std::min({PointSegment2(a, c, d), PointSegment2(b, c, d), PointSegment2(c, a, b),
                   PointSegment2(d, a, b)});
}

int CellOf(double v, double origin, double size, int count) {
  const double c = std::floor((v - origin) / size);
  return static_cast<int>(std::clamp(c, 0.0, double(count - 1)));
}

}  // namespace

TCoastClearance::TCoastClearance(const TChtPolygonCache& aCache, double aReachNm)
    : fReachNm(aReachNm), fReachLat(aReachNm / kNmPerDegree), fBox(aCache.PolyCacheRect) {
  const TRectF& box = fBox;
  auto onBorder = [&](TPointF a, TPointF b) {
    auto same = [](float u, float v) { return std::fabs(u - v) <= kBorderEps; };
    return (same(a.x, box.Left) && same(b.x, box.Left)) ||
           (same(a.x, box.Right) && same(b.x, box.Right)) ||
           (same(a.y, box.Top) && same(b.y, box.Top)) ||
           (same(a.y, box.Bottom) && same(b.y, box.Bottom));
  };
  std::vector<TEdge> edges;
  for (const TChtSlimPolygon& poly : aCache.Polygons) {
    const std::vector<TPointF>& pts = poly.Points;
    const size_t n = pts.size();
    for (size_t i = 0; i + 1 < n || (n > 2 && i + 1 == n); ++i) {
      const TPointF a = pts[i], b = pts[(i + 1) % n];
      if (!onBorder(a, b)) edges.push_back({a, b});
    }
  }
  // Cells about the reach in size (a question then looks at a few), at most kMaxCellsASide a side.
  const double w = std::max(double(box.Right) - box.Left, 1e-9);
  const double h = std::max(double(box.Bottom) - box.Top, 1e-9);
  const double side = std::max(fReachLat, 1e-4);
  fCols = static_cast<int>(std::clamp(std::ceil(w / side), 1.0, double(kMaxCellsASide)));
  fRows = static_cast<int>(std::clamp(std::ceil(h / side), 1.0, double(kMaxCellsASide)));
  fCellW = w / fCols;
  fCellH = h / fRows;
  std::vector<uint32_t> counts(size_t(fCols) * fRows + 1, 0);
  auto cells = [&](const TEdge& e, auto&& visit) {
    const int c0 = CellOf(std::min(e.A.x, e.B.x), box.Left, fCellW, fCols);
    const int c1 = CellOf(std::max(e.A.x, e.B.x), box.Left, fCellW, fCols);
    const int r0 = CellOf(std::min(e.A.y, e.B.y), box.Top, fCellH, fRows);
    const int r1 = CellOf(std::max(e.A.y, e.B.y), box.Top, fCellH, fRows);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) visit(size_t(r) * fCols + c);
  };
  for (const TEdge& e : edges) cells(e, [&](size_t cell) { ++counts[cell + 1]; });
  for (size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
  fCellStart = counts;
  fCellEdges.resize(counts.back());
  for (const TEdge& e : edges) cells(e, [&](size_t cell) { fCellEdges[counts[cell]++] = e; });
}

template <class Visit>
void TCoastClearance::ForEdgesNear(double aLatMin, double aLonMin, double aLatMax, double aLonMax,
                                   Visit&& aVisit) const {
  // An edge is filed in every cell its box meets: the cells of the question's box widened by
  // the reach hold every edge nearer than the reach (an edge may come twice).
  const double k = std::max(std::cos(std::max(std::fabs(aLatMin), std::fabs(aLatMax)) * M_PI / 180),
                            1e-3);
  const int c0 = CellOf(aLonMin - fReachLat / k, fBox.Left, fCellW, fCols);
  const int c1 = CellOf(aLonMax + fReachLat / k, fBox.Left, fCellW, fCols);
  const int r0 = CellOf(aLatMin - fReachLat, fBox.Top, fCellH, fRows);
  const int r1 = CellOf(aLatMax + fReachLat, fBox.Top, fCellH, fRows);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const size_t cell = size_t(r) * fCols + c;
      for (uint32_t i = fCellStart[cell]; i < fCellStart[cell + 1]; ++i) aVisit(fCellEdges[i]);
    }
}

double TCoastClearance::LegNm(double aLat1, double aLon1, double aLat2, double aLon2) const {
  if (fCellEdges.empty()) return fReachNm;
  const double k = std::cos((aLat1 + aLat2) / 2 * M_PI / 180) * kNmPerDegree;
  auto plane = [k](double lat, double lon) { return TPlane{lon * k, lat * kNmPerDegree}; };
  const TPlane a = plane(aLat1, aLon1), b = plane(aLat2, aLon2);
  double best2 = fReachNm * fReachNm;
  ForEdgesNear(std::min(aLat1, aLat2), std::min(aLon1, aLon2), std::max(aLat1, aLat2),
               std::max(aLon1, aLon2), [&](const TEdge& e) {
                 best2 = std::min(best2, SegmentSegment2(a, b, plane(e.A.y, e.A.x),
                                                         plane(e.B.y, e.B.x)));
               });
  return std::sqrt(best2);
}

double TCoastClearance::PointNm(double aLat, double aLon) const {
  return LegNm(aLat, aLon, aLat, aLon);
}

bool LegTooNearCoast(const TCoastClearance& aCoast, double aSafetyNm, double aLat1, double aLon1,
                     double aLat2, double aLon2, double aDestLat, double aDestLon) {
  if (!(aSafetyNm > 0)) return false;
  const double leg = aCoast.LegNm(aLat1, aLon1, aLat2, aLon2);
  if (leg >= aSafetyNm) return false;
  double allowed = std::min(aSafetyNm, aCoast.PointNm(aLat1, aLon1));
  const double k = std::cos(aDestLat * M_PI / 180);
  const double toDest = std::hypot((aLat2 - aDestLat), (aLon2 - aDestLon) * k) * kNmPerDegree;
  if (toDest <= aSafetyNm) allowed = std::min(allowed, aCoast.PointNm(aDestLat, aDestLon));
  // A leg from a start on the very shore (distance 0) must still not cross the coast; that is
  // the land check's question, not this one.
  return leg < allowed - 1e-9;
}
