#include "server/reloadable_wind_source.h"

#include <atomic>

TReloadableWindSource::TReloadableWindSource(std::shared_ptr<const IWindSource> source)
    : fSource(std::move(source)) {}

void TReloadableWindSource::Replace(std::shared_ptr<const IWindSource> source) {
  std::atomic_store(&fSource, std::move(source));
}

std::shared_ptr<const IWindSource> TReloadableWindSource::Current() const {
  return std::atomic_load(&fSource);
}

bool TReloadableWindSource::WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const {
  return Current()->WindAt(lat, lon, utc, out);
}

TDateTime TReloadableWindSource::ForecastBase(TDateTime utc) const {
  return Current()->ForecastBase(utc);
}

std::string TReloadableWindSource::Describe() const { return Current()->Describe(); }
