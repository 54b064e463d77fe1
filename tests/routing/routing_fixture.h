#pragma once
// Synthetic winds, polars and coastlines for the routing tests.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/coastline_set.h"
#include "polars/boat_polars_database.h"
#include "routing/routing_job.h"
#include "wind/wind_cube.h"

inline constexpr TDateTime kCubeTime = 46000.5;  // forecast time of the test cubes

// A run from (lat1, lon1) to (lat2, lon2) with the chart tool window's settings: a 79 degree
// cone, 60 courses per point, 80 fan sectors, isochrones every aIsoInterval hours.
inline void SetChartWindowRun(TRoutingJob& job, double lat1, double lon1, double lat2, double lon2,
                              int32_t aLastHours, float aIsoInterval = 0.25f) {
  job.fLatIni = lat1;
  job.fLonIni = lon1;
  job.fLatDest = lat2;
  job.fLonDest = lon2;
  job.fTreeConeAngle = 79;
  job.fBranchCount = 60;
  job.fBaseIsoPointCount = 80;
  job.fIsoInterval = aIsoInterval;
  job.fLastIsochrone = aLastHours;
}

// A wind of tws knots blowing TOWARDS twd everywhere over the box, 12-hourly for nf forecasts.
inline std::unique_ptr<TWindCube> UniformCube(int twd, float tws, float latMin, float lonMin,
                                              int cols, int rows, int nf = 20,
                                              float gridRes = 1.0f) {
  auto cube = std::make_unique<TWindCube>(cols, rows, nf);
  cube->fLatMin = latMin;
  cube->fLonMin = lonMin;
  cube->fGridRes = gridRes;
  cube->fForecastInterval = 0.5;
  cube->fTimestamp = kCubeTime;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < nf; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWD = twd;
        n->TWS = tws;
      }
  return cube;
}

// Boat speed per knot of wind by true wind angle: best VMG upwind at 40 degrees (0.383 kn per kn
// of wind), 0.66 on a beam reach.
inline const std::vector<std::pair<int, double>>& PolarShape() {
  static const std::vector<std::pair<int, double>> shape = {
      {0, 0.0},   {30, 0.35},  {40, 0.50},  {50, 0.58},  {60, 0.62},  {75, 0.65},
      {90, 0.66}, {110, 0.65}, {135, 0.60}, {150, 0.55}, {165, 0.50}, {180, 0.45}};
  return shape;
}

// One sail with lines at 6, 10, 15 and 20 knots of wind.
inline std::string PolarsXml() {
  std::string xml =
      "<polars boatname=\"Tester\">\n<sails>\n<sail name=\"Jib\" id=\"1\">\n0;6;10;15;20;\n";
  for (auto [a, f] : PolarShape()) {
    xml += std::to_string(a);
    for (double ws : {6.0, 10.0, 15.0, 20.0}) {
      char buf[32];
      std::snprintf(buf, sizeof buf, ";%.3f", f * ws);
      xml += buf;
    }
    xml += ";\n";
  }
  xml += "</sail>\n</sails>\n</polars>\n";
  return xml;
}

inline std::shared_ptr<TBoatPolarsDatabase> TestPolars() {
  auto db = std::make_shared<TBoatPolarsDatabase>();
  db->SetXMLText(PolarsXml());
  return db;
}

// A coastline polygon from (lat, lon west-positive) corners, closed.
inline TGSHHSPolygon LandPolygon(std::vector<std::pair<double, double>> corners) {
  TGSHHSPolygon p;
  p.Level = 1;
  p.Name = "P1";
  corners.push_back(corners.front());
  for (auto [lat, lon] : corners) p.InsertPoint(lat, lon);
  return p;
}

// The same polygons in all three resolutions.
inline TCoastlineSet CoastlineOf(const std::vector<TGSHHSPolygon>& polys) {
  auto list = std::make_shared<TCoastline>(polys);
  TCoastlineSet set;
  set.fCHTVectorChart_Hi = list;
  set.fCHTVectorChart_Md = list;
  set.fCHTVectorChart_Lo = list;
  return set;
}

// Does the segment a-b (lat, lon) cross or touch the polygon's outline, or lie inside it?
// An independent plane test on the full polygon (x = lon, y = lat).
inline bool LegTouchesLand(double lat1, double lon1, double lat2, double lon2,
                           const TGSHHSPolygon& poly) {
  auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  };
  const auto& pts = poly.Points;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double cx = pts[i].Lon, cy = pts[i].Lat, dx = pts[i + 1].Lon, dy = pts[i + 1].Lat;
    const double d1 = cross(cx, cy, dx, dy, lon1, lat1), d2 = cross(cx, cy, dx, dy, lon2, lat2);
    const double d3 = cross(lon1, lat1, lon2, lat2, cx, cy),
                 d4 = cross(lon1, lat1, lon2, lat2, dx, dy);
    if (((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) &&
        ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)))
      return true;
  }
  // Wholly inside: the first end inside by crossing number.
  bool inside = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    if ((pts[i].Lat > lat1) != (pts[j].Lat > lat1) &&
        lon1 < (pts[j].Lon - pts[i].Lon) * (lat1 - pts[i].Lat) / (pts[j].Lat - pts[i].Lat) +
                   pts[i].Lon)
      inside = !inside;
  }
  return inside;
}
