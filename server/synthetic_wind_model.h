#pragma once
// A deterministic global wind model, so that everything works offline: the zonal belts (trade
// winds blowing towards the equator, westerlies at mid latitudes, polar easterlies) plus a fixed
// family of lows that form, drift east along the storm tracks, deepen and fill over a few days.
// The wind is a pure function of position and time: every server run gives the same winds.

#include "server/wind_source.h"

class TSyntheticWindModel final : public IWindSource {
 public:
  bool WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const override;
  // The last 00Z / 06Z / 12Z / 18Z at or before utc.
  TDateTime ForecastBase(TDateTime utc) const override;
  std::string Describe() const override { return "synthetic global wind model"; }

  // The wind vector in m/s (u east, v north) where the air moves.
  static void WindUV(double lat, double lon, TDateTime utc, double& u, double& v);
};
