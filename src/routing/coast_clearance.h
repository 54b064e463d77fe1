#pragma once
// How far a position or a leg keeps off the coast, in nautical miles, for the routing's safety
// distance: a route that keeps at least that far off land does not put its turns on the
// shoreline. Built over a land cache's polygons (the edges a clip left along the cache's border
// are not coast and are left out), with a grid of its own so that a question only looks at the
// coast near the leg.
//
// Distances are measured in a plane about the leg's middle latitude (x scaled by its cosine):
// for legs and distances of a few miles the error is far below the distance itself.

#include <cstdint>
#include <vector>

#include "chart/cht_polygon_cache.h"

class TCoastClearance {
 public:
  // aReachNm: the largest distance a question needs (the safety distance); answers beyond it
  // are aReachNm or more.
  TCoastClearance(const TChtPolygonCache& aCache, double aReachNm);

  // The distance from the position (longitude west-positive) to the nearest coast edge,
  // aReachNm when none is nearer.
  double PointNm(double aLat, double aLon) const;
  // The least distance from the leg to the coast (0 when it crosses an edge), aReachNm when
  // none is nearer.
  double LegNm(double aLat1, double aLon1, double aLat2, double aLon2) const;

 private:
  struct TEdge {
    TPointF A, B;
  };
  double fReachNm;
  double fReachLat = 0;  // the reach in degrees of latitude
  TRectF fBox;
  int fCols = 0, fRows = 0;
  double fCellW = 0, fCellH = 0;
  std::vector<uint32_t> fCellStart;
  std::vector<TEdge> fCellEdges;
  template <class Visit>
  void ForEdgesNear(double aLatMin, double aLonMin, double aLatMax, double aLonMax,
                    Visit&& aVisit) const;
};

// Is the leg closer to the coast than the safety distance allows? The distance is aSafetyNm,
// lowered to the distance the leg's start already has (a boat leaving a berth or a narrow
// passage may sail out of it) and, for a leg that ends within aSafetyNm of the destination, to
// the destination's own distance (a destination in a harbour can be reached).
bool LegTooNearCoast(const TCoastClearance& aCoast, double aSafetyNm, double aLat1, double aLon1,
                     double aLat2, double aLon2, double aDestLat, double aDestLon);
