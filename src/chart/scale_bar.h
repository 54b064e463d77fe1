#pragma once
// The chart's scale bar: a length in nautical miles that reads at a glance (1, 2 or 5 times a
// power of ten) and its length on screen.

#include <string>

namespace chart {

struct TScaleBar {
  double nm = 0;  // nautical miles the bar stands for (0: none fits)
  double px = 0;  // its length on screen, pixels
};

// The longest such length whose bar is at most aMaxPx long, at aPxPerNM pixels per mile.
TScaleBar ScaleBarFor(double aPxPerNM, double aMaxPx);
// "5 NM", "0.2 NM", "2000 NM".
std::string ScaleBarText(const TScaleBar& aBar);

}  // namespace chart
