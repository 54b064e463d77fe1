#pragma once
// The coastline of a race area for the browser: the polygons of one resolution clipped to the
// area and thinned to what a map at a given zoom can show, as GeoJSON (longitudes east-positive,
// as GeoJSON wants them).

#include <string>
#include <vector>

#include "chart/gshhs_reader.h"
#include "chart/rect_f.h"

class TCoastlineSet;

// A box of latitudes and west-positive longitudes, degrees.
struct TAreaBox {
  double fLatMin = 0, fLonMin = 0, fLatMax = 0, fLonMax = 0;
};

// The zooms the page asks for are held to this range (web map zoom levels: 2^z tiles of 256
// pixels around the globe).
inline constexpr int kCoastMinZoom = 4;
inline constexpr int kCoastMaxZoom = 14;

// Drops the points of the open polyline that lie within `tolerance` (degrees) of the line their
// neighbours kept (Douglas-Peucker); the first and last points always stay.
std::vector<TPointF> SimplifyOutline(const std::vector<TPointF>& points, double tolerance);

// The resolution whose detail a map at zoom z can show: high from zoom 9, intermediate from
// zoom 7, low below; the first loaded one from there towards coarser, then finer.
const TCoastline* CoastlineForZoom(const TCoastlineSet& set, int zoom);

// A GeoJSON FeatureCollection of the polygons of `coast` inside the box, clipped to it and
// thinned to half a pixel at zoom z. An empty collection when `coast` is null.
std::string CoastGeoJson(const TCoastline* coast, const TAreaBox& box, int zoom);
