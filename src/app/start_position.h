#pragma once
// Where a boat that has no stored position starts: at sea just off Santos, in the bay between
// the coast and the continental shelf. The physics library's own default reference lies inland
// near Sao Paulo, which shows a view of land only until the regatta window moves the boat.
// Latitude positive north, longitude positive west (degrees).

inline constexpr double kDefaultStartLat = -24.1;
inline constexpr double kDefaultStartLon = 46.3;
