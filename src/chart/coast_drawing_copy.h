#pragma once
// The drawing copy of the high-resolution coastline: the chart clips the whole high list once to
// about twice its view and draws that copy while the view stays inside it. Plain data; the chart
// control owns one and wraps its polygons in chart objects.

#include <cstdint>

#include "chart/gshhs_reader.h"
#include "chart/rect_f.h"

class TCoastDrawingCopy {
 public:
  TCoastline fCHTPolyCache;    // the clipped polygons, colours kept
  TRectF fCHTPolyCacheBounds;  // Left = min longitude, Top = min latitude, Right, Bottom = max
  int32_t fCacheVersion = 0;   // incremented at every rebuild
  bool fExists = false;        // built at least once since the last reset

  // Valid for the visible rectangle (degrees, longitude west-positive) when the copy exists, its
  // bounds strictly contain the rectangle, and not (the view spans more than 3 degrees of
  // latitude and the copy is more than 5 view widths wide and more than 5 view heights high).
  bool IsValidFor(double LonMn, double LatMn, double LonMx, double LatMx) const;
  // Clips every polygon of aHigh whose box overlaps the view widened by half its span (at least
  // 0.5 degree) on each side; keeps the clipped outlines of 2 points or more.
  void Rebuild(const TCoastline& aHigh, double LonMn, double LatMn, double LonMx, double LatMx);
  // Frees the polygons and zeroes the bounds (after the high list changes).
  void ResetPolyCache();
};
