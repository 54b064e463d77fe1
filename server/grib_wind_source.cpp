#include "server/grib_wind_source.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "util/date_time.h"
#include "util/errors.h"

namespace {
// A forecast answers for this long before the first and after the last valid time.
constexpr double kEdgeDays = 3.0 / 24.0;

bool IsGribName(const std::string& name) {
  for (const char* ext : {".grib2", ".grb2", ".grib", ".grb"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}
}  // namespace

TGribWindSource::TGribWindSource(const std::string& folder, const IWindSource* fallback)
    : fFallback(fallback) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && IsGribName(entry.path().filename().string())) {
      files.push_back(entry.path().string());
    }
  }
  if (files.empty()) throw EFormatError("no GRIB2 files in " + folder);
  std::sort(files.begin(), files.end());
  TGribWindReader reader;
  for (const std::string& f : files) reader.AddFile(f);
  fFiles = static_cast<int>(files.size());
  for (int i = 0; i < reader.ForecastCount(); ++i) fForecasts.push_back(reader.Forecast(i));
  std::stable_sort(
      fForecasts.begin(), fForecasts.end(),
      [](const TGribForecast& a, const TGribForecast& b) { return a.validTime < b.validTime; });
}

bool TGribWindSource::GribWind(double lat, double lonEast, TDateTime utc, double& u,
                               double& v) const {
  if (fForecasts.empty() || utc < fForecasts.front().validTime - kEdgeDays ||
      utc > fForecasts.back().validTime + kEdgeDays) {
    return false;
  }
  // The forecasts on either side of utc (the same one at the ends).
  size_t hi = 0;
  while (hi < fForecasts.size() && fForecasts[hi].validTime < utc) ++hi;
  const size_t b = std::min(hi, fForecasts.size() - 1);
  const size_t a = hi == 0 ? 0 : std::min(hi - 1, fForecasts.size() - 1);
  double ua, va, ub, vb;
  if (!fForecasts[a].u.Sample(lat, lonEast, ua) || !fForecasts[a].v.Sample(lat, lonEast, va) ||
      !fForecasts[b].u.Sample(lat, lonEast, ub) || !fForecasts[b].v.Sample(lat, lonEast, vb)) {
    return false;
  }
  const double span = fForecasts[b].validTime - fForecasts[a].validTime;
  const double w = span > 0 ? std::clamp((utc - fForecasts[a].validTime) / span, 0.0, 1.0) : 0.0;
  u = ua + (ub - ua) * w;
  v = va + (vb - va) * w;
  return std::isfinite(u) && std::isfinite(v);
}

bool TGribWindSource::WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const {
  double u, v;
  if (GribWind(lat, -lon, utc, u, v)) {
    out = WindFromUV(u, v);
    return true;
  }
  return fFallback && fFallback->WindAt(lat, lon, utc, out);
}

TDateTime TGribWindSource::ForecastBase(TDateTime utc) const {
  if (fForecasts.empty()) return fFallback ? fFallback->ForecastBase(utc) : utc;
  TDateTime base = fForecasts.front().validTime;
  for (const TGribForecast& f : fForecasts) {
    if (f.validTime <= utc) base = f.validTime;
  }
  return base;
}

std::string TGribWindSource::Describe() const {
  // The span too: after a reload the log says which run the server now uses.
  const std::string span =
      fForecasts.empty()
          ? std::string()
          : " (" + FormatDateTime("yyyy-mm-dd hh:nn", fForecasts.front().validTime) + " to " +
                FormatDateTime("yyyy-mm-dd hh:nn", fForecasts.back().validTime) + " UTC)";
  return std::to_string(fForecasts.size()) + " GRIB2 forecasts from " + std::to_string(fFiles) +
         " files" + span + (fFallback ? ", " + fFallback->Describe() + " elsewhere" : std::string());
}
