#pragma once
// Winds from GRIB2 forecast files in a folder (read with the wind library's GRIB reader), in
// space bilinear on the files' grid and linear in time between forecasts. Where and when the
// files have no wind, the fallback source answers (the synthetic model), so every position of the
// globe has a wind.

#include <string>
#include <vector>

#include "server/wind_source.h"
#include "wind/grib_wind_reader.h"

class TGribWindSource final : public IWindSource {
 public:
  // Reads the files of the folder whose names end in ".grib2", ".grb2", ".grib" or ".grb", in
  // name order. Throws EInOutError / EFormatError as the reader does, and EFormatError when the
  // folder holds no such file.
  TGribWindSource(const std::string& folder, const IWindSource* fallback);

  bool WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const override;
  // The latest forecast time at or before utc (the first one when utc is earlier).
  TDateTime ForecastBase(TDateTime utc) const override;
  std::string Describe() const override;

  int ForecastCount() const { return static_cast<int>(fForecasts.size()); }

 private:
  bool GribWind(double lat, double lonEast, TDateTime utc, double& u, double& v) const;

  std::vector<TGribForecast> fForecasts;  // by valid time
  int fFiles = 0;
  const IWindSource* fFallback;
};
