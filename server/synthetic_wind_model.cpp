#include "server/synthetic_wind_model.h"

#include <cmath>
#include "util/units.h"

namespace {

constexpr double kDegToRad = M_PI / 180.0;

// The belts: u (m/s, east-positive) and v (m/s, north-positive) by latitude.
void Belts(double lat, double& u, double& v) {
  double a = std::fabs(lat);
  double hemi = lat >= 0 ? 1.0 : -1.0;
  if (a <= 30.0) {  // trade winds: easterly, towards the equator; calm doldrums at 0
    double s = std::sin(M_PI * a / 30.0);
    u = -7.5 * s - 1.0;
    v = -hemi * 3.0 * s;
  } else if (a <= 60.0) {  // westerlies, a little poleward
    double s = std::sin(M_PI * (a - 30.0) / 30.0);
    u = 9.0 * s;
    v = hemi * 2.0 * s;
  } else {  // polar easterlies
    double s = std::sin(M_PI * (a - 60.0) / 30.0);
    u = -5.0 * s;
    v = -hemi * 1.5 * s;
  }
}

struct TLow {
  double fLat;         // storm-track latitude, degrees (sign = hemisphere)
  double fLon0;        // west-positive longitude at t = 0, degrees
  double fPhase;       // life-cycle phase, days
  double fPeriodDays;  // one life cycle
};

// A fixed family of lows on both storm tracks.
const TLow kLows[] = {
    {48, 30, 0.0, 6.0},    {52, 150, 1.5, 7.0},  {45, -60, 3.0, 5.5},  {55, -170, 4.2, 6.5},
    {42, 100, 2.2, 5.0},   {-48, 20, 0.7, 6.0},  {-52, 120, 2.9, 6.5}, {-45, -80, 4.1, 5.5},
    {-55, -150, 1.1, 7.0}, {-42, 170, 3.6, 5.0}, {60, 10, 5.0, 8.0},   {-60, 60, 2.5, 8.0},
};

}  // namespace

TWindSample WindFromUV(double uEast, double vNorth) {
  TWindSample s;
  s.fSpeedKn = std::hypot(uEast, vNorth) * kKnotsPerMetrePerSecond;
  // The air moves towards atan2(u, v) (compass); it comes from the opposite side.
  double towards = std::atan2(uEast, vNorth) / kDegToRad;
  double from = towards + 180.0;
  from = std::fmod(from, 360.0);
  if (from < 0) from += 360.0;
  s.fFromDeg = from;
  return s;
}

void TSyntheticWindModel::WindUV(double lat, double lon, TDateTime utc, double& u, double& v) {
  Belts(lat, u, v);
  const double days = utc;  // days since 1899-12-30; only differences matter
  for (const TLow& low : kLows) {
    // Each low lives for one period: it forms, deepens to full strength mid-life and fills,
    // drifting east at about 10 m/s (8 degrees of longitude a day at 50 degrees).
    double cycles = (days + low.fPhase) / low.fPeriodDays;
    double life = cycles - std::floor(cycles);  // 0..1
    double strength = std::sin(M_PI * life);
    int generation = static_cast<int>(std::floor(cycles));
    double drift = 8.0 * low.fPeriodDays * life;  // degrees east since it formed
    // Each generation forms a little further east than the last, so the lows do not repeat.
    double lonW = low.fLon0 - drift - 37.0 * (generation % 10);
    double clat = low.fLat + 3.0 * std::sin(generation * 1.7);
    // Local plane distance to the centre, km.
    double dLat = lat - clat;
    double dLon = -(lon - lonW);  // east-positive
    dLon = std::remainder(dLon, 360.0);
    double k = std::cos(clat * kDegToRad);
    double x = dLon * 111.12 * k, y = dLat * 111.12;
    double r = std::hypot(x, y);
    const double R = 700.0;  // radius of the strongest wind, km
    if (r > 6 * R || r < 1e-6) continue;
    double vt = 11.0 * strength * (r / R) * std::exp(1.0 - r / R);  // m/s
    // Cyclonic rotation: anticlockwise in the north, clockwise in the south, turned 20 degrees
    // in towards the centre by surface friction.
    double hemi = clat >= 0 ? 1.0 : -1.0;
    double tx = -y / r * hemi, ty = x / r * hemi;  // unit tangent
    double ix = -x / r, iy = -y / r;               // unit inflow
    double c = std::cos(20.0 * kDegToRad), s = std::sin(20.0 * kDegToRad);
    u += vt * (c * tx + s * ix);
    v += vt * (c * ty + s * iy);
  }
  // A gentle daily breeze cycle keeps the wind from being perfectly steady.
  double diurnal = 1.0 + 0.1 * std::sin(2 * M_PI * (days - lon / 360.0));
  u *= diurnal;
  v *= diurnal;
}

bool TSyntheticWindModel::WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const {
  if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(utc) || std::fabs(lat) > 90) {
    return false;
  }
  double u, v;
  WindUV(lat, lon, utc, u, v);
  out = WindFromUV(u, v);
  // Never a dead calm: 1 knot of air at least, from the direction computed.
  if (out.fSpeedKn < 1.0) out.fSpeedKn = 1.0;
  return true;
}

TDateTime TSyntheticWindModel::ForecastBase(TDateTime utc) const {
  return std::floor(utc * 4.0) / 4.0;
}
