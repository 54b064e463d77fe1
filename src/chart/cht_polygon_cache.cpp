#include "chart/cht_polygon_cache.h"

#include <algorithm>
#include <cmath>

namespace {

// Margin (degrees) by which edges and legs are widened when they are put into grid cells, far
// above the rounding of the double segment test on single-precision points, so that every edge
// the exact test can find lies in a cell the leg visits.
constexpr double kCellMargin = 1e-6;

TRectF SpanOf(TPointF a, TPointF b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool InsideCacheRect(const TRectF& r, TPointF p) {
  return r.Left <= p.x && p.x < r.Right && r.Top <= p.y && p.y < r.Bottom;
}

// The nearest crossing found so far. Crossings compare by squared distance from S, then by their
// place in the scan (polygon, then edge), so that the first of equally near crossings wins
// whatever order they are met in.
struct TNearest {
  bool found = false;
  double q = 0;
  int32_t polygon = 0, edge = 0;
  double x = 0, y = 0;

  void Offer(double aq, int32_t aPolygon, int32_t aEdge, double ax, double ay) {
    if (found &&
        (aq > q || (aq == q && (aPolygon > polygon || (aPolygon == polygon && aEdge >= edge))))) {
      return;
    }
    found = true;
    q = aq;
    polygon = aPolygon;
    edge = aEdge;
    x = ax;
    y = ay;
  }
};

// The leg S -> E against the edge A -> B, both closed segments. Parallel and collinear pairs
// (den = 0) do not cross. On a crossing X = S + v (E - S).
[[gnu::always_inline]] inline void TestEdge(TPointF S, TPointF E, const TRectF& R, TPointF A,
                                            TPointF B, int32_t polygon, int32_t edge,
                                            TNearest& nearest) {
  if (!RectsOverlapStrict(SpanOf(A, B), R)) return;
  const double d1x = double(E.x) - S.x, d1y = double(E.y) - S.y;
  const double d2x = double(B.x) - A.x, d2y = double(B.y) - A.y;
  const double den = -d2x * d1y + d1x * d2y;
  if (den == 0) return;
  const double sax = double(S.x) - A.x, say = double(S.y) - A.y;
  const double u = (sax * -d1y + d1x * say) / den;
  if (u < 0 || u > 1) return;
  const double v = (d2x * say - d2y * sax) / den;
  if (v < 0 || v > 1) return;
  const double x = S.x + v * d1x, y = S.y + v * d1y;
  const double q = (x - S.x) * (x - S.x) + (y - S.y) * (y - S.y);
  nearest.Offer(q, polygon, edge, x, y);
}

void Answer(TPointF S, const TNearest& nearest, bool& Collided, float& LatLast, float& LonLast,
            float& Dist) {
  Collided = nearest.found;
  if (!nearest.found) return;
  Dist = static_cast<float>(std::sqrt(nearest.q));
  LonLast = static_cast<float>(S.x + 0.9 * (nearest.x - S.x));
  LatLast = static_cast<float>(S.y + 0.9 * (nearest.y - S.y));
}

// The cell holding v, clamped into 0 .. cells - 1; perSize is 1 / the cell size.
inline int CellOf(double v, double origin, double perSize, int cells) {
  const double c = std::floor((v - origin) * perSize);
  if (!(c >= 0)) return 0;  // also catches NaN
  if (c >= cells - 1) return cells - 1;
  return static_cast<int>(c);
}

// The frame both searches share: the cache answers only when S and E lie inside it; `find`
// offers the crossings of the leg to the nearest-crossing record.
template <class Find>
bool AnswerLeg(const TRectF& cacheRect, bool empty, float LatStart, float LonStart, float LatEnd,
               float LonEnd, bool& Collided, float& LatLast, float& LonLast, float& Dist,
               Find&& find) {
  const TPointF S{LonStart, LatStart}, E{LonEnd, LatEnd};
  if (!InsideCacheRect(cacheRect, S) || !InsideCacheRect(cacheRect, E)) return false;
  Collided = false;
  if (empty) return true;
  TNearest nearest;
  find(S, E, SpanOf(S, E), nearest);
  Answer(S, nearest, Collided, LatLast, LonLast, Dist);
  return true;
}

}  // namespace

void TChtPolygonCache::Add(TChtSlimPolygon&& aPolygon) {
  Polygons.push_back(std::move(aPolygon));
  fIndexed = false;
}

bool TChtPolygonCache::checkLandCollisionScan(float LatStart, float LonStart, float LatEnd,
                                              float LonEnd, bool& Collided, float& LatLast,
                                              float& LonLast, float& Dist) const {
  return AnswerLeg(PolyCacheRect, Polygons.empty(), LatStart, LonStart, LatEnd, LonEnd, Collided,
                   LatLast, LonLast, Dist,
                   [this](TPointF S, TPointF E, const TRectF& R, TNearest& nearest) {
                     for (int32_t p = 0; p < static_cast<int32_t>(Polygons.size()); ++p) {
                       const TChtSlimPolygon& poly = Polygons[p];
                       if (!RectsOverlapStrict(poly.BoundRect, R)) continue;
                       const std::vector<TPointF>& pts = poly.Points;
                       const int32_t n = static_cast<int32_t>(pts.size());
                       for (int32_t i = 0; i + 1 < n; ++i)
                         TestEdge(S, E, R, pts[i], pts[i + 1], p, i, nearest);
                       if (n > 2) TestEdge(S, E, R, pts[n - 1], pts[0], p, n - 1, nearest);
                     }
                   });
}

void TChtPolygonCache::BuildIndex() {
  fIndexed = false;
  fCellStart.clear();
  fCellEdges.clear();
  size_t edges = 0;
  for (const TChtSlimPolygon& poly : Polygons) {
    const size_t n = poly.Points.size();
    edges += n > 2 ? n : (n == 2 ? 1 : 0);
  }
  // About two edges per cell over the cache's area, square cells, at most 2048 a side.
  const double w = std::max(double(PolyCacheRect.Right) - PolyCacheRect.Left, 1e-9);
  const double h = std::max(double(PolyCacheRect.Bottom) - PolyCacheRect.Top, 1e-9);
  const double cells = std::max<double>(1, edges / 2.0);
  const double side = std::sqrt(w * h / cells);
  fCols = static_cast<int>(std::clamp(std::ceil(w / side), 1.0, 2048.0));
  fRows = static_cast<int>(std::clamp(std::ceil(h / side), 1.0, 2048.0));
  // Two passes: count the edges of every cell, then place them (one contiguous array).
  auto forEachEdge = [&](auto&& visit) {
    for (int32_t p = 0; p < static_cast<int32_t>(Polygons.size()); ++p) {
      const std::vector<TPointF>& pts = Polygons[p].Points;
      const int32_t n = static_cast<int32_t>(pts.size());
      for (int32_t i = 0; i + 1 < n; ++i) visit(TIndexedEdge{pts[i], pts[i + 1], p, i});
      if (n > 2) visit(TIndexedEdge{pts[n - 1], pts[0], p, n - 1});
    }
  };
  auto cellRange = [&](const TIndexedEdge& e, int& c0, int& c1, int& r0, int& r1) {
    const TRectF b = SpanOf(e.A, e.B);
    c0 = CellOf(b.Left - kCellMargin, PolyCacheRect.Left, 1 / fCellW, fCols);
    c1 = CellOf(b.Right + kCellMargin, PolyCacheRect.Left, 1 / fCellW, fCols);
    r0 = CellOf(b.Top - kCellMargin, PolyCacheRect.Top, 1 / fCellH, fRows);
    r1 = CellOf(b.Bottom + kCellMargin, PolyCacheRect.Top, 1 / fCellH, fRows);
  };
  // An edge goes into every cell its box meets. Long edges (the sides a clip leaves along the
  // cache's border, or a hostile file's) fill many cells: coarsen the grid until the entries stay
  // within a few per edge, so that memory never grows with the square of the edges.
  const double budget = 8.0 * double(edges) + 4096;
  if (budget > 2e9) return;  // beyond 32-bit offsets: the plain scan answers
  for (;;) {
    fCellW = w / fCols;
    fCellH = h / fRows;
    double entries = 0;
    forEachEdge([&](const TIndexedEdge& e) {
      int c0, c1, r0, r1;
      cellRange(e, c0, c1, r0, r1);
      entries += double(c1 - c0 + 1) * double(r1 - r0 + 1);
    });
    if (entries <= budget || (fCols == 1 && fRows == 1)) break;
    fCols = std::max(1, fCols / 2);
    fRows = std::max(1, fRows / 2);
  }
  std::vector<uint32_t> counts(size_t(fCols) * fRows + 1, 0);
  forEachEdge([&](const TIndexedEdge& e) {
    int c0, c1, r0, r1;
    cellRange(e, c0, c1, r0, r1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) ++counts[size_t(r) * fCols + c];
  });
  fCellStart.assign(counts.size(), 0);
  for (size_t k = 1; k < counts.size(); ++k) fCellStart[k] = fCellStart[k - 1] + counts[k - 1];
  fCellEdges.resize(fCellStart.back());
  std::vector<uint32_t> fill(fCellStart.begin(), fCellStart.end() - 1);
  forEachEdge([&](const TIndexedEdge& e) {
    int c0, c1, r0, r1;
    cellRange(e, c0, c1, r0, r1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) fCellEdges[fill[size_t(r) * fCols + c]++] = e;
  });
  fIndexed = true;
}

bool TChtPolygonCache::checkLandCollision(float LatStart, float LonStart, float LatEnd,
                                          float LonEnd, bool& Collided, float& LatLast,
                                          float& LonLast, float& Dist) const {
  if (!fIndexed) {
    return checkLandCollisionScan(LatStart, LonStart, LatEnd, LonEnd, Collided, LatLast, LonLast,
                                  Dist);
  }
  // An edge inside R is also inside its polygon's box, so the box test of the scan cannot
  // reject an edge this one lets through.
  return AnswerLeg(
      PolyCacheRect, Polygons.empty(), LatStart, LonStart, LatEnd, LonEnd, Collided, LatLast,
      LonLast, Dist, [this](TPointF S, TPointF E, const TRectF& R, TNearest& nearest) {
        const double dx = double(E.x) - S.x, dy = double(E.y) - S.y;
        const double perW = 1 / fCellW, perH = 1 / fCellH;
        const int c0 = CellOf(R.Left - kCellMargin, PolyCacheRect.Left, perW, fCols);
        const int c1 = CellOf(R.Right + kCellMargin, PolyCacheRect.Left, perW, fCols);
        const double slope = dx != 0 ? dy / dx : 0;
        // Columns in the leg's direction, so that the search can stop once a crossing is nearer
        // than any the columns still ahead can hold.
        const int step = dx < 0 ? -1 : 1;
        for (int c = step > 0 ? c0 : c1; c >= c0 && c <= c1; c += step) {
          // The leg's latitudes within this column (all of R's when the leg runs north-south).
          double ya = R.Top, yb = R.Bottom;
          if (dx != 0 && c0 != c1) {
            const double xa = std::max<double>(R.Left, PolyCacheRect.Left + c * fCellW);
            const double xb = std::min<double>(R.Right, PolyCacheRect.Left + (c + 1) * fCellW);
            const double y1 = S.y + (xa - S.x) * slope, y2 = S.y + (xb - S.x) * slope;
            ya = std::max<double>(std::min(y1, y2), R.Top);
            yb = std::min<double>(std::max(y1, y2), R.Bottom);
            // A leg so steep that the slope overflows, or a column the leg only grazes: take all of
            // R.
            if (!(ya <= yb)) {
              ya = R.Top;
              yb = R.Bottom;
            }
          }
          const int r0 = CellOf(ya - kCellMargin, PolyCacheRect.Top, perH, fRows);
          const int r1 = CellOf(yb + kCellMargin, PolyCacheRect.Top, perH, fRows);
          for (int r = r0; r <= r1; ++r) {
            const size_t cell = size_t(r) * fCols + c;
            const TIndexedEdge* e = fCellEdges.data() + fCellStart[cell];
            const TIndexedEdge* end = fCellEdges.data() + fCellStart[cell + 1];
            for (; e != end; ++e) TestEdge(S, E, R, e->A, e->B, e->Polygon, e->Edge, nearest);
          }
          if (nearest.found && c0 != c1) {
            // Every crossing not met yet lies beyond this column's far side (every edge reaching
            // into this column, widened by the margin, was in its cells), so at least that far in
            // x.
            const double side = PolyCacheRect.Left + (step > 0 ? c + 1 : c) * fCellW;
            const double ahead = std::fabs(side - S.x) - kCellMargin;
            if (ahead > 0 && nearest.q < ahead * ahead) break;
          }
        }
      });
}
