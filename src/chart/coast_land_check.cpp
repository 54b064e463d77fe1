#include "chart/coast_land_check.h"

#include <algorithm>

#include "chart/chart_clipping.h"

TCoastLandTest::TCoastLandTest(std::shared_ptr<const TCoastline> aList) : fList(std::move(aList)) {
  if (!fList) return;
  fOutlines.reserve(fList->size());
  for (const TGSHHSPolygon& poly : *fList) {
    TChtSlimPolygon slim;
    slim.SetPoints(OutlineOf(poly));
    fOutlines.push_back(std::move(slim));
  }
}

int TCoastLandTest::LevelAt(double aLat, double aLon) const {
  int level = 0;
  for (size_t i = 0; i < fOutlines.size(); ++i) {
    const int polyLevel = (*fList)[i].Level;
    if (polyLevel <= level) continue;
    // Antarctica is closed along 88 S for drawing (two corner points): what lies south of that
    // edge, the South Pole itself, is still inside the continent.
    if (polyLevel >= gshhsAntarcticIceFront && aLat <= kAntarcticClosingLat &&
        (*fList)[i].LatMin <= kAntarcticClosingLat) {
      level = polyLevel;
      continue;
    }
    const TRectF& b = fOutlines[i].BoundRect;
    for (double lon : {aLon, aLon - 360, aLon + 360}) {
      const TPointF p{static_cast<float>(lon), static_cast<float>(aLat)};
      if (p.x < b.Left || p.x > b.Right || p.y < b.Top || p.y > b.Bottom) continue;
      if (fOutlines[i].PointInside(p)) {
        level = polyLevel;
        break;
      }
    }
  }
  return level;
}

bool TCoastLandTest::IsLand(double aLat, double aLon) const {
  const int level = LevelAt(aLat, aLon);
  return level == gshhsLand || level == gshhsIslandInLake || level >= gshhsAntarcticIceFront;
}
