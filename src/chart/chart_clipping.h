#pragma once
// Clipping coastline outlines to a rectangle of the chart plane (x = longitude west-positive,
// y = latitude, degrees), by four successive half-plane clips, and the clipped map built from
// a coastline list.

#include <vector>

#include "chart/cht_polygon_cache.h"
#include "chart/gshhs_reader.h"
#include "chart/rect_f.h"

// Angle of the vector from A to B, degrees counter-clockwise from +x, in [0, 360); 0 when A = B.
double ClipDirection(TPointF A, TPointF B);

// Clips the outline (taken in order, with no closing edge from the last point to the first) to
// the half-plane left of the line through P0 with direction t degrees. The result holds the
// emitted points at 1..k and a copy of the last one at 0 (closed); empty when nothing is emitted.
std::vector<TPointF> ClipHalfPlane(const std::vector<TPointF>& aOutline, TPointF P0, double t);

// Clips the outline to Left <= x <= Right, Top <= y <= Bottom (bottom, right, top, left sides in
// that order), then drops the first point when more than 2 remain and the first two lie within
// 0.01 degree of each other in x and y (the length stays: the last point then occurs twice).
std::vector<TPointF> ClipOutlineToRect(const std::vector<TPointF>& aOutline, float Left, float Top,
                                       float Right, float Bottom);

// The outline of a decoded polygon in the chart plane (x = Lon, y = Lat).
std::vector<TPointF> OutlineOf(const TGSHHSPolygon& aPolygon);

// Appends to aPolyCache one slim polygon per polygon of aPolyList whose box overlaps the
// rectangle and whose clipped outline keeps at least 2 points, and one more for a polygon that
// overlaps it once shifted a turn (360 degrees) east or west: the far side of a polygon that
// crosses the date line. Does not build the cache's index.
void MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                    const TCoastline& aPolyList, TChtPolygonCache& aPolyCache);
// The same for one outline whose box the caller has already found overlapping (the chart
// control's own point-list objects go through this one).
void AppendClippedOutline(double latMin, double lonMin, double latMax, double lonMax,
                          const std::vector<TPointF>& aOutline, TChtPolygonCache& aPolyCache);
