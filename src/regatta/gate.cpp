#include "regatta/gate.h"
#include "util/units.h"

#include <charconv>
#include <cmath>

namespace {

// "%8.5f" without the C locale.
std::string Fixed8_5(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
  return s;
}

}  // namespace

int TGate::SeededOrientation(int32_t gateID) {
  // One step of a linear congruential generator seeded with the id, so that every client draws
  // the same direction for the same gate.
  uint32_t seed = static_cast<uint32_t>(gateID);
  seed = seed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(seed) * 360u) >> 32);
}

bool TGate::SetCenter(float aLat, float aLon) {
  if (!(std::fabs(aLat) < 90.0f)) return false;
  fLat = aLat;
  fLon = aLon;
  const float pi = static_cast<float>(M_PI);
  const float k = std::cos(aLat * pi / 180.0f);
  const int deg = fOrientation == -1 ? SeededOrientation(fGateID) : fOrientation;
  const float a = static_cast<float>(deg) * pi / 180.0f;
  // Half the line length in degrees of latitude: metres to nautical miles to degrees, halved.
  const float h =
      static_cast<float>(fLineLen) / static_cast<float>(kMetresPerNauticalMile) / 60.0f / 2.0f;
  const float dLon = h * std::sin(a) / k;
  const float dLat = h * std::cos(a);
  fBuoy1 = {static_cast<double>(aLon - dLon), static_cast<double>(aLat - dLat)};
  fBuoy2 = {static_cast<double>(aLon + dLon), static_cast<double>(aLat + dLat)};
  return true;
}

std::string TGate::getAsStr() const {
  return "gate " + fName + " id=" + std::to_string(fGateID) + " pos:" + Fixed8_5(fLon) + " " +
         Fixed8_5(fLat) + " ori:" + std::to_string(fOrientation) +
         " len:" + std::to_string(fLineLen) + "m";
}
