#pragma once
// The fastest a boat of our polars can sail: for each true wind speed, the best speed over every
// wind angle and sail, times (1 + margin). A position report is plausible when the boat, at that
// speed in the server's own wind at both ends of the leg, could have covered the leg in the time
// since its last accepted report.
//
// The margin covers what the polars do not: gusts between the wind samples, the wind field
// moving during the leg, a client's interpolation of the grid. A boat sailing its polars is never
// near the limit; one sailing at 1.25 x its polars for long is.

#include <memory>
#include <string>
#include <vector>

class TBoatPolarsDatabase;

class TPolarLimit {
 public:
  // The margin the server states: 25 % above the best polar speed.
  static constexpr double kDefaultMargin = 0.25;

  TPolarLimit(const TBoatPolarsDatabase& polars, double margin = kDefaultMargin);
  // Reads a polars.xml file; EInOutError when it cannot be read or holds no sail.
  static std::shared_ptr<const TPolarLimit> Load(const std::string& path,
                                                 double margin = kDefaultMargin);

  // The top speed (knots, margin included) in a true wind of twsKn knots.
  double TopSpeedKn(double twsKn) const;
  double Margin() const { return fMargin; }

 private:
  double fMargin;
  std::vector<double> fTopByKnot;  // index: true wind speed in whole knots
};
