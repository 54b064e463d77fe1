#pragma once
// A position on the globe in degrees: latitude positive north, longitude as the caller's frame
// has it (the chart's longitudes are positive WEST). One value with named parts, so that no call
// depends on the order of two doubles.

struct TLatLon {
  double lat = 0;
  double lon = 0;
  friend bool operator==(const TLatLon&, const TLatLon&) = default;
};
