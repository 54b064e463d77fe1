#pragma once
// Land or water at a position, from one resolution of coastline: the deepest polygon holding the
// position decides (land 1, lake 2, island in a lake 3, pond 4, Antarctic ice 5 and 6).

#include <memory>
#include <vector>

#include "chart/cht_slim_polygon.h"
#include "chart/gshhs_reader.h"

class TCoastLandTest {
 public:
  explicit TCoastLandTest(std::shared_ptr<const TCoastline> aList);

  // The level of the deepest polygon holding (aLat, aLon west-positive), 0 at sea. Polygons whose
  // longitudes run past +-180 are tested a turn away too.
  int LevelAt(double aLat, double aLon) const;
  // Land, an island in a lake or Antarctic ice.
  bool IsLand(double aLat, double aLon) const;

 private:
  std::shared_ptr<const TCoastline> fList;
  std::vector<TChtSlimPolygon> fOutlines;  // one per polygon of fList, same order
};
