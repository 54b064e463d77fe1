#pragma once
// A wind source that can be replaced while the server runs: a fresh forecast run is read in full
// beside the old one and then swapped in, so a request sees either the old run or the new one,
// never half of each. Requests that started on the old source finish on it.

#include <memory>

#include "server/wind_source.h"

class TReloadableWindSource final : public IWindSource {
 public:
  explicit TReloadableWindSource(std::shared_ptr<const IWindSource> source);
  void Replace(std::shared_ptr<const IWindSource> source);
  std::shared_ptr<const IWindSource> Current() const;

  bool WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const override;
  TDateTime ForecastBase(TDateTime utc) const override;
  std::string Describe() const override;

 private:
  std::shared_ptr<const IWindSource> fSource;  // read and written with the atomic functions
};
