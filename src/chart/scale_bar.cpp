#include "chart/scale_bar.h"

#include <cmath>
#include <cstdio>

namespace chart {

TScaleBar ScaleBarFor(double aPxPerNM, double aMaxPx) {
  if (!(aPxPerNM > 0) || !(aMaxPx > 0) || !std::isfinite(aPxPerNM)) return {};
  const double maxNM = aMaxPx / aPxPerNM;
  const double decade = std::pow(10.0, std::floor(std::log10(maxNM)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * decade <= maxNM * (1 + 1e-12)) return {step * decade, step * decade * aPxPerNM};
  return {decade, decade * aPxPerNM};  // not reached: 1 x decade always fits
}

std::string ScaleBarText(const TScaleBar& aBar) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g NM", aBar.nm);
  return buf;
}

}  // namespace chart
