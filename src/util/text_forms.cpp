#include "text_forms.h"

#include <cmath>
#include <cstdio>

std::string CompassPointName(int32_t deg) {
  static const char* const kNames[9] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW", "N"};
  // Round half to even, as the default floating-point rounding mode does.
  const double index = std::nearbyint(deg / 45.0);
  if (index < 0 || index > 8) return "";
  return kNames[static_cast<int>(index)];
}

std::string FormatLatLon(double value, const std::string& letters) {
  char letter = letters.size() > 0 ? letters[0] : ' ';
  if (value < 0) {
    letter = letters.size() > 1 ? letters[1] : ' ';
    value = -value;
  }
  int degrees = static_cast<int>(std::trunc(value));
  double minutes = (value - degrees) * 60.0;
  if (minutes >= 60.0) {
    minutes -= 60.0;
    degrees += 1;
  }
  char deg[32], min[32];
  std::snprintf(deg, sizeof deg, "%2d", degrees);
  std::snprintf(min, sizeof min, "%5.2f", minutes);
  std::string m = min;
  if (!m.empty() && m[0] == ' ') m[0] = '0';
  return std::string(deg) + "\xC2\xB0" + m + "'" + letter;
}

std::string FormatSpanOrDate(TDateTime t) {
  if (t <= 1000.0)
    return std::to_string(static_cast<long long>(std::trunc(t))) + "d " +
           FormatDateTime("hh:nn:ss", t);
  return FormatDateTime("dd-mmm-yy hh:nn", t);
}
