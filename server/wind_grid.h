#pragma once
// The wind-grid download: a cube of about 30 x 30 degrees around the requested position, one
// degree apart, 15 forecasts 12 hours apart from the source's latest analysis, in the cube's text
// form, zlib-compressed ("application/zlib").

#include <memory>
#include <string>

#include "server/wind_source.h"

class TWindCube;

struct TWindGridShape {
  int fHalfSpanDeg = 15;       // rows and columns from trunc(lat - 15) to trunc(lat + 15)
  int fForecasts = 15;         // 0 .. 168 hours
  double fIntervalDays = 0.5;  // 12 hours
};

// Samples the source onto the grid around (lat, lon), latitude north, longitude WEST-positive.
// Rows are clamped to [-90, 90]. A corner at exactly latitude 0 and longitude 0 is moved one
// row south, since the cube text form reads that corner as "no position".
std::unique_ptr<TWindCube> BuildWindGridCube(const IWindSource& source, double lat, double lon,
                                             TDateTime nowUTC, const TWindGridShape& shape = {});

// The cube's text form, lines joined with CR LF.
std::string WindCubeText(TWindCube& cube);
// zlib stream (RFC 1950) of the bytes; the client inflates it. Throws Exception on failure.
std::string ZlibCompress(const std::string& bytes);
std::string ZlibInflate(const std::string& bytes);
