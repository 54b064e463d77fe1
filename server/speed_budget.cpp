#include "server/speed_budget.h"

#include <algorithm>

#include "util/clock.h"

namespace {
// Far more boats than one server sails at once; past it the oldest slack is simply forgotten.
constexpr size_t kMaxBoats = 200000;
// The wall clock may run this far ahead of the monotonic one between two reports (NTP slewing).
constexpr double kWallAheadHours = 2.0 / 3600.0;
}  // namespace

bool TSpeedBudgets::Find(const TBoatRecord& boat, TBudget& out) {
  std::lock_guard<std::mutex> lock(fMutex);
  auto it = fBudgets.find(boat.fId);
  if (it == fBudgets.end() || it->second.fTime != boat.fPosTime || it->second.fLat != boat.fLat ||
      it->second.fLon != boat.fLon) {
    return false;
  }
  out = it->second;
  return true;
}

double TSpeedBudgets::ElapsedHours(const TBoatRecord& boat, TDateTime now) {
  const double wall = (now - boat.fPosTime) * 24.0;
  TBudget b;
  if (!Find(boat, b)) return std::max(0.0, wall);
  const double monotonic = std::max(0.0, (Clock().Milliseconds() - b.fMilliseconds) / 3.6e6);
  return wall < 0 ? monotonic : std::min(wall, monotonic + kWallAheadHours);
}

double TSpeedBudgets::AllowedNm(const TBoatRecord& boat, double hours, double topSpeedKn) {
  TBudget b;
  const double slack = Find(boat, b) ? b.fSlackNm : 0.0;
  return slack + topSpeedKn * hours;
}

void TSpeedBudgets::Accepted(const TBoatRecord& boat, double allowedNm, double jumpNm, double lat,
                             double lon, TDateTime now) {
  std::lock_guard<std::mutex> lock(fMutex);
  if (fBudgets.size() >= kMaxBoats) fBudgets.clear();
  fBudgets[boat.fId] = TBudget{lat, lon, now, std::clamp(allowedNm - jumpNm, 0.0, fSlackNm),
                               Clock().Milliseconds()};
}
