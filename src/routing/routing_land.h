#pragma once
// The coastline a routing run checks its legs against. It starts as the box around start and
// destination and grows whenever a leg leaves it, so that every leg gets an answer wherever it
// goes: a leg the cache cannot answer is never taken for open water.
//
// One run's worker owns it; the coastline list is shared read-only.

#include <memory>

#include "chart/cht_polygon_cache.h"
#include "chart/gshhs_reader.h"
#include "chart/rect_f.h"
#include "routing/coast_clearance.h"

class TRoutingLand {
 public:
  // aBox: Left/Right longitudes (west-positive), Top/Bottom latitudes, in any order.
  TRoutingLand(std::shared_ptr<const TCoastline> aList, TRectF aBox);

  // Does the leg from 1 to 2 cross the coastline? On land, (aLastLat, aLastLon) is the stop
  // point short of the first crossing.
  bool LegHitsLand(double aLat1, double aLon1, double aLat2, double aLon2, float& aLastLat,
                   float& aLastLon);

  // Legs keep at least aNm off the coast (0: they may pass along it); see LegTooNearCoast for the
  // start and the destination (aDestLat, aDestLon). A leg that comes nearer counts as on land,
  // stopped at its start.
  void SetSafetyDistance(double aNm, double aDestLat, double aDestLon);

  const TChtPolygonCache& Cache() const { return *fCache; }
  int Growths() const { return fGrowths; }
  const std::shared_ptr<const TCoastline>& List() const { return fList; }

 private:
  void Build(const TRectF& aBox);
  // Widens the box past the leg: each side the leg crosses moves a quarter of the box's size
  // (at least a degree) beyond it, so that a few growths cover any route.
  void GrowFor(double aLat1, double aLon1, double aLat2, double aLon2);

  std::shared_ptr<const TCoastline> fList;
  std::unique_ptr<TChtPolygonCache> fCache;
  int fGrowths = 0;
  double fSafetyNm = 0, fDestLat = 0, fDestLon = 0;
  std::unique_ptr<TCoastClearance> fClearance;  // over fCache, made when first asked
};
