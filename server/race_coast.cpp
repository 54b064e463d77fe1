#include "server/race_coast.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_clipping.h"
#include "chart/coastline_set.h"
#include "util/number_format.h"

namespace {
// Distance of P from the line through A and B (degrees, on the plane: the areas are small).
double LineDistance(const TPointF& p, const TPointF& a, const TPointF& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}
}  // namespace

std::vector<TPointF> SimplifyOutline(const std::vector<TPointF>& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<char> keep(points.size(), 0);
  keep.front() = keep.back() = 1;
  // An explicit stack: a coastline of a hundred thousand points would overflow a recursion.
  std::vector<std::pair<size_t, size_t>> spans = {{0, points.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    double worst = -1;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = LineDistance(points[i], points[first], points[last]);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (worst > tolerance) {
      keep[at] = 1;
      spans.push_back({first, at});
      spans.push_back({at, last});
    }
  }
  std::vector<TPointF> out;
  for (size_t i = 0; i < points.size(); ++i) {
    if (keep[i]) out.push_back(points[i]);
  }
  return out;
}

const TCoastline* CoastlineForZoom(const TCoastlineSet& set, int zoom) {
  const int wanted = zoom >= 9 ? crHigh : zoom >= 7 ? crIntermediate : crLow;
  for (int r = wanted; r <= crLow; ++r) {
    if (const auto& list = set.List(static_cast<TCoastResolution>(r))) return list.get();
  }
  for (int r = wanted - 1; r >= crHigh; --r) {
    if (const auto& list = set.List(static_cast<TCoastResolution>(r))) return list.get();
  }
  return nullptr;
}

std::string CoastGeoJson(const TCoastline* coast, const TAreaBox& box, int zoom) {
  zoom = std::clamp(zoom, kCoastMinZoom, kCoastMaxZoom);
  // Half a pixel of a 256-pixel tile at this zoom, in degrees of longitude.
  const double tolerance = 360.0 / (256.0 * std::pow(2.0, zoom)) / 2.0;
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  bool firstFeature = true;
  if (coast) {
    for (const TGSHHSPolygon& poly : *coast) {
      if (poly.Level != gshhsLand && poly.Level != gshhsIslandInLake) continue;
      if (!poly.IsInside(box.fLatMin, box.fLonMin, box.fLatMax, box.fLonMax)) continue;
      std::vector<TPointF> ring = ClipOutlineToRect(
          OutlineOf(poly), static_cast<float>(box.fLonMin), static_cast<float>(box.fLatMin),
          static_cast<float>(box.fLonMax), static_cast<float>(box.fLatMax));
      ring = SimplifyOutline(ring, tolerance);
      if (ring.size() < 3) continue;
      out += firstFeature ? "" : ",";
      firstFeature = false;
      out += "{\"type\":\"Feature\",\"properties\":{\"id\":" + std::to_string(poly.Id) +
             "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
      for (size_t i = 0; i <= ring.size(); ++i) {
        const TPointF& p = ring[i % ring.size()];  // GeoJSON rings end where they start
        out += (i ? ",[" : "[") + FormatFloat(-p.x, 5) + "," + FormatFloat(p.y, 5) + "]";
      }
      out += "]]}}";
    }
  }
  return out + "]}";
}
