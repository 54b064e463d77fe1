#pragma once
// The program's units and their factors, one home for each. World distances are metres, speeds
// metres per second inside the physics and knots on every label, wire key and polar.

// One international nautical mile, m.
inline constexpr double kMetresPerNauticalMile = 1852.0;
// One knot, m/s (1852 m an hour).
inline constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
// Knots in one m/s (3600 / 1852), written out so that every product stays the figure the boat was
// tuned with.
inline constexpr double kKnotsPerMetrePerSecond = 1.9438444924406047517;
// One degree of latitude (a minute of arc is one nautical mile), m; a degree of longitude is this
// times cos(latitude).
inline constexpr double kMetresPerDegree = 111120.0;
// Seconds in one day.
inline constexpr double kSecondsPerDay = 86400.0;
// Milliseconds in one day.
inline constexpr double kMillisecondsPerDay = 86400000.0;
