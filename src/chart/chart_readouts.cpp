#include "chart/chart_readouts.h"

#include <cmath>
#include <cstdio>

#include "chart/wind_forecast_grid.h"
#include "polars/polar_database.h"
#include "util/angles.h"
#include "util/great_circle.h"
#include "util/text_forms.h"

namespace chart {

namespace {
constexpr const char* kEol = "\r\n";
constexpr float kBoxGap = 30, kBoxBelow = 5;
constexpr int kPressureVar = 0, kTemperatureVar = 1;

std::string Fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
std::string Trimmed(std::string s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Switches the polars' automatic zig-zag off for one speed and back on every way out.
struct TAutoZigZagOff {
  IPolarDatabase& p;
  bool was;
  explicit TAutoZigZagOff(IPolarDatabase& a) : p(a), was(a.GetAutoZigZag()) { p.SetAutoZigZag(false); }
  ~TAutoZigZagOff() { p.SetAutoZigZag(was); }
};
}  // namespace

TReadoutWind ReadoutWindAt(const TChartWinds& aWinds, double aLat, double aLon) {
  TReadoutWind w;
  w.found = aWinds.GetWindAtPosition(aLat, aLon, w.dir, w.speed);
  if (w.found) {
    if (!aWinds.GetAtmVarAtPosition(kPressureVar, w.pressure, aLat, aLon)) w.pressure = 0;
    if (!aWinds.GetAtmVarAtPosition(kTemperatureVar, w.temperature, aLat, aLon))
      w.temperature = 0;
  }
  return w;
}

int32_t ReciprocalWindDir(double aDir) {
  const int32_t d = int32_t(std::trunc(aDir)) + 180;
  return d > 360 ? d - 360 : d;
}

std::string PositionLine(double aLat, double aLon) {
  return FormatLatLon(aLat, "NS") + " " + FormatLatLon(aLon, "WE");
}

std::string PositionReadout(double aLat, double aLon, const TReadoutWind& aWind,
                            bool bPointLocation) {
  std::string s = PositionLine(aLat, aLon);
  if (bPointLocation) return s + kEol + "click location ";
  if (!aWind.found) return s;
  s += kEol + std::string("wind ") + Trimmed(Fmt("%4.1f", aWind.speed)) + " kn " +
       std::to_string(ReciprocalWindDir(aWind.dir)) + "°";
  if (aWind.pressure != 0 || aWind.temperature != 0) {
    s += kEol;
    if (aWind.pressure != 0) s += Trimmed(Fmt("%4.0f", aWind.pressure)) + "mb ";
    if (aWind.temperature != 0) s += Trimmed(Fmt("%4.1f", aWind.temperature)) + "°C";
  }
  return s;
}

TCourseReadout CourseReadout(double aLatIni, double aLonIni, double aLat, double aLon,
                             const TReadoutWind& aWind, IPolarDatabase* aPolars,
                             const std::function<bool(TDateTime&)>& aTrackArrival) {
  TCourseReadout r;
  bool undefined = false;
  GreatCircleCourseDistance(aLatIni, aLonIni, aLat, aLon, r.course, r.distance, undefined);
  if (undefined) return r;
  r.valid = true;
  r.text = "cap=" + Fmt("%3.0f", r.course) + "° Rng=" + Fmt("%6.2f", r.distance) + " NM" + kEol +
           PositionLine(aLat, aLon);
  if (aWind.found) {
    r.twa = AngleToReciprocal(int32_t(std::lround(r.course)), int32_t(std::trunc(aWind.dir)));
    // Without polars there is no boat speed to tell: the wind line stands alone.
    if (aPolars) {
      TAutoZigZagOff off(*aPolars);
      bool zig = false;
      r.boatSpeed = aPolars->CalcBoatSpeed(r.twa, aWind.speed, zig, r.sail);
      r.text += kEol + ("sog=" + Fmt("%4.1f", r.boatSpeed) + " kn ");
    }
    r.text += kEol + ("wind " + Fmt("%4.1f", aWind.speed) + " kn " +
                      std::to_string(ReciprocalWindDir(aWind.dir)) + "° twa=" +
                      std::to_string(r.twa) + "°");
    if (r.boatSpeed > 0) {
      r.text += kEol + ("tm=" + FormatSpanOrDate(r.distance / r.boatSpeed / 24));
      if (r.sail != 0) r.text += " " + aPolars->SailNumber2SailName(r.sail);
    }
  }
  TDateTime arrival = 0;
  if (aTrackArrival && aTrackArrival(arrival)) r.text += kEol + ("trk tm=" + FormatSpanOrDate(arrival));
  return r;
}

void PlaceRulerBox(float x, float y, float w, float h, float aWidth, float& ax, float& ay) {
  ax = x + kBoxGap;
  if (ax + w > aWidth) ax = x - kBoxGap - w;
  ay = y - kBoxGap - h;
  if (ay < 0) ay = y + kBoxBelow;
}

}  // namespace chart
