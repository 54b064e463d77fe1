/*
 * Samples a wind source onto a whole-degree grid, turns the resulting cube into text and packs or
 * unpacks bytes with zlib. The steps are separate calls: build the cube, take its text, then
 * compress that.
 */
#include "server/wind_grid.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/errors.h"
#include "wind/wind_cube.h"

std::unique_ptr<TWindCube> BuildWindGridCube(const IWindSource& source, double lat, double lon,
                                             TDateTime nowUTC, const TWindGridShape& shape) {
  // Truncation goes towards zero, so the row count varies: with a half span of 15, latitude 10
  // gives -5..25 (31 rows) and 10.5 gives -4..25 (30 rows). Longitudes are not wrapped: 175 asks
  // the source for columns 160..190.
  int lat1 = static_cast<int>(std::trunc(lat - shape.fHalfSpanDeg));
  int lat2 = static_cast<int>(std::trunc(lat + shape.fHalfSpanDeg));
  int lon1 = static_cast<int>(std::trunc(lon - shape.fHalfSpanDeg));
  int lon2 = static_cast<int>(std::trunc(lon + shape.fHalfSpanDeg));
  lat1 = std::max(lat1, -90);
  lat2 = std::min(lat2, 90);
  // Latitude and longitude 15 land here: both corners are 0, so the rows become -1..30.
  if (lat1 == 0 && lon1 == 0) lat1 = -1;
  const int rows = lat2 - lat1 + 1, cols = lon2 - lon1 + 1;
  auto cube = std::make_unique<TWindCube>(cols, rows, shape.fForecasts);
  cube->fLatMin = static_cast<float>(lat1);
  cube->fLonMin = static_cast<float>(lon1);
  cube->fGridRes = 1.0f;
  cube->fForecastInterval = shape.fIntervalDays;
  // Forecasts count from the source's base time, not from nowUTC, so the first one may lie in the
  // past.
  cube->fTimestamp = source.ForecastBase(nowUTC);
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      const double nodeLat = lat1 + r, nodeLon = lon1 + c;
      for (int k = 0; k < shape.fForecasts; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        TWindSample w;
        if (!source.WindAt(nodeLat, nodeLon, cube->fTimestamp + k * shape.fIntervalDays, w)) {
          continue;  // no wind there: the node stays calm
        }
        // The cube holds the direction the wind blows towards.
        int towards = static_cast<int>(std::lround(w.fFromDeg + 180.0)) % 360;
        // Rounding comes before the modulo, so 360 cannot appear: from 179.6 gives 359.6, rounded
        // to 360, stored as 0.
        n->TWD = towards;
        n->TWS = static_cast<float>(w.fSpeedKn);
        // A standard atmosphere: the model carries no pressure or temperature of its own.
        n->Pressure = 1013.0f;
        n->Temperature = static_cast<float>(28.0 - 0.45 * std::fabs(nodeLat));
        n->Rain = 0.0f;
      }
    }
  }
  return cube;
}

std::string WindCubeText(TWindCube& cube) {
  std::vector<std::string> lines;
  cube.SaveToStringList(lines);
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string ZlibCompress(const std::string& bytes) {
  // compressBound gives the worst-case size, so one call is enough; compress2 then sets size to
  // the bytes really written.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw Exception("zlib compression failed");
  }
  out.resize(size);
  return out;
}

std::string ZlibInflate(const std::string& bytes) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw Exception("zlib inflate failed");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buf[65536];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof(buf);
    rc = inflate(&zs, Z_NO_FLUSH);
    // Input that is empty or cut short ends here too: inflate reports Z_BUF_ERROR once it can make
    // no progress.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      // The stream's memory is not released by a destructor, so it must be freed before the throw.
      inflateEnd(&zs);
      throw Exception("zlib inflate failed");
    }
    out.append(buf, sizeof(buf) - zs.avail_out);
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  return out;
}
