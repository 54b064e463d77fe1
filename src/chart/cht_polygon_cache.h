#pragma once
// The clipped coastline a land-collision question is asked of: slim polygons clipped to the area
// the cache covers. Built once (on one thread), then only read, from any number of threads.
//
// checkLandCollision answers with a uniform grid over the cache's edges once BuildIndex has run
// (CreatePolygonCache does it); every answer is the one the plain scan over all polygons and
// edges gives (checkLandCollisionScan), only faster.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/cht_slim_polygon.h"
#include "chart/rect_f.h"

class TChtPolygonCache {
 public:
  std::vector<TChtSlimPolygon> Polygons;  // owned
  TRectF PolyCacheRect;                   // area covered: Left <= Right, Top <= Bottom

  int Count() const { return static_cast<int>(Polygons.size()); }
  // Appends a polygon; the edge index is dropped until the next BuildIndex.
  void Add(TChtSlimPolygon&& aPolygon);
  // Builds the edge index over the current polygons (call after the last Add).
  void BuildIndex();
  bool HasIndex() const { return fIndexed; }
  // Edge entries held by the index over all its cells (at most 8 per edge plus 4096).
  size_t IndexEntries() const { return fCellEdges.size(); }

  // Does the leg S = (LonStart, LatStart) -> E = (LonEnd, LatEnd) cross a coastline edge?
  // Returns false when S or E lies outside PolyCacheRect (Left <= x < Right, Top <= y < Bottom):
  // the cache cannot answer and the outputs are untouched. Otherwise returns true with Collided;
  // on a collision Dist is the plane distance (degrees) from S to the nearest crossing X and
  // (LatLast, LonLast) = S + 0.9 (X - S), the stop point short of the shore.
  bool checkLandCollision(float LatStart, float LonStart, float LatEnd, float LonEnd,
                          bool& Collided, float& LatLast, float& LonLast, float& Dist) const;
  // The same answer by the plain scan over every polygon and edge (no index).
  bool checkLandCollisionScan(float LatStart, float LonStart, float LatEnd, float LonEnd,
                              bool& Collided, float& LatLast, float& LonLast, float& Dist) const;

 private:
  struct TIndexedEdge {
    TPointF A, B;
    int32_t Polygon;  // index in Polygons
    int32_t Edge;     // edge i runs from point i to point i+1 (the closing edge last)
  };
  bool fIndexed = false;
  int fCols = 0, fRows = 0;
  double fCellW = 0, fCellH = 0;
  std::vector<uint32_t> fCellStart;  // fCols * fRows + 1 offsets into fCellEdges
  std::vector<TIndexedEdge> fCellEdges;
};
