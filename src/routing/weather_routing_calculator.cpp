#include "routing/weather_routing_calculator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "util/angles.h"
#include "util/clock.h"
#include "util/great_circle.h"
#include "util/number_format.h"

namespace {

// Tolerance of the isochrone test, hours.
constexpr double kIsoTolerance = 0.000001;

// step x Trunc(x / step).
double FloorToMultiple(double step, double x) { return step * std::trunc(x / step); }

// The forecast interval (of F hours) a relative time in hours lies in. A point placed exactly on
// a boundary (cut there) comes back from the absolute-time round trip a hair early (for example
// 11.9999999999 h); read plainly, it would lie before the boundary, its next leg would be cut
// there again with length zero, and every walk would multiply such points. The tolerance keeps
// it on the boundary.
double ForecastSlot(double hours, double F) { return std::floor((hours + kIsoTolerance) / F); }

// Sine and cosine of a course: from a table for the whole degrees the candidates are, else
// computed. Every child of a point steps along one of a few dozen whole-degree courses.
void CourseSinCos(double c, double& sinC, double& cosC) {
  struct TTable {
    double sin[360], cos[360];
    TTable() {
      for (int i = 0; i < 360; ++i) {
        sin[i] = DegSin(static_cast<double>(i));
        cos[i] = DegCos(static_cast<double>(i));
      }
    }
  };
  static const TTable table;
  if (c >= 0.0 && c < 360.0 && c == std::trunc(c)) {
    const int i = static_cast<int>(c);
    sinC = table.sin[i];
    cosC = table.cos[i];
    return;
  }
  sinC = DegSin(c);
  cosC = DegCos(c);
}

int32_t AngleDiff180(int32_t a, int32_t b) {
  const int32_t d = std::abs(a - b);
  return d <= 180 ? d : 360 - d;
}

// Longitude wrapped once into [-180, 180].
double WrapLonOnce(double lon) {
  if (lon < -180.0) return lon + 360.0;
  if (lon > 180.0) return lon - 360.0;
  return lon;
}

void CourseDistance(double lat1, double lon1, double lat2, double lon2, double& course,
                    double& distance) {
  bool undefined;
  GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, distance, undefined);
}

// The fan's sectors are even in u = sign(q) ln(1 + |q| / kFanFocusDeg), q the bearing from the
// pivot relative to the best point's, in degrees: a few tenths of a degree wide beside the best
// point and wider towards the flanks. Even sectors in q sample the front every few miles once it
// is a few hundred miles from the pivot, coarser than a leg is long, and the lead of the front
// falls behind between the points kept; the flanks matter less to the ETA.
constexpr double kFanFocusDeg = 2.0;
double FanCoordinate(double q) { return (q < 0 ? -1.0 : 1.0) * std::log1p(std::fabs(q) / kFanFocusDeg); }
}  // namespace

TWRTimeScale& WRTimeScale() {
  static TWRTimeScale scale;
  return scale;
}

std::string IsochroneTimeText(double hours) {
  if (hours == std::trunc(hours)) return std::to_string(static_cast<long long>(hours)) + "h";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%5.1f", hours);
  return Trim(buf) + "h";
}

TWeatherRoutingCalculator::TWeatherRoutingCalculator() = default;

TWeatherRoutingCalculator::~TWeatherRoutingCalculator() { Reset(); }

void TWeatherRoutingCalculator::ClearTree() {
  fStartPoint = nullptr;
  fPoints.clear();
}

void TWeatherRoutingCalculator::Reset() {
  fSuccessfullEndPoints.clear();
  fBranchPoints.clear();
  ClearTree();
  fDirectRoute.clear();
  fIsochronesList.clear();
}

void TWeatherRoutingCalculator::Log(const std::string& s) const {
  if (OnLogMessage) OnLogMessage(s);
}

bool TWeatherRoutingCalculator::IsTerminal(const TwrPoint& p) const {
  if (p.gcDistanceToDestination < 1.0) return true;
  return fNextIsochrone > 0.0 && p.fIsochroneTime > 0.0 &&
         p.fIsochroneTime - fNextIsochrone > -kIsoTolerance;
}

std::unique_ptr<TwrPoint> TWeatherRoutingCalculator::StepAlongCourse(const TwrPoint& p, double c,
                                                                     double& g) const {
  g = fMaxIsoTravel / 60.0;
  auto q = std::make_unique<TwrPoint>();
  double sinC, cosC;
  CourseSinCos(c, sinC, cosC);
  q->Lat = p.Lat + g * cosC;
  q->Lon = p.Lon - g * sinC / fCosLat.Of(p.Lat);
  return q;
}

double TWeatherRoutingCalculator::ManoeuvreDays(const TwrPoint& parent, int aSide,
                                                int32_t aWindAngle) const {
  if (parent.fTackSide == 0 || aSide == 0 || parent.fTackSide == aSide) return 0.0;
  const bool tack = parent.fWindAngle + aWindAngle < 180;
  return (tack ? fTackPenaltySeconds : fGybePenaltySeconds) / 86400.0;
}

void TWeatherRoutingCalculator::AdvancePoint(TwrPoint& child, const TwrPoint& parent,
                                             double course, double& g) {
  if (!OnGetBoatspeed) throw EWeatherRoutingError("no boat speed callback");
  const TDateTime base = WRTimeScale().fForecastTime;
  const TDateTime t0 = parent.fTrackTime - base;  // relative days
  float b = 0.0f, twa = 0.0f, tws = 0.0f;
  OnGetBoatspeed(parent.Lat, WrapLonOnce(parent.Lon), course, t0, b, twa, tws);
  if (!(b > 0.0f)) {  // no speed (also NaN): the caller drops the leg
    child.Lat = parent.Lat;
    child.Lon = parent.Lon;
    g = 0.0;
    ++fNoWindLegs;
    return;
  }
  const int side = twa < 0.0f ? -1 : twa > 0.0f ? 1 : parent.fTackSide;
  const int32_t angle = static_cast<int32_t>(std::lround(std::fabs(twa)));
  // A tack or gybe (and what is left of one begun before) holds the boat at the parent first.
  const double owed = parent.fManoeuvreOwed + ManoeuvreDays(parent, side, angle);
  const double dt = g * 60.0 / b / 24.0;  // days
  const TDateTime end = t0 + owed + dt;

  bool cut = false;
  TDateTime cutTime = 0.0;
  // A leg that ends a hair before the isochrone (a rounding away from it) reaches it too: left
  // open there, it would be extended again by a leg of almost nothing on every walk.
  if (FloorToMultiple(fIsochroneInterval, end * 24.0 + kIsoTolerance) - fNextIsochrone >
      -kIsoTolerance) {
    cut = true;
    cutTime = fNextIsochrone / 24.0;
  } else {
    // Forecast boundaries at every multiple of F hours, whatever F is (a leg that starts on one
    // counts as after it).
    const double F = fForecastInterval;
    const double k0 = ForecastSlot(t0 * 24.0, F);
    const double k1 = ForecastSlot(end * 24.0, F);
    if (k0 != k1) {
      cut = true;
      cutTime = (k0 + 1.0) * F / 24.0;
    }
  }
  child.fManoeuvreOwed = 0.0;
  if (cut) {
    const double sailing = cutTime - t0 - owed;
    // Cut before the manoeuvre is over: the child waits where the parent was with the rest owed.
    if (sailing < 0.0) child.fManoeuvreOwed = -sailing;
    g = std::max(0.0, sailing) * 24.0 * b / 60.0;
    double sinC, cosC;
    CourseSinCos(course, sinC, cosC);
    child.Lat = parent.Lat + g * cosC;
    child.Lon = WrapLonOnce(parent.Lon - g * sinC / fCosLat.Of(parent.Lat));
    child.fTrackTime = cutTime + base;
    child.fIsochroneTime = cutTime * 24.0;
  } else {
    child.fTrackTime = end + base;
  }
  child.fBoatSpeed = b;
  child.fWindSpeed = tws;
  child.fWindAngle = angle;
  child.fTackSide = static_cast<int8_t>(side);

  if (OnCheckLandCollision) {
    bool hit = false;
    float lastLat = child.Lat, lastLon = child.Lon;
    OnCheckLandCollision(parent.Lat, parent.Lon, child.Lat, child.Lon, hit, lastLat, lastLon);
    if (hit) {
      child.Lat = lastLat;
      child.Lon = lastLon;
      child.fbHitLand = true;
      ++fLandLegs;
    }
  }
}

void TWeatherRoutingCalculator::SetGreatCircles(TwrPoint& p) const {
  // The three fixed ends follow the fields, which owners and tests may set at any time.
  auto follow = [](TGCFixedPoint& gc, double lat, double lon) {
    if (gc.Lat != lat || gc.Lon != lon) gc.Set(lat, lon);
  };
  follow(fGcDest, fDestLat, fDestLon);
  const double s = DegSin(p.Lat), c = DegCos(p.Lat);
  fGcDest.From(p.Lon, s, c, p.gcCourseToDestination, p.gcDistanceToDestination);
  // Only the pruning reads the bearing and distance from the pivot: a point carried on to the
  // next isochrone before it is pruned never needs them.
  if (!fPruningNext) return;
  follow(fGcPivot, fPivotLat, fPivotLon);
  fGcPivot.To(p.Lon, s, c, p.gcCourseFromPivot, p.gcDistanceFromPivot);
}

void TWeatherRoutingCalculator::SetFromStart(size_t aFirst) {
  if (fGcStart.Lat != fStartLat || fGcStart.Lon != fStartLon) fGcStart.Set(fStartLat, fStartLon);
  for (size_t i = aFirst; i < fPoints.size(); ++i) {
    TwrPoint& p = *fPoints[i];
    if (&p == fStartPoint) continue;
    fGcStart.To(p.Lon, DegSin(p.Lat), DegCos(p.Lat), p.gcCourseFromStart, p.gcDistanceFromStart);
    p.gcCloseRange = 0.01f * static_cast<float>(
                                 std::min(p.gcDistanceFromStart, p.gcDistanceToDestination));
  }
}

bool TWeatherRoutingCalculator::AddChild(TwrPoint* parent, std::unique_ptr<TwrPoint> child,
                                         double course, double g, bool& bOpen) {
  bOpen = false;
  if (parent->gcDistanceToDestination >= g * 60.0) {
    AdvancePoint(*child, *parent, course, g);
  } else {
    // The destination is closer than a leg: sail straight to it.
    child->Lat = fDestLat;
    child->Lon = fDestLon;
    g = parent->gcDistanceToDestination / 60.0;
    course = parent->gcCourseToDestination;
    AdvancePoint(*child, *parent, course, g);
  }
  if (child->fbHitLand || (g == 0.0 && !(child->fManoeuvreOwed > 0.0))) return false;

  SetGreatCircles(*child);
  child->fCourseTo = course;
  child->fLengthTo = g * 60.0;
  child->fParent = parent;
  child->fTreeLevel = parent->fTreeLevel + 1;
  TwrPoint* p = child.get();
  fPoints.push_back(std::move(child));
  if (fPoints.size() > kMaxPoints) throw EWeatherRoutingError("too many pts: > 2M");
  if (p->gcDistanceToDestination < 1.0) fFinished = true;
  if (!IsTerminal(*p)) {
    fBranchPoints.push_back(p);
    bOpen = true;
  }
  return true;
}

bool TWeatherRoutingCalculator::ExpandPoint(TwrPoint* p) {
  if (fBranchCount <= 0 || !OnGetOptimumCourses) return false;
  if (!fBranching && p->fParent != nullptr) {  // between turns: on along the same course
    bool open = false, openThere = false;
    double g;
    auto on = StepAlongCourse(*p, p->fCourseTo, g);
    AddChild(p, std::move(on), p->fCourseTo, g, open);
    // Within reach of the destination before the next turn, as an hourly leg would sail
    // straight to it from its start: also head for it from here.
    const double course = p->gcCourseToDestination;
    if (p->gcDistanceToDestination < fMaxIsoTravel * fIsochronesToTurn &&
        p->gcDistanceToDestination >= fMaxIsoTravel && course != p->fCourseTo) {
      auto there = StepAlongCourse(*p, course, g);
      AddChild(p, std::move(there), course, g, openThere);
    }
    return open || openThere;
  }
  const int32_t c0 = static_cast<int32_t>(std::trunc(p->gcCourseToDestination));
  double g;
  auto probe = StepAlongCourse(*p, p->gcCourseToDestination, g);
  const double midLat = (p->Lat + probe->Lat) / 2.0;
  const double midLon = (p->Lon + probe->Lon) / 2.0;
  probe.reset();

  int32_t numCourses = 0, ixClosest = 0;
  fCourses.assign(360, 0);
  OnGetOptimumCourses(midLat, midLon, static_cast<double>(c0),
                      p->fTrackTime - WRTimeScale().fForecastTime, numCourses, ixClosest, fCourses);
  const int32_t n = std::clamp<int32_t>(
      numCourses, 0, static_cast<int32_t>(std::min<size_t>(fCourses.size(), 360)));
  if (n == 0) {  // no wind here (or no polar for it): no course to try
    ++fNoWindLegs;
    return false;
  }
  if (ixClosest < 0 || ixClosest >= n) ixClosest = 0;

  bool producedOpen = false;
  int32_t added = 0, tried = 0;
  // Closest first, then alternately the next below and the next above, wrapping round the list.
  for (int32_t k = 0; added < fBranchCount && tried < fBranchCount + 20; ++k) {
    int32_t offset = (k + 1) / 2;
    if (k % 2 == 1) offset = -offset;
    const int32_t ix = ((ixClosest + offset) % n + n) % n;
    const int32_t candidate = fCourses[ix];
    ++tried;
    if (AngleDiff180(c0, candidate) > fTreeConeAngle) continue;
    auto child = StepAlongCourse(*p, static_cast<double>(candidate), g);
    bool open = false;
    if (AddChild(p, std::move(child), static_cast<double>(candidate), g, open)) ++added;
    producedOpen = producedOpen || open;
  }
  return producedOpen;
}

void TWeatherRoutingCalculator::RunExtensionRounds() {
  for (int walk = 0; walk < 11; ++walk) {
    bool work = false;
    for (int64_t i = static_cast<int64_t>(fBranchPoints.size()) - 1; i >= 0; --i) {
      if (i % 10000 == 0 && OnCheckCancel) {
        bool cancel = false;
        OnCheckCancel(cancel);
        if (cancel) {
          fFinished = true;
          throw EWeatherRoutingError("** WR calc cancelled **");
        }
      }
      TwrPoint* p = fBranchPoints[i];
      if (p->fbHitLand)
        work = true;
      else if (ExpandPoint(p))
        work = true;
    }
    if (!work) break;
  }
}

namespace {
// The order of an isochrone's points: the earliest first, then the nearest to the destination.
bool BetterEndPoint(const TwrPoint* a, const TwrPoint* b) {
  if (a->fTrackTime != b->fTrackTime) return a->fTrackTime < b->fTrackTime;
  return a->gcDistanceToDestination < b->gcDistanceToDestination;
}
}  // namespace

void TWeatherRoutingCalculator::CollectIsochrone(bool aFindBest) {
  fSuccessfullEndPoints.clear();
  // Every terminal point made for this isochrone, newest first. Open points (cut at a forecast
  // boundary between two isochrones) lie among them in creation order and are passed over.
  for (size_t i = fPoints.size(); i > fIsoFirstPoint; --i)
    if (IsTerminal(*fPoints[i - 1])) fSuccessfullEndPoints.push_back(fPoints[i - 1].get());
  if (fSuccessfullEndPoints.empty() && fNextIsochrone > 0.0) {
    // Nothing reached this isochrone: fall back to the previous one and stop there, saying why.
    fStopReason = fNoWindLegs > 0   ? "the wind cube ends"
                  : fLandLegs > 0 ? "no way round the land from here"
                                  : "no tracks left";
    Log("isochrone=" + IsochroneTimeText(fNextIsochrone) + "\r\n" + fStopReason);
    fNextIsochrone -= fIsochroneInterval;
    for (auto& p : fPoints)
      if (IsTerminal(*p)) fSuccessfullEndPoints.push_back(p.get());
    fFinished = true;
  }
  if (fFinished) {
    std::stable_sort(fSuccessfullEndPoints.begin(), fSuccessfullEndPoints.end(), BetterEndPoint);
  } else if (aFindBest && !fSuccessfullEndPoints.empty()) {
    // The pruning needs only the best point first; the few it keeps are put in order after it.
    const auto best = std::min_element(fSuccessfullEndPoints.begin(), fSuccessfullEndPoints.end(),
                                       BetterEndPoint);
    std::rotate(fSuccessfullEndPoints.begin(), best, best + 1);
  }
}

void TWeatherRoutingCalculator::RecordIsochrone(double aIsoTime,
                                                const std::vector<TwrPoint*>& aPoints) {
  auto iso = std::make_unique<TwrIsoPointList>();
  iso->fIsoTime = aIsoTime;
  iso->fPoints.reserve(aPoints.size());
  for (const TwrPoint* p : aPoints) iso->fPoints.push_back({p->Lat, p->Lon, -1});
  fIsochronesList.push_back(std::move(iso));
}

void TWeatherRoutingCalculator::RecordCarriedIsochrones() {
  for (auto& [time, points] : fCarriedIsochrones) {
    std::stable_sort(points.begin(), points.end(), BetterEndPoint);
    RecordIsochrone(time, points);
  }
  fCarriedIsochrones.clear();
}

int32_t TWeatherRoutingCalculator::IsochronesPerBranch() const {
  if (!(fBranchInterval > fIsochroneInterval)) return 1;
  return static_cast<int32_t>(std::ceil(fBranchInterval / fIsochroneInterval - 1e-6));
}

void TWeatherRoutingCalculator::BuildTree() {
  if (!(fIsochroneInterval > 0.0)) throw EWeatherRoutingError("isochrone interval invalid");
  Reset();
  fMaxRecursionDepthReached = 0;
  fLastCalculationPause = Now();
  const TWRTimeScale& scale = WRTimeScale();

  auto start = std::make_unique<TwrPoint>();
  start->Lat = fStartLat;
  start->Lon = fStartLon;
  start->fTrackTime = scale.fStartTime;
  fPivotLat = fStartLat;
  fPivotLon = fStartLon;
  CourseDistance(fStartLat, fStartLon, fDestLat, fDestLon, fInitialCourse, fTotalDistance);
  start->gcCourseToDestination = fInitialCourse;
  start->gcDistanceToDestination = fTotalDistance;
  start->gcCourseFromStart = start->gcCourseFromPivot = fInitialCourse;
  start->gcDistanceFromStart = start->gcDistanceFromPivot = 0.0f;
  start->fCourseTo = fInitialCourse;
  start->fLengthTo = 0.0f;

  // The straight route towards the destination, one leg length per step. The step count is
  // bounded so that a zero leg length cannot loop for ever.
  {
    const TwrPoint* from = start.get();
    TwrPoint here;
    here.Lat = fStartLat;
    here.Lon = fStartLon;
    double course = fInitialCourse, distance = fTotalDistance;
    const int kMaxSteps = 100000;
    while (distance >= 1.0 && fMaxIsoTravel > 0.0 &&
           static_cast<int>(fDirectRoute.size()) < kMaxSteps) {
      double g;
      std::unique_ptr<TwrPoint> step;
      if (distance < fMaxIsoTravel) {
        step = std::make_unique<TwrPoint>();
        step->Lat = fDestLat;
        step->Lon = fDestLon;
      } else {
        step = StepAlongCourse(*from, course, g);
      }
      CourseDistance(step->Lat, step->Lon, fDestLat, fDestLon, course, distance);
      fDirectRoute.push_back(std::move(step));
      from = fDirectRoute.back().get();
    }
    fMaxLevel = static_cast<int32_t>(fDirectRoute.size()) + 10;
  }

  const double startRelHours = (scale.fStartTime - scale.fForecastTime) * 24.0;
  // A start on an isochrone (a hair before it after the round trip through absolute time)
  // waits for the next one, not for a cut after no time at all.
  fNextIsochrone =
      FloorToMultiple(fIsochroneInterval, startRelHours + kIsoTolerance) + fIsochroneInterval;

  fStartPoint = start.get();
  fPoints.push_back(std::move(start));
  fIsoFirstPoint = 0;
  fStopReason.clear();
  fSuccessfullEndPoints.push_back(fStartPoint);
  fBranchPoints.push_back(fStartPoint);
  fCarriedIsochrones.clear();
  fFinished = false;
  // Legs turn from the start and after each pruning; the front is pruned on the isochrones at
  // whole multiples of the turning interval (whole hours), where progress is told.
  const double turnHours = IsochronesPerBranch() * fIsochroneInterval;
  fBranching = true;

  while (true) {
    const std::string label = "isochrone=" + IsochroneTimeText(fNextIsochrone);
    if (fBranchPoints.empty()) {
      fStopReason = "no tracks left";
      Log(label + "\r\n" + fStopReason);
      break;
    }
    const double turns = fNextIsochrone / turnHours;
    const bool pruneHere = std::fabs(turns - std::round(turns)) < 1e-6;
    fPruningNext = pruneHere;
    fIsochronesToTurn =
        1 + static_cast<int32_t>(std::lround((std::ceil(turns - 1e-6) - turns) * turnHours /
                                             fIsochroneInterval));
    fLandLegs = fNoWindLegs = 0;
    try {
      RunExtensionRounds();
    } catch (const std::exception& e) {
      fFinished = true;
      Log(e.what());
      RecordCarriedIsochrones();
      SetFromStart(fIsoFirstPoint);
      throw;
    }
    fPruningNext = true;
    const bool turnNext = pruneHere || !fAutoPrune;
    CollectIsochrone(turnNext);
    if (fAutoPrune && !fFinished && pruneHere) {
      try {
        PruneUsingFan();
        UpdatePivotAndPointCount();
      } catch (const std::exception& e) {
        Log(e.what());
      }
    }
    if (turnNext && !fFinished)
      std::stable_sort(fSuccessfullEndPoints.begin(), fSuccessfullEndPoints.end(), BetterEndPoint);
    fBranchPoints.clear();
    for (TwrPoint* p : fSuccessfullEndPoints)
      if (!(p->gcDistanceToDestination < 1.0)) fBranchPoints.push_back(p);

    fBranching = turnNext;
    if (fBranching || fFinished) {
      RecordCarriedIsochrones();
      RecordIsochrone(fNextIsochrone, fSuccessfullEndPoints);
      SetFromStart(fIsoFirstPoint);
      fIsoFirstPoint = fPoints.size();
    } else {
      fCarriedIsochrones.emplace_back(fNextIsochrone, fSuccessfullEndPoints);
    }

    if (fLastIsochrone > 0) {
      if (fNextIsochrone >= fLastIsochrone - kIsoTolerance) fFinished = true;
      if (OnProgress)
        OnProgress(this, fFinished ? 100.0f
                                   : static_cast<float>(fNextIsochrone / fLastIsochrone * 100.0));
    }
    fNextIsochrone += fIsochroneInterval;
    if (fFinished) break;
  }
}

namespace {
// The fan coordinate of every point: its bearing relative to the best point's.
template <class Bearing>
std::vector<double> FanOf(const std::vector<TwrPoint*>& points, const TwrPoint& best,
                          Bearing bearing) {
  std::vector<double> u;
  u.reserve(points.size());
  const double b0 = bearing(best);
  for (const TwrPoint* p : points) {
    double q = bearing(*p) - b0;
    NormalizeAngle180(q);
    u.push_back(FanCoordinate(q));
  }
  return u;
}

// Marks the winner of each of `sectors` even sectors of the fan u (the coordinates of the
// points, in the same order), the last point alone in a sector past them: the point for which
// better(p, winner) holds against every other point of its sector, the one lowest in the fan
// among equals, the earlier one in the list at the same place. Each point falls in its sector
// by its coordinate, without sorting the fan.
template <class Better>
void KeepSectorWinners(const std::vector<TwrPoint*>& points, const std::vector<double>& u,
                       int32_t sectors, Better better) {
  if (points.empty()) return;
  const auto [lo, hi] = std::minmax_element(u.begin(), u.end());
  const double u0 = *lo;
  const double w = (*hi - u0) / static_cast<double>(sectors);
  std::vector<int32_t> winner(static_cast<size_t>(sectors) + 1, -1);
  for (size_t i = 0; i < points.size(); ++i) {
    // A fan of zero width is one sector.
    const double k = w > 0.0 ? std::floor((u[i] - u0) / w) : 0.0;
    int32_t& j = winner[static_cast<size_t>(std::clamp(k, 0.0, static_cast<double>(sectors)))];
    if (j < 0 || better(points[i], points[j]) ||
        (!better(points[j], points[i]) && u[i] < u[j]))
      j = static_cast<int32_t>(i);
  }
  for (int32_t j : winner)
    if (j >= 0) points[j]->fKeepThis = true;
}
}  // namespace

void TWeatherRoutingCalculator::PruneUsingFan() {
  const size_t n = fSuccessfullEndPoints.size();
  if (n == 0 || static_cast<int64_t>(n) < fBaseIsoPointCount) return;
  TwrPoint* best = fSuccessfullEndPoints.front();
  const size_t first = std::min(fIsoFirstPoint, fPoints.size());
  for (size_t i = first; i < fPoints.size(); ++i) fPoints[i]->fKeepThis = false;
  for (TwrPoint* p : fSuccessfullEndPoints) p->fKeepThis = false;
  const std::vector<TwrPoint*>& ends = fSuccessfullEndPoints;
  const std::vector<double> fan =
      FanOf(ends, *best, [](const TwrPoint& p) { return p.gcCourseFromPivot; });
  // The fan's edges: the first point lowest in it, the last highest.
  size_t left = 0, right = 0;
  for (size_t i = 1; i < fan.size(); ++i) {
    if (fan[i] < fan[left]) left = i;
    if (fan[i] >= fan[right]) right = i;
  }
  fIsoPtLeft = {ends[left]->Lon, ends[left]->Lat};
  fIsoPtRight = {ends[right]->Lon, ends[right]->Lat};
  fIsoPtBest = {best->Lon, best->Lat};
  // In each sector of bearing from the pivot, the point that went farthest from it.
  KeepSectorWinners(ends, fan, fBaseIsoPointCount, [](const TwrPoint* p, const TwrPoint* q) {
    return p->gcDistanceFromPivot > q->gcDistanceFromPivot;
  });
  // And in each sector of bearing to the destination, the point nearest to it. Around the pivot
  // the sectors are finest beside the best point, and a board far out to one side, which can be
  // the quicker way on a beat (one long board each way instead of a zig-zag), is thinned away
  // with the flank; seen from the destination it leads its own sector. This second fan costs
  // about half as many points again and brings 1-hour runs from 1.1% to 0.5% of the converged
  // ETA on a 600 nm beat. Not where forecast times fall inside an isochrone: legs cut there are
  // extended anew along every course, and the tree of twice the points outgrows its limit.
  const double F = fForecastInterval, I = fIsochroneInterval;
  const bool cutsInside = I > F + kIsoTolerance || std::fabs(F / I - std::round(F / I)) > 1e-6;
  if (!cutsInside)
    KeepSectorWinners(ends,
                      FanOf(ends, *best, [](const TwrPoint& p) { return p.gcCourseToDestination; }),
                      fBaseIsoPointCount, [](const TwrPoint* p, const TwrPoint* q) {
                        return p->gcDistanceToDestination < q->gcDistanceToDestination;
                      });
  // The best point (the nearest to the destination at the isochrone's time) always survives: a
  // point farther from the pivot in its sector may have passed wide of the destination, and
  // without it the front can sweep past the destination and never reach it.
  best->fKeepThis = true;

  std::erase_if(fSuccessfullEndPoints, [](const TwrPoint* p) { return !p->fKeepThis; });
  // The points made since the last pruning that lead to a kept end point: legs carried on
  // between turns, and legs cut at a forecast time. Older points are all kept.
  for (TwrPoint* p : fSuccessfullEndPoints)
    for (TwrPoint* q = p->fParent; q != nullptr && !q->fKeepThis; q = q->fParent)
      q->fKeepThis = true;
  for (auto& carried : fCarriedIsochrones)
    std::erase_if(carried.second, [](const TwrPoint* p) { return !p->fKeepThis; });
  // Frees the rest; the others keep their order.
  auto tailBegin = fPoints.begin() + static_cast<std::ptrdiff_t>(first);
  auto newEnd = std::remove_if(tailBegin, fPoints.end(),
                               [](const std::unique_ptr<TwrPoint>& p) { return !p->fKeepThis; });
  fPoints.erase(newEnd, fPoints.end());
}

void TWeatherRoutingCalculator::UpdatePivotAndPointCount() {
  if (fSuccessfullEndPoints.empty()) return;
  // Does start-destination cross left-right edge (plane longitude/latitude)?
  const double rx = fDestLon - fStartLon, ry = fDestLat - fStartLat;
  const double sx = fIsoPtRight.x - fIsoPtLeft.x, sy = fIsoPtRight.y - fIsoPtLeft.y;
  const double denom = rx * sy - ry * sx;
  if (denom != 0.0) {
    const double qpx = fIsoPtLeft.x - fStartLon, qpy = fIsoPtLeft.y - fStartLat;
    const double t = (qpx * sy - qpy * sx) / denom;
    const double u = (qpx * ry - qpy * rx) / denom;
    if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) {
      const double midX = (fIsoPtLeft.x + fIsoPtRight.x) / 2.0;
      const double midY = (fIsoPtLeft.y + fIsoPtRight.y) / 2.0;
      fPivotLon = (fStartLon + midX) / 2.0;
      fPivotLat = (fStartLat + midY) / 2.0;
    }
  }

  double course, W;
  CourseDistance(fIsoPtLeft.y, fIsoPtLeft.x, fIsoPtRight.y, fIsoPtRight.x, course, W);
  struct Row {
    int32_t counts[5];
  };
  // Targets for widths above 1500, 1000, 750, 500 and 250 nm.
  static constexpr Row kTable[3] = {
      {{150, 140, 130, 120, 100}}, {{200, 180, 150, 120, 100}}, {{300, 250, 200, 175, 150}}};
  static constexpr double kWidths[5] = {1500.0, 1000.0, 750.0, 500.0, 250.0};
  const Row& row = kTable[fIsoPtDensity];
  for (int i = 0; i < 5; ++i) {
    if (W > kWidths[i]) {
      if (fBaseIsoPointCount < row.counts[i]) fBaseIsoPointCount = row.counts[i];
      break;
    }
  }
}

int32_t TWeatherRoutingCalculator::CountSuccessTracks(double& SmallesTrackLength,
                                                      double& LongestTrackLength) const {
  SmallesTrackLength = LongestTrackLength = std::numeric_limits<double>::quiet_NaN();
  // The end points' tracks share most of their legs: each leg is measured once.
  std::unordered_map<const TwrPoint*, double> lengthAt;
  std::vector<const TwrPoint*> path;
  for (const TwrPoint* p : fSuccessfullEndPoints) {
    path.clear();
    double len = 0.0;
    for (const TwrPoint* q = p; q != nullptr; q = q->fParent) {
      const auto known = lengthAt.find(q);
      if (known != lengthAt.end()) {
        len = known->second;
        break;
      }
      path.push_back(q);
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      const TwrPoint* q = *it;
      if (q->fParent != nullptr) {
        double course, distance;
        CourseDistance(q->fParent->Lat, q->fParent->Lon, q->Lat, q->Lon, course, distance);
        len += distance;
      }
      lengthAt.emplace(q, len);
    }
    if (std::isnan(SmallesTrackLength) || len < SmallesTrackLength) SmallesTrackLength = len;
    if (std::isnan(LongestTrackLength) || len > LongestTrackLength) LongestTrackLength = len;
  }
  return static_cast<int32_t>(fSuccessfullEndPoints.size());
}

double TWeatherRoutingCalculator::LGCDistance() const {
  double course, distance;
  CourseDistance(fStartLat, fStartLon, fDestLat, fDestLon, course, distance);
  return distance;
}

std::vector<TwrPoint*> TWeatherRoutingCalculator::GetBestTrack() const {
  if (fSuccessfullEndPoints.empty()) return {};
  return fSuccessfullEndPoints.front()->BuildTrack();
}

int32_t TWeatherRoutingCalculator::GetTrackList(
    std::vector<std::vector<TwrPoint*>>& aTrackList) const {
  for (TwrPoint* p : fSuccessfullEndPoints) aTrackList.push_back(p->BuildTrack());
  return static_cast<int32_t>(fSuccessfullEndPoints.size());
}
