#pragma once
// Reading what the command-line router is given: positions, times, wind cube files, polars and
// coastlines, each failing with a message that names the input.

#include <memory>
#include <string>
#include <vector>

#include "chart/coastline_set.h"
#include "polars/boat_polars_database.h"
#include "util/date_time.h"
#include "util/errors.h"
#include "wind/wind_cube.h"

// A bad argument or input file: the message says which and why.
class ERouterInput : public Exception {
 public:
  using Exception::Exception;
};

// The wind files do not reach the route at all.
class ERouterNoWindCover : public ERouterInput {
 public:
  using ERouterInput::ERouterInput;
};

// "LAT,LON" in decimal degrees; either number may carry a hemisphere letter (N/S, E/W), which
// then decides its sign. Plain longitudes are west-positive, or east-positive with eastPositive.
// Returns latitude and west-positive longitude.
void ParsePosition(const std::string& aText, bool eastPositive, float& aLat, float& aLonWest);
// "yyyy-mm-dd hh:nn[:ss]", also with "T" and a trailing "Z"; UTC.
TDateTime ParseUtcTime(const std::string& aText);

// A wind cube from one file: FWF (binary), the wind server's text form, or GRIB2. Several GRIB2
// files (one per forecast time) make one cube. The GRIB area is the route's box widened by
// aMarginDeg, clipped to the files' grid.
std::unique_ptr<TWindCube> LoadWindCube(const std::vector<std::string>& aFiles, float aLat1,
                                        float aLon1, float aLat2, float aLon2,
                                        double aMarginDeg = 15.0);

std::shared_ptr<TBoatPolarsDatabase> LoadPolars(const std::string& aFile);

// The coastline for the route's routing cache, from aFolder. The cache takes the resolution the
// route's box calls for (aResolution, out); with aForced >= 0 that resolution's file is read
// instead and stands in for it (aFileResolution, out: the file read).
TCoastlineSet LoadCoastlineFor(const std::string& aFolder, float aLat1, float aLon1, float aLat2,
                               float aLon2, int aForced, TCoastResolution& aResolution,
                               TCoastResolution& aFileResolution, double& aMilliseconds);

// The high-resolution coastline of aFolder, or null when the file is missing or unreadable.
std::shared_ptr<const TCoastline> LoadHighCoastline(const std::string& aFolder);
