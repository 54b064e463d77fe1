#pragma once
// A realistic-looking North Atlantic forecast for routing benchmarks: north-east trade winds
// that vary in space and time, a band of light airs near the equator, westerlies in the north
// and a low that tracks east-north-east with a cyclonic wind round it. 1-degree grid from 0 to
// 60 N and 0 to 80 W, 6-hourly for fifteen days. And the polars of a 40-foot cruiser.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "util/angles.h"
#include "wind/wind_cube.h"

inline constexpr TDateTime kOceanForecastTime = 46010.0;  // forecast 0, UTC

// Wind (knots) towards east (ue) and north (vn) at a position (longitude WEST) and hour.
inline void OceanWind(double lat, double lonW, double hours, double& ue, double& vn) {
  // Trades blowing towards the west-south-west, 12 to 20 kn, light near the equator.
  const double trade =
      15.0 + 3.0 * std::sin(lonW / 7.0 + hours / 30.0) + 2.0 * std::cos(lat / 3.0 - hours / 20.0);
  const double towards = 245.0 + 12.0 * std::sin(lat / 5.0 + hours / 40.0);
  const double doldrums = std::clamp((lat - 4.0) / 6.0, 0.25, 1.0);
  double tradeU = trade * doldrums * DegSin(towards), tradeV = trade * doldrums * DegCos(towards);
  // Westerlies north of 35 N, blowing towards the east-north-east.
  const double w = std::clamp((lat - 30.0) / 10.0, 0.0, 1.0);
  const double west = 18.0 + 4.0 * std::sin(lonW / 9.0 - hours / 25.0);
  ue = (1 - w) * tradeU + w * west * DegSin(70.0);
  vn = (1 - w) * tradeV + w * west * DegCos(70.0);
  // A low moving from 42 N 60 W towards the east-north-east at about 20 kn.
  const double cLat = 42.0 + hours * 0.05, cLonW = 60.0 - hours * 0.4;
  const double dy = lat - cLat, dx = (cLonW - lonW) * DegCos(lat);  // dx east-positive
  const double r2 = (dx * dx + dy * dy) / 36.0;
  const double swirl = 25.0 * std::exp(-r2);
  const double r = std::sqrt(dx * dx + dy * dy) + 1e-9;
  ue += swirl * (-dy / r);  // anticlockwise round the centre
  vn += swirl * (dx / r);
}

inline std::unique_ptr<TWindCube> OceanCube() {
  const int cols = 81, rows = 61, nf = 61;
  auto cube = std::make_unique<TWindCube>(cols, rows, nf);
  cube->fLatMin = 0.0f;
  cube->fLonMin = 0.0f;
  cube->fGridRes = 1.0f;
  cube->fForecastInterval = 0.25;
  cube->fTimestamp = kOceanForecastTime;
  cube->fTimeInterpolationMethod = im1linear;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < nf; ++k) {
        double ue, vn;
        OceanWind(r, c, k * 6.0, ue, vn);
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = static_cast<float>(std::hypot(ue, vn));
        int32_t twd = static_cast<int32_t>(std::lround(DegArcTan2(ue, vn)));
        n->TWD = WrapAngle360Int(twd);
        n->Pressure = 1013.0f;
      }
  return cube;
}

// Speeds rising and flattening with the wind: a 45-foot cruiser that makes 8 kn on a beam reach
// in 12 kn of wind and about 10 kn in 25 kn, with its best VMG upwind near 40 degrees.
inline std::string CruiserPolarsXml() {
  const double ws[] = {4, 6, 8, 10, 12, 14, 16, 20, 25, 30};
  std::string xml =
      "<polars boatname=\"Cruiser 45\">\n<sails>\n<sail name=\"Main+Genoa\" id=\"8\">\n0;";
  char buf[32];
  for (double w : ws) {
    std::snprintf(buf, sizeof buf, "%g;", w);
    xml += buf;
  }
  xml += "\n";
  for (int a = 0; a <= 180; a += 5) {
    if (a > 0 && a < 30) continue;
    xml += std::to_string(a) + ";";
    for (double w : ws) {
      // Hull speed about 10.5 kn.
      const double top = 10.5 * (1.0 - std::exp(-w / 7.0));
      double shape = 0.0;  // rises to the reach, flat to 100 degrees, then eases off downwind
      if (a >= 30) shape = a < 56.25 ? std::sin(DegToRad(a * 1.6)) : 1.0;
      if (a > 100) shape = 1.0 - (a - 100) / 320.0;
      std::snprintf(buf, sizeof buf, "%.2f;", std::max(0.0, top * shape));
      xml += buf;
    }
    xml += "\n";
  }
  xml += "</sail>\n</sails>\n</polars>\n";
  return xml;
}
