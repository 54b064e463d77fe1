/*
 * Turns a button tag into an hours offset and prints such an offset as label text. The functions
 * keep no state, and the two label functions split the hours into whole days and a rest.
 */
#include "routing/forecast_time_rules.h"

#include <cmath>
#include <cstdio>

bool ForecastButtonHours(int aTag, double aSelected, int aF, double& aHours) {
  if (aF <= 0) return false;
  switch (aTag) {
    case fbZero: aHours = 0; return true;
    case fbOne: aHours = aF; return true;
    case fbTwo: aHours = 2.0 * aF; return true;
    case fbPlus: aHours = aSelected + aF; return true;
    case fbMinus:
      // Going back 6 h from 3 h is refused and leaves aHours unchanged.
      if (aSelected - aF < 0) return false;
      aHours = aSelected - aF;
      return true;
    default: return false;
  }
}

std::string WindTimeLabelText(double aHours) {
  const double a = aHours / 24.0;
  const double days = std::trunc(a);
  // A small bias keeps 30 h at "06h" where 0.25 x 24 lands a hair below 6.
  const int hours = static_cast<int>(std::trunc((a - days) * 24.0 + 1e-9));
  char buf[48];
  if (days > 0)
    std::snprintf(buf, sizeof buf, "%dd %02dh", static_cast<int>(days), hours);
  else
    std::snprintf(buf, sizeof buf, "%02dh", hours);
  return buf;
}

std::string TimeLabelText(TDateTime aForecastUTC, TDateTime aUTCOffset, double aHours) {
  // Date-times count in days, so 30 h becomes 1.25, and the last field shows only the .25 as
  // 06:00.
  const double a = aHours / 24.0;
  const TDateTime instantUTC = aForecastUTC + a;
  return FormatDateTime("dd/mmm hh:nn:ss", instantUTC + aUTCOffset) + " L  [" +
         FormatDateTime("hh:nn", instantUTC) + " Z] " +
         FormatDateTime("hh:nn", a - std::trunc(a));
}
