#include "chart/chart_tools_wind.h"

namespace chart {

double TChartRouteWind::ForecastIntervalHours() const {
  if (const TWindCube* c = fWinds.WindCube()) return TWindCubeRouteWind(*c).ForecastIntervalHours();
  return fWinds.GetForecastInterval();
}

int32_t TChartRouteWind::ForecastCount() const {
  if (const TWindCube* c = fWinds.WindCube()) return c->NumForecasts();
  return fWinds.GetForecastCount();
}

bool TChartRouteWind::WindAt(double aLat, double aLon, double aForecastHour, double& aDir,
                             double& aSpeed, const void*& aGridPoint) const {
  if (const TWindCube* c = fWinds.WindCube())
    return TWindCubeRouteWind(*c).WindAt(aLat, aLon, aForecastHour, aDir, aSpeed, aGridPoint);
  aGridPoint = nullptr;
  const TWindForecastPt* p = fWinds.GetWindPt_LatLonForecastTime(aForecastHour, aLon, aLat);
  if (!p || !p->ForecastTimeToWindDirSpeed(aForecastHour, aDir, aSpeed)) return false;
  aGridPoint = p;
  return true;
}

}  // namespace chart
