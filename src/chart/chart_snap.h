#pragma once
// Snapping the end of a rubber band drawn with Shift held: to the eight main directions on the
// screen, to a whole-degree course, or to a course the polars have a vertex for.

#include <cstdint>

class IPolarDatabase;

namespace chart {

// From the start (xmi, ymi): a shallow line becomes horizontal, a steep one vertical, the rest
// an exact diagonal. Nothing when the end is straight above or below the start.
void SnapMainDirections(float xmi, float ymi, float& x, float& y);

// The end (aLat, aLon) moves to the point at the same distance from the origin on the course
// rounded to a whole degree; with polars and a wind direction (towards, degrees) the course is
// first moved onto a polar vertex. False and nothing changed when the course is undefined.
bool SnapToCourse(double aLatIni, double aLonIni, double& aLat, double& aLon,
                  const IPolarDatabase* aPolars = nullptr, bool bHasWind = false,
                  double aWindDir = 0);

}  // namespace chart
