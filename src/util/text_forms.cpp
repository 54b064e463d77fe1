#include "text_forms.h"

#include <cmath>

#include "number_format.h"

namespace {
constexpr double kMaxLatLonShown = 360;
}  // namespace

std::string CompassPointName(int32_t deg) {
  static const char* const kNames[9] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW", "N"};
  // Round half to even, as the default floating-point rounding mode does.
  const double index = std::nearbyint(deg / 45.0);
  if (index < 0 || index > 8) return "";
  return kNames[static_cast<int>(index)];
}

std::string FormatLatLon(double value, const std::string& letters) {
  // Beyond a full turn a value is no coordinate; its degrees would not fit an int either.
  if (!(std::fabs(value) <= kMaxLatLonShown)) return "?";
  char letter = letters.size() > 0 ? letters[0] : ' ';
  if (value < 0) {
    letter = letters.size() > 1 ? letters[1] : ' ';
    value = -value;
  }
  int degrees = static_cast<int>(std::trunc(value));
  // Rounded to the hundredths shown before the carry: 10.999999 is 11°00.00', not 10°60.00'.
  double minutes = std::round((value - degrees) * 60.0 * 100) / 100;
  if (minutes >= 60.0) {
    minutes -= 60.0;
    degrees += 1;
  }
  // Degrees in a field of 2 (a single digit keeps its leading blank), minutes in a field of 5
  // with 2 decimals whose leading blank becomes "0".
  std::string deg = std::to_string(degrees);
  if (deg.size() < 2) deg.insert(0, 2 - deg.size(), ' ');
  std::string m = FormatFloat(minutes, 2);
  if (m.size() < 5) m.insert(0, 5 - m.size(), '0');
  return deg + "\xC2\xB0" + m + "'" + letter;
}

std::string FormatSpanOrDate(TDateTime t) {
  if (t <= 1000.0)
    return std::to_string(static_cast<long long>(std::trunc(t))) + "d " +
           FormatDateTime("hh:nn:ss", t);
  return FormatDateTime("dd-mmm-yy hh:nn", t);
}
