#pragma once
// Joins shoreline pieces into whole rings. GMT dumps its binned shorelines as pieces cut at the
// bin edges; two pieces that meet on a bin edge share the very same end point, so pieces are
// joined by exact end points (to the micro-degree), longitudes compared modulo 360 so that the
// pieces meeting on the date line join too. Each joined ring is shifted to the longitude range
// a release-2 GSHHS file uses.

#include <cstdint>
#include <string>
#include <vector>

// A point in micro-degrees: x = EAST longitude (continuous along the ring), y = latitude.
struct TMicroPoint {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const TMicroPoint&) const = default;
};

struct TShorePiece {
  int Level = 1;
  std::vector<TMicroPoint> Points;
};

struct TShoreRing {
  int Level = 1;
  // Closed (last point = first), except a circumpolar ring, which runs once round the pole
  // from x = +180 to x = -180 degrees and is closed through the pole points (see Circumpolar).
  std::vector<TMicroPoint> Points;
  bool Circumpolar = false;
};

struct TJoinStats {
  int64_t Pieces = 0;
  int64_t Rings = 0;
  int64_t UnmatchedEnds = 0;  // piece ends with no partner (rings closed by force)
  int64_t Circumpolar = 0;
};

// Joins the pieces of one level into rings. Pieces of different levels never join.
std::vector<TShoreRing> JoinShorePieces(std::vector<TShorePiece> aPieces, TJoinStats& aStats);

// Area of a ring on the sphere (km²); for a circumpolar ring the area between it and the south
// pole.
double RingAreaKm2(const std::vector<TMicroPoint>& aPoints);
