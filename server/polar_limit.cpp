#include "server/polar_limit.h"

#include <algorithm>
#include <cmath>

#include "polars/boat_polars_database.h"
#include "util/errors.h"

namespace {
// Winds above this are read as this (no sailing boat reports from a stronger one).
constexpr int kMaxWindKn = 100;
}  // namespace

TPolarLimit::TPolarLimit(const TBoatPolarsDatabase& polars, double margin) : fMargin(margin) {
  fTopByKnot.resize(kMaxWindKn + 1);
  for (int tws = 0; tws <= kMaxWindKn; ++tws) {
    double best = 0;
    for (int angle = 0; angle <= 180; ++angle) {
      bool zigzag = false;
      int32_t sail = 0;
      best = std::max(best, polars.CalcBoatSpeed(angle, tws, zigzag, sail));
    }
    // A stronger wind never makes the top speed smaller.
    fTopByKnot[tws] = std::max(best * (1.0 + margin), tws > 0 ? fTopByKnot[tws - 1] : 0.0);
  }
}

std::shared_ptr<const TPolarLimit> TPolarLimit::Load(const std::string& path, double margin) {
  TBoatPolarsDatabase polars;
  if (!polars.LoadFromXML(path)) {
    throw EInOutError("cannot read the polars " + path + ": " + polars.LastError());
  }
  return std::make_shared<const TPolarLimit>(polars, margin);
}

double TPolarLimit::TopSpeedKn(double twsKn) const {
  if (!std::isfinite(twsKn) || twsKn <= 0) return fTopByKnot[0];
  // The whole knot above: between two table winds the faster one holds.
  const int above = static_cast<int>(std::ceil(std::min<double>(twsKn, kMaxWindKn)));
  return fTopByKnot[above];
}
