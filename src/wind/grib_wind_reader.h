#pragma once
// Reads GRIB2 forecasts (10 m U and V wind, with sea-level pressure, 2 m temperature and
// precipitation rate when present) through ecCodes and builds wind cubes from them.
//
// Each file added is one forecast time (a file holding several validity times gives one
// forecast per time, in file order); the times must be evenly spaced. Only regular
// latitude/longitude grids are read. Units in the cube: knots, millibars, degrees C, mm/h.

#include <memory>
#include <string>
#include <vector>

#include "util/date_time.h"
#include "wind/wind_cube.h"

// One variable of one forecast on the file's grid, as GRIB stores it (longitudes EAST).
struct TGribField {
  int Ni = 0, Nj = 0;          // columns (along longitude) and rows
  double lat0 = 0, lon0 = 0;   // first grid point, degrees north / east
  double dLat = 0, dLon = 0;   // signed steps from one row / column to the next, degrees
  bool global = false;         // the columns go round the whole earth
  std::vector<double> values;  // row by row, Ni per row; NaN where missing

  // Bilinear value at a position (longitude east); false outside the grid.
  bool Sample(double lat, double lonEast, double& value) const;
};

struct TGribForecast {
  TDateTime validTime = 0;                 // UTC
  TGribField u, v;                         // m/s, towards east / north
  TGribField pressure, temperature, rain;  // Pa, K, kg m-2 s-1 (empty grid when absent)
  bool havePrmsl = false;                  // pressure is prmsl, not another reduction
};

// The cube to build: latitudes latMin..latMax north, longitudes lonMin..lonMax in the system's
// convention (positive WEST), nodes gridRes degrees apart.
struct TGribArea {
  double latMin = 0, latMax = 0;
  double lonMin = 0, lonMax = 0;
  double gridRes = 1.0;
};

class TGribWindReader {
 public:
  // Throws EInOutError when the file cannot be read and EFormatError with a plain message when it
  // holds no readable GRIB message, no 10 m wind or an unsupported grid.
  void AddFile(const std::string& aFilename);
  int ForecastCount() const { return static_cast<int>(fForecasts.size()); }
  const TGribForecast& Forecast(int i) const { return fForecasts[i]; }
  // Days between forecasts: from the files' times, else the given default (one forecast).
  TDateTime ForecastInterval(TDateTime aDefault = 0.5) const;
  // The whole area the first forecast covers, at its own resolution.
  TGribArea FileArea() const;
  // Throws EFormatError when there is nothing to build, the area leaves the files' grid, the
  // forecast times are not evenly spaced or the cube would be too large.
  std::unique_ptr<TWindCube> BuildCube(const TGribArea& aArea,
                                       TDateTime aDefaultInterval = 0.5) const;

 private:
  std::vector<TGribForecast> fForecasts;
};

// U/V wind (m/s, towards east / north) as the cube stores it: the direction the wind blows
// towards in whole degrees [0, 360) and the speed in knots.
void UVToWind(double u, double v, int32_t& aTWD, float& aTWS);

// Writes the part of each regular lat/lon wind, pressure, temperature and rain message of a
// GRIB file inside an area (latitudes north,
// longitudes EAST as in the file) to another file: small test extracts of real forecasts.
// Returns the number of messages written; throws as AddFile.
int GribCutArea(const std::string& aIn, const std::string& aOut, double latMin, double latMax,
                double lonMinEast, double lonMaxEast);
