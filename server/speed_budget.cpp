/*
 * Decides how far a boat may have moved since its last accepted position: AllowedNm reads the
 * carried slack, Accepted records what the move left over.
 */
#include "server/speed_budget.h"

#include <algorithm>

namespace {
// Far more boats than one server sails at once; past it the oldest slack is simply forgotten.
constexpr size_t kMaxBoats = 200000;
}  // namespace

double TSpeedBudgets::AllowedNm(const TBoatRecord& boat, TDateTime now) {
  // TDateTime counts days: 0.25 is 6 hours, or 240 nm at 40 kn. A negative gap earns nothing.
  const double hours = std::max(0.0, (now - boat.fPosTime) * 24.0);
  double slack = 0;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fBudgets.find(boat.fId);
    if (it != fBudgets.end() && it->second.fTime == boat.fPosTime &&
        it->second.fLat == boat.fLat && it->second.fLon == boat.fLon) {
      slack = it->second.fSlackNm;
    }
  }
  return slack + fTopSpeedKn * hours;
}

void TSpeedBudgets::Accepted(const TBoatRecord& boat, double allowedNm, double jumpNm, double lat,
                             double lon, TDateTime now) {
  std::lock_guard<std::mutex> lock(fMutex);
  if (fBudgets.size() >= kMaxBoats) fBudgets.clear();
  // Allowed 5, moved 2, slack limit 1: 1 is stored, not 3.
  fBudgets[boat.fId] = TBudget{lat, lon, now, std::clamp(allowedNm - jumpNm, 0.0, fSlackNm)};
}
