#pragma once
// Writes GSHHS release-2 files: per polygon 11 big-endian int32 header words (id, n, flag, west,
// east, south, north, area, area_full, container, ancestor) then n big-endian (x, y) records in
// micro-degrees, x = east longitude. Boxes, areas and the greenwich bits are computed from the
// points.

#include <string>
#include <vector>

#include "coast_joiner.h"

struct TGSHHSWriteStats {
  int64_t Polygons = 0;
  int64_t Points = 0;
  int64_t Bytes = 0;
};

// Writes aRings to aPath (through a temporary file renamed into place, so that a reader never
// sees half a file). Throws EInOutError when the file cannot be written.
TGSHHSWriteStats WriteGSHHSFile(const std::string& aPath, const std::vector<TShoreRing>& aRings);

// The greenwich bits of a ring: 1 when it crosses Greenwich (x = 0 strictly inside its x range),
// 2 when it crosses the date line (x = 180), 3 for both; circumpolar rings are 3.
int GreenwichBits(const TShoreRing& aRing);
