#pragma once
// The chart's wind as the route-to-track converter reads it when the tools time a drawn track:
// the chart's cube when it has one, else the wind grid point covering the position.

#include "chart/route2track_converter.h"
#include "chart/wind_forecast_grid.h"

namespace chart {

class TChartRouteWind : public IRouteWindSource {
 public:
  explicit TChartRouteWind(const TChartWinds& aWinds) : fWinds(aWinds) {}
  double ForecastIntervalHours() const override;
  int32_t ForecastCount() const override;
  bool WindAt(double aLat, double aLon, double aForecastHour, double& aDir, double& aSpeed,
              const void*& aGridPoint) const override;

 private:
  const TChartWinds& fWinds;
};

}  // namespace chart
