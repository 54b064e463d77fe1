// Decodes arbitrary bytes as a GSHHS file with each view, then clips and asks collisions of what
// came out, so that hostile points reach the clipper and the cache too.
#include <cstddef>
#include <cstdint>

#include "chart/chart_clipping.h"
#include "chart/cht_polygon_cache.h"
#include "chart/gshhs_reader.h"
#include "util/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (TViewChoice view : {vwBoth, vwLand, vwLargeLakes}) {
    TCoastline list;
    TGSHHSReader reader;
    reader.view = view;
    TGSHHSReadStats stats;
    try {
      stats = reader.DecodeGSHHSbuffer(data, size, list);
    } catch (const EFormatError&) {
      return 0;  // a refused file; the decoding up to the fault ran under the sanitizers
    }
    if (stats.PointsKept > static_cast<int64_t>(size / 8 + 2 * list.size())) __builtin_trap();
    if (view != vwBoth) continue;
    TChtPolygonCache cache;
    cache.PolyCacheRect = {-180, -90, 180, 90};
    MakeClippedMap(-90, -180, 90, 180, list, cache);
    cache.BuildIndex();
    bool collided = false;
    float lat = 0, lon = 0, dist = 0;
    cache.checkLandCollision(-10, -10, 10, 10, collided, lat, lon, dist);
    cache.checkLandCollision(0, -179, 0, 179, collided, lat, lon, dist);
  }
  return 0;
}
