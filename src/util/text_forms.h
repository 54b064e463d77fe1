#pragma once
// Text forms of positions, directions and time spans.

#include <cstdint>
#include <string>

#include "date_time.h"

// Eight-point compass name of an integer direction: "N", "NE" ... "NW"; the empty string for a
// direction whose rounded eighth falls outside 0..8 (below -22 or above 382).
std::string CompassPointName(int32_t deg);

// Degrees and decimal minutes: 23.5 with "NS" gives "23°30.00'N"; -5.25 with "WE" gives
// " 5°15.00'E" (the leading blank of a one-digit degree stays). letters is "NS" or "WE":
// the first letter for values >= 0, the second for negative ones. "?" for a value that is not a
// number or lies beyond 360 degrees either way.
std::string FormatLatLon(double value, const std::string& letters);

// Up to 1000 a value is a span of days: "2d 03:15:00"; above 1000 it is a date: "dd-mmm-yy hh:nn".
std::string FormatSpanOrDate(TDateTime t);
