#pragma once
// GPX 1.1, the file chart plotters exchange: routes (rte/rtept) become chart routes, tracks
// (trk/trkseg/trkpt with time) chart tracks, waypoints (wpt) marks. Names and times are kept;
// extensions and unknown elements are ignored. GPX longitudes are east-positive; the chart's are
// west-positive. Times are UTC.

#include <cstddef>
#include <ostream>
#include <string>

#include "chart/cht_document.h"

namespace chart {

// Files larger than this are refused before they are read.
inline constexpr size_t kMaxGpxBytes = 256u << 20;
// The icon marks read from waypoints carry.
inline constexpr const char* kGpxWaypointIcon = "MARK1";

// Reads a GPX text: the routes, tracks and marks it holds, or an EFormatError with a clear
// message and nothing loaded (not XML, not GPX, a point without lat/lon, a coordinate outside
// the globe).
TChtDocument ReadGpxText(const char* aData, size_t aSize, TChtChart* aChart);
// EInOutError when the file cannot be read or is too large.
TChtDocument ReadGpxFile(const std::string& aFileName, TChtChart* aChart);

// The document's routes (rte), tracks (trk, one segment, with times when the points have them)
// and marks (wpt). Point collections and isochrone sets are not GPX routes and are left out.
void WriteGpx(const TChtDocument& aDoc, std::ostream& f);
// Through the atomic helper, as the document itself; "Error creating file <name>: <why>".
void SaveGpxFile(const TChtDocument& aDoc, const std::string& aFileName);
// What GPX has no place for, counted ("2 circles, 1 point collection"); "" when nothing is lost.
std::string GpxLeavesOut(const TChtDocument& aDoc);

// "2026-12-19T03:04:05Z"; parsing also takes fractions of a second and "+hh:mm" offsets.
std::string GpxTimeText(TDateTime t);
bool ParseGpxTime(const std::string& s, TDateTime& t);

}  // namespace chart
