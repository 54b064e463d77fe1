#include "chart/route2track_converter.h"

#include <cmath>

#include "polars/polar_database.h"
#include "util/angles.h"
#include "util/great_circle.h"

namespace chart {

namespace {

constexpr double kStepDays = 1.0 / 1440.0;  // one minute
constexpr double kMaxDaysAfterBase = 20.0;  // the forecast does not reach further
constexpr double kDegToRad = M_PI / 180.0;

// Restores the polars' automatic zig-zag on every way out.
struct TAutoZigZagOn {
  IPolarDatabase& fPolars;
  bool fWas;
  explicit TAutoZigZagOn(IPolarDatabase& p) : fPolars(p), fWas(p.GetAutoZigZag()) {
    fPolars.SetAutoZigZag(true);
  }
  ~TAutoZigZagOn() { fPolars.SetAutoZigZag(fWas); }
};

std::string IntText(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

}  // namespace

double TWindCubeRouteWind::ForecastIntervalHours() const { return fCube.fForecastInterval * 24; }
int32_t TWindCubeRouteWind::ForecastCount() const { return fCube.NumForecasts(); }
bool TWindCubeRouteWind::WindAt(double aLat, double aLon, double aForecastHour, double& aDir,
                                double& aSpeed, const void*& aGridPoint) const {
  int32_t twd = 0;
  float tws = 0;
  aGridPoint = nullptr;
  if (!fCube.getWindForecastSample(aLat, aLon, aForecastHour, twd, tws)) return false;
  aDir = twd;
  aSpeed = tws;
  return true;
}

std::unique_ptr<TChtTrack> TRoute2TrackConverter::calcDesignedTrack(
    const TChtRoute& aRoute, TChtChart* aChart, const IRouteWindSource& aWind,
    IPolarDatabase& aPolars, TDateTime aNow, double aDaysSinceForecastBase,
    TChtTrack* aFixedTWATrack, TChtTrackDesignMarks* aMarkList) {
  const double M = aWind.ForecastIntervalHours();
  if (M <= 0 || aWind.ForecastCount() == 0) throw std::runtime_error("no wind forecast");
  auto track = std::make_unique<TChtTrack>(aChart);
  const bool fixedTWA = fFixedTWALastSegment && aFixedTWATrack != nullptr;
  if (fixedTWA) aFixedTWATrack->Clear();
  TAutoZigZagOn zigzag(aPolars);

  TDateTime t = aNow;
  double e = aDaysSinceForecastBase;
  double fh = e * 24;
  int32_t lastSail = 0;
  int32_t lastCourse = -1;
  // Minutes summed in days fall a hair short of the interval: without the tolerance each mark
  // would land one step late.
  auto markIndexOf = [M](double hour) {
    return static_cast<long long>(std::trunc(hour / M + 1e-9));
  };
  long long markIndex = markIndexOf(fh);
  if (aMarkList) aMarkList->HideMarks();

  const int n = aRoute.Count();
  if (n == 0) return track;
  if (n == 1) {
    track->InsertPoint(aRoute.GetLatitude(0), aRoute.GetLongitude(0), t, "");
    return track;
  }
  for (int i = 0; i + 1 < n; ++i) {
    const double lat0 = aRoute.GetLatitude(i), lon0 = aRoute.GetLongitude(i);
    const double lat1 = aRoute.GetLatitude(i + 1), lon1 = aRoute.GetLongitude(i + 1);
    const bool lastLegFixed = fixedTWA && i + 2 == n;
    if (i == 0) track->InsertPoint(lat0, lon0, t, "");
    if (lastLegFixed) aFixedTWATrack->InsertPoint(lat0, lon0, t, "");

    double c = 0, d = 0;
    bool undefined = false;
    GreatCircleCourseDistance(lat0, lon0, lat1, lon1, c, d, undefined);
    if (undefined)
      throw std::runtime_error("error calculating distance/course between end points " +
                               std::to_string(i) + " and " + std::to_string(i + 1));
    if (lastCourse == -1) lastCourse = static_cast<int32_t>(std::lround(c));

    double xLat = lat0, xLon = lon0;
    double run = 0;
    int32_t twaOffset = 0;
    const void* lastWindPoint = nullptr;
    bool insertedLast = false;
    do {
      bool newPoint = false;
      bool zig = false;
      std::string text;
      double w = 0, v = -1;
      const void* windPoint = nullptr;
      if (!aWind.WindAt(xLat, xLon, fh, w, v, windPoint) || v < 0) return track;
      const int32_t wi = static_cast<int32_t>(std::lround(w));
      if (lastLegFixed) {
        if (twaOffset == 0) twaOffset = SignedAngleToReciprocal(static_cast<int32_t>(std::lround(c)), wi);
        c = DirectionFromReciprocal(twaOffset, wi);
      }
      const int32_t rc = static_cast<int32_t>(std::lround(c));
      const int32_t twa = AngleToReciprocal(static_cast<int32_t>(std::trunc(c)), wi);
      int32_t s = 0;
      const double bs = aPolars.CalcBoatSpeed(twa, v, zig, s);
      if (windPoint != nullptr && windPoint != lastWindPoint) {
        newPoint = true;
        lastWindPoint = windPoint;
      }
      const bool courseChanged = rc != lastCourse;
      const bool sailChanged = s != 0 && s != lastSail;
      if (lastLegFixed && courseChanged) newPoint = true;

      if (bs >= 0) {
        double dt = kStepDays;
        double r = bs * dt * 24;
        if (run + r <= d || lastLegFixed) {
          run += r;
          const double a = r / 60.0;
          xLon -= std::sin(c * kDegToRad) * a / std::cos(xLat * kDegToRad);
          NormalizeAngle180(xLon);
          xLat += std::cos(c * kDegToRad) * a;
        } else {
          r = PlaneDistance(xLat, xLon, lat1, lon1);
          if (bs > 0) dt = r / (bs * 24);
          run = d;
          xLat = lat1;
          xLon = lon1;
        }
        t += dt;
        e += dt;
        fh = e * 24;
        const long long idx = markIndexOf(fh);
        if (idx != markIndex) {
          newPoint = true;
          if (aMarkList && markIndex >= 0 && markIndex < TChtTrackDesignMarks::kCount) {
            TChtBolinhaXOR* mk = aMarkList->GetMark(static_cast<int>(markIndex));
            mk->SetPosition(xLat, xLon);
            mk->SetVisible(true);
          }
          text += IntText(static_cast<double>(idx) * M) + "h ";
          markIndex = idx;
        }
      } else {
        t += kStepDays;
        e += kStepDays;
        fh = e * 24;
      }
      if (sailChanged) {
        if (fAddSailChangesToTrackAsText) text += aPolars.SailNumber2SailName(s) + " ";
        if (lastSail != 0 && OnSailChange) OnSailChange(t, lastSail, s);
        lastSail = s;
      }
      if (courseChanged) {
        if (fAddCourseChangesToTrackAsText) text += std::to_string(rc) + "\xC2\xB0 ";
        if (OnCourseChange) OnCourseChange(t, lastCourse, rc);
        lastCourse = rc;
      }
      insertedLast = newPoint || !text.empty();
      if (insertedLast) {
        if (zig) text += " z";
        track->InsertPoint(xLat, xLon, t, text);
        if (lastLegFixed) aFixedTWATrack->InsertPoint(xLat, xLon, t, text);
      }
      double c2 = 0, d2 = 0;
      bool und2 = false;
      GreatCircleCourseDistance(xLat, xLon, lat1, lon1, c2, d2, und2);
      if (!und2 && !lastLegFixed && d2 > 0) c = c2;
    } while (d > run && e <= kMaxDaysAfterBase);
    if (!insertedLast) track->InsertPoint(xLat, xLon, t, "");
  }
  return track;
}

}  // namespace chart
