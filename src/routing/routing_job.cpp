#include "routing/routing_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "chart/coastline_set.h"
#include "polars/boat_polars_database.h"
#include "polars/log_polar_calc.h"
#include "routing/track_repair.h"
#include "util/angles.h"
#include "util/clock.h"
#include "util/great_circle.h"
#include "util/number_format.h"

namespace {

std::string Printf(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

int32_t AngleDiff180(int32_t a, int32_t b) {
  const int32_t d = std::abs(a - b);
  return d <= 180 ? d : 360 - d;
}

}  // namespace

int32_t FanSectorsFor(int32_t aBaseCount, double aIsoInterval) {
  const double hours = std::max(aIsoInterval, kFanSectorHours);
  const double peak = kFanSectorPeakHours / kFanSectorHours;
  const double scale = hours <= kFanSectorPeakHours
                           ? hours / kFanSectorHours
                           : peak * std::pow(kFanSectorPeakHours / hours, 2.0);
  return static_cast<int32_t>(std::lround(aBaseCount * std::max(1.0, scale)));
}

float IsochroneLabelStep(int32_t aFrequency) {
  switch (aFrequency) {
    case 1:
      return 0.5f;
    case 2:
      return 1.0f;
    case 3:
      return 3.0f;
    case 4:
      return 6.0f;
    case 5:
      return 12.0f;
    case 6:
      return 24.0f;
    default:
      return 0.0f;
  }
}

bool IsOnLabelStep(double t, float aStep) {
  if (aStep == 0.0f) return true;
  const double x = t / aStep;
  const double frac = std::fabs(x - std::trunc(x));
  return frac < 0.0001 || frac > 0.9999;
}

int32_t IsochroneFrequencyForLength(int32_t aLastIsochrone) {
  if (aLastIsochrone <= 47) return 3;
  if (aLastIsochrone <= 71) return 4;
  return 5;
}

uint32_t RunColor(uint32_t aRandomValue) {
  static constexpr uint32_t kColors[6] = {0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF,
                                          0xFF98FB98, 0xFF9ACD32, 0xFFFF69B4};
  return kColors[aRandomValue % 6];
}

TRoutingJob::TRoutingJob() = default;
TRoutingJob::~TRoutingJob() = default;

void TRoutingJob::SetWindCube(const TWindCube& aCube) { SetOwnedWindCube(aCube.CloneCube()); }

void TRoutingJob::SetOwnedWindCube(std::unique_ptr<TWindCube> aCube) {
  fWindCube = std::move(aCube);
  fLastSample.valid = false;
  if (fWindCube) fWindsTimestamp = fWindCube->fTimestamp;
}

int32_t TRoutingJob::BuildPolygonCache(const TCoastlineSet& aCoastlines) {
  // The legs may swing wide of the direct line: a third of it beyond each end, each side at
  // least 2 degrees about its centre. The cache grows from there when a leg leaves it.
  const double dLat = (fLatDest - fLatIni) / 3.0, dLon = (fLonDest - fLonIni) / 3.0;
  double latMin = std::min(fLatIni - dLat, fLatDest + dLat);
  double latMax = std::max(fLatIni - dLat, fLatDest + dLat);
  double lonMin = std::min(fLonIni - dLon, fLonDest + dLon);
  double lonMax = std::max(fLonIni - dLon, fLonDest + dLon);
  for (double* side : {&latMin, &lonMin}) {
    double* other = side == &latMin ? &latMax : &lonMax;
    if (*other - *side < 2.0) {
      const double c = (*side + *other) / 2.0;
      *side = c - 1.0;
      *other = c + 1.0;
    }
  }
  fHighCoast = aCoastlines.fCHTVectorChart_Hi;
  const std::shared_ptr<const TCoastline>& list =
      aCoastlines.List(CacheResolutionFor(latMin, lonMin, latMax, lonMax));
  if (!list) {
    fCDPolyCache.reset();
    return -1;
  }
  fCDPolyCache = std::make_unique<TRoutingLand>(
      list, TRectF{static_cast<float>(lonMin), static_cast<float>(latMin),
                   static_cast<float>(lonMax), static_cast<float>(latMax)});
  return fCDPolyCache->Cache().Count();
}

void TRoutingJob::AddLog(const std::string& s) {
  fLog.push_back(s);
  if (OnLog) OnLog(s);
}

bool TRoutingJob::SampleWind(double aLat, double aLon, TDateTime aTrackTime, int32_t& aTWD,
                             float& aTWS) const {
  if (!fWindCube) return false;
  TWindSample& s = fLastSample;
  if (!s.valid || s.lat != aLat || s.lon != aLon || s.time != aTrackTime) {
    s.valid = true;
    s.lat = aLat;
    s.lon = aLon;
    s.time = aTrackTime;
    s.ok = fWindCube->getWindForecastSample(aLat, aLon, aTrackTime * 24.0, s.twd, s.tws);
  }
  if (s.ok) {
    aTWD = s.twd;
    aTWS = s.tws;
  }
  return s.ok;
}

void TRoutingJob::GetBoatspeed(double aLat, double aLon, double aCourse, TDateTime aTrackTime,
                               float& aBoatspeed, float& aWindAngle, float& aWindSpeed) {
  aBoatspeed = aWindAngle = aWindSpeed = -1.0f;
  int32_t twd;
  float tws;
  if (!fPolars || !SampleWind(aLat, aLon, aTrackTime, twd, tws)) return;
  int32_t course = static_cast<int32_t>(std::trunc(aCourse));
  WrapAngle360Int(course);
  const int32_t signedTwa = SignedAngleToReciprocal(course, twd);
  const int32_t twa = std::abs(signedTwa);
  bool zigzag;
  int32_t sail;
  aWindAngle = static_cast<float>(signedTwa);
  aWindSpeed = tws;
  const void* source = fRunPolars ? static_cast<const void*>(fRunPolars.get()) : fPolars.get();
  if (fSpeedRow.source != source) {
    fSpeedRow = {};
    fSpeedRow.source = source;
  }
  TSpeedRow::TEntry& entry = fSpeedRow.entries[static_cast<size_t>(std::clamp(twa, 0, 180))];
  if (!(entry.tws == tws)) {
    entry.tws = tws;
    zigzag = false;
    if (fRunPolars)
      entry.speed = fRunPolars->CalcBoatSpeed(twa, tws, zigzag, sail);
    else if (auto* log = dynamic_cast<const TLogPolarCalc*>(fPolars.get()))
      entry.speed = log->TableBoatSpeed(twa, tws);
    else
      entry.speed = fPolars->CalcBoatSpeed(twa, tws, zigzag, sail);
    // Table speeds hold the first angle's speed closer to the wind than it, which no boat
    // sails: there the leg has no speed, and a track gets upwind by tacking.
    if (!zigzag && twa < 90) {
      if (!(fSpeedRow.closestTws == tws)) {
        const TPolarLine* line = CandidateLine(tws);
        fSpeedRow.closestTws = tws;
        fSpeedRow.closest = line && line->Count() > 0 ? (*line)[0].WindAngle : 0;
      }
      if (twa < fSpeedRow.closest) entry.speed = 0.0;
    }
  }
  const double speed = entry.speed;
  aBoatspeed = static_cast<float>(speed * fBoatSpeedFactor);
}

TManoeuvrePenalty TRoutingJob::ManoeuvrePenalty() const {
  if (fManoeuvrePenalty) return *fManoeuvrePenalty;
  if (auto* db = dynamic_cast<const TBoatPolarsDatabase*>(fPolars.get()))
    return db->ManoeuvrePenalty();
  return {};
}

const TPolarLine* TRoutingJob::CandidateLine(double aWindSpeed) const {
  if (const TBoatPolarsDatabase* db = fRunPolars.get()) {
    // The merged sail builds an interpolated line from the line just above the wind speed, with
    // that line's angles: the same angles as the line itself.
    return db->MergedSail().FindLine(aWindSpeed, !db->MergedSail().fInterpolateBetweenLines);
  }
  if (dynamic_cast<const TLogPolarCalc*>(fPolars.get())) return fPolars->FindLine(aWindSpeed, true);
  return fPolars->FindAddLine(aWindSpeed);
}

void TRoutingJob::GetOptimumCourses(double aLat, double aLon, double aCourse,
                                    TDateTime aTrackTime,
                                    int32_t& NumCourses, int32_t& IxClosest,
                                    TWRCoursesArray& Courses) {
  NumCourses = 0;
  int32_t twd;
  float tws;
  if (!fPolars || !SampleWind(aLat, aLon, aTrackTime, twd, tws)) return;
  const TPolarLine* line = CandidateLine(tws);
  if (!line) return;

  auto [it, added] = fCourseArrayCache.try_emplace(TCourseArrayKey{line, twd});
  std::vector<int16_t>& list = it->second;
  if (added) {
    int32_t r = twd + 180;
    WrapAngle360Int(r);
    // Starboard courses in the line's order, then port courses in reverse order, skipping the
    // angles below 30 degrees (too close to the wind to sail).
    for (int i = 0; i < line->Count(); ++i) {
      const int32_t a = (*line)[i].WindAngle;
      if (a < 30) continue;
      float c = static_cast<float>(r + a);
      list.push_back(static_cast<int16_t>(std::lround(WrapAngle360(c))));
    }
    for (int i = line->Count() - 1; i >= 0; --i) {
      const int32_t a = (*line)[i].WindAngle;
      if (a < 30) continue;
      float c = static_cast<float>(r - a);
      list.push_back(static_cast<int16_t>(std::lround(WrapAngle360(c))));
    }
  }
  const size_t n = std::min({list.size(), Courses.size(), size_t{360}});
  const int32_t toDest = static_cast<int32_t>(std::trunc(aCourse));
  int32_t best = 180;
  for (size_t i = 0; i < n; ++i) {
    Courses[i] = list[i];
    const int32_t d = AngleDiff180(toDest, list[i]);
    if (d < best) {
      best = d;
      IxClosest = static_cast<int32_t>(i);
    }
  }
  NumCourses = static_cast<int32_t>(n);
}

void TRoutingJob::CheckForLandCollision(double aLat1, double aLon1, double aLat2, double aLon2,
                                        bool& bHitLand, float& aLastLat, float& aLastLon) {
  bHitLand = false;
  if (!fbLandCollision || !fCDPolyCache) return;
  fCDPolyCache->SetSafetyDistance(fSafetyDistanceNm, fLatDest, fLonDest);  // once per run
  bHitLand = fCDPolyCache->LegHitsLand(aLat1, aLon1, aLat2, aLon2, aLastLat, aLastLon);
}

void TRoutingJob::Execute() {
  fStatus = 1;
  fErrorMessage.clear();
  try {
    Calculate();
  } catch (const std::exception& e) {
    fStatus = 2;
    fErrorMessage = e.what();
  }
  // A cancel stops the run it was asked during, or the next one when it came before: a routing
  // thread cancelled the moment it starts still stops. The run after that starts afresh.
  fCancelled.store(false);
}

void TRoutingJob::Calculate() {
  std::random_device random;
  fWRAssetColor = RunColor(random());
  const IClock& clock = fClock ? *fClock : Clock();
  const double startMs = clock.Milliseconds();
  fCourseArrayCache.clear();
  fLastSample.valid = false;
  fSpeedRow = {};
  fWRCalc.Reset();
  fFinalTrack.clear();
  fRepair = {};
  fPercDone = 0.0;
  fLastIsoProgressNotification = 0;
  fStartText.clear();

  TWeatherRoutingCalculator& calc = fWRCalc;
  calc.fStartLat = fLatIni;
  calc.fStartLon = fLonIni;
  calc.fDestLat = fLatDest;
  calc.fDestLon = fLonDest;
  calc.fBranchCount = fBranchCount;
  calc.fTreeConeAngle = fTreeConeAngle;
  calc.fLastIsochrone = fLastIsochrone;
  calc.fIsochroneInterval = fIsoInterval;
  calc.fBranchInterval = std::max(static_cast<double>(fIsoInterval), kBranchIntervalHours);
  calc.fBaseIsoPointCount =
      FanSectorsFor(fBaseIsoPointCount, calc.IsochronesPerBranch() * fIsoInterval);
  calc.fIsoPtDensity = fIsoPtDensity;
  const double maxSpeed = fPolars ? fPolars->getMaxBoatspeed() : 0.0;
  calc.fMaxIsoTravel = maxSpeed * fIsoInterval;
  if (!fWindCube) throw EWeatherRoutingError("no winds");
  calc.fGridResolution = fWindCube->fGridRes;
  calc.fForecastInterval = fWindCube->fForecastInterval * 24.0;
  if (calc.fGridResolution == 0.0f) throw EWeatherRoutingError("grid resolution invalid");
  if (maxSpeed == 0.0) throw EWeatherRoutingError("No polar data");
  if (!(calc.fForecastInterval > 0.0)) throw EWeatherRoutingError("forecast interval invalid");

  const TManoeuvrePenalty penalty = ManoeuvrePenalty();
  calc.fTackPenaltySeconds = penalty.fTackSeconds;
  calc.fGybePenaltySeconds = penalty.fGybeSeconds;
  calc.fWakeAngle = 180 - fWakeAngle;
  calc.fAutoPrune = true;
  calc.OnGetBoatspeed = [this](double lat, double lon, double course, TDateTime t, float& b,
                               float& twa,
                               float& tws) { GetBoatspeed(lat, lon, course, t, b, twa, tws); };
  calc.OnGetOptimumCourses = [this](double lat, double lon, double course, TDateTime t,
                                    int32_t& n, int32_t& ix, TWRCoursesArray& courses) {
    GetOptimumCourses(lat, lon, course, t, n, ix, courses);
  };
  calc.OnCheckLandCollision = [this](double lat1, double lon1, double lat2, double lon2,
                                     bool& hit, float& lastLat, float& lastLon) {
    CheckForLandCollision(lat1, lon1, lat2, lon2, hit, lastLat, lastLon);
  };
  calc.OnLogMessage = [this](const std::string& s) { AddLog(s); };
  calc.OnCheckCancel = [this](bool& cancel) { cancel = fCancelled.load(); };
  calc.OnProgress = [this](void*, float percent) {
    fPercDone = percent;
    const int32_t hour = static_cast<int32_t>(std::trunc(fWRCalc.fNextIsochrone));
    if (hour != fLastIsoProgressNotification && fProgressIsoFrequency > 0 &&
        hour % fProgressIsoFrequency == 0) {
      fLastIsoProgressNotification = hour;
      if (OnProgress) OnProgress(*this, static_cast<float>(hour), percent);
    }
  };
  // Boat speeds are table speeds: the router finds the tacks itself. The run asks its own copy
  // of a polar database with zigzag off, and leaves the switch of the shared source alone.
  fRunPolars.reset();
  if (auto* db = dynamic_cast<const TBoatPolarsDatabase*>(fPolars.get())) {
    fRunPolars = db->CloneDatabase();
    fRunPolars->SetAutoZigZag(false);
  }

  fLog.clear();
  AddLog("Building track tree..");
  WRTimeScale().fForecastTime = fWindsTimestamp;
  WRTimeScale().fStartTime = fStartTime;
  calc.BuildTree();
  HoldBestTrackToHighResolution();
  fCalcSeconds = (clock.Milliseconds() - startMs) / 1000.0;

  double shortest, longest;
  const int32_t tracks = calc.CountSuccessTracks(shortest, longest);
  AddLog("----");
  AddLog("calculation finished");
  AddLog("calc time=" + Printf("%6.2f sec", fCalcSeconds));
  AddLog("LGC dist=" + Printf("%5.1f NM", calc.LGCDistance()));
  AddLog("shortest=" + Printf("%5.1f NM", shortest));
  AddLog("longest=" + Printf("%5.1f NM", longest));
  AddLog("points=" + std::to_string(calc.fPoints.size()));
  AddLog("successfull tracks=" + std::to_string(tracks));

  const std::vector<TwrPoint*> best = FinalTrack();
  if (!best.empty()) {
    const double days = best.back()->fTrackTime - best.front()->fTrackTime;
    AddLog("best time= " + std::to_string(static_cast<long long>(std::trunc(days))) + "d " +
           FormatDateTime(DateSettings().longTimeFormat, days - std::trunc(days)));
    const double length = best.back()->TrackLength();
    if (length > 0.0 && days > 0.0) {
      fAvgSpeed = length / (days * 24.0);
      AddLog("average boatspeed= " + Printf("%5.1f kn", fAvgSpeed));
    }
  }
}

std::vector<TwrPoint*> TRoutingJob::FinalTrack() const {
  if (fFinalTrack.empty()) return fWRCalc.GetBestTrack();
  std::vector<TwrPoint*> track;
  for (const auto& p : fFinalTrack) track.push_back(p.get());
  return track;
}

void TRoutingJob::HoldBestTrackToHighResolution() {
  fFinalTrack.clear();
  fRepair = {};
  if (!fbLandCollision || !fHighCoast) return;
  const std::vector<TwrPoint*> best = fWRCalc.GetBestTrack();
  if (best.size() < 2) return;
  TRectF box{static_cast<float>(best[0]->Lon), static_cast<float>(best[0]->Lat),
             static_cast<float>(best[0]->Lon), static_cast<float>(best[0]->Lat)};
  for (const TwrPoint* p : best) {
    box.Left = std::min(box.Left, static_cast<float>(p->Lon));
    box.Right = std::max(box.Right, static_cast<float>(p->Lon));
    box.Top = std::min(box.Top, static_cast<float>(p->Lat));
    box.Bottom = std::max(box.Bottom, static_cast<float>(p->Lat));
  }
  // Room for a way round what the track crosses; the cache grows if that needs more.
  constexpr float kMargin = 0.5f;
  box = {box.Left - kMargin, box.Top - kMargin, box.Right + kMargin, box.Bottom + kMargin};
  TRoutingLand fine(fHighCoast, box);
  fine.SetSafetyDistance(fSafetyDistanceNm, fLatDest, fLonDest);
  fFinalTrack = RepairTrackOverLand(fWRCalc, fine, best, fRepair);
  if (fRepair.LegsOnLand > 0)
    AddLog("high-res coast: " + std::to_string(fRepair.LegsOnLand) +
           " legs of the best track on land, " + std::to_string(fRepair.Rerouted) +
           " stretches sailed again round it" +
           (fRepair.Unrepaired ? ", " + std::to_string(fRepair.Unrepaired) + " without a way round"
                               : std::string()));
}

TWRBestTrack TRoutingJob::BestTrack() {
  TWRBestTrack result;
  result.Color = fWRAssetColor;
  const std::vector<TwrPoint*> track = FinalTrack();
  const float step = IsochroneLabelStep(fIsochroneFrequency);
  for (const TwrPoint* p : track) {
    TWRTrackPoint pt;
    pt.fTime = p->fTrackTime;
    pt.Lat = p->Lat;
    pt.Lon = p->Lon;
    if (p->fIsochroneTime > 0.0 && IsOnLabelStep(p->fIsochroneTime, step))
      pt.Text = IsochroneTimeText(p->fIsochroneTime);
    pt.fCourseTo = p->fCourseTo;
    pt.fLengthTo = p->fLengthTo;
    pt.fBoatSpeed = p->fBoatSpeed;
    pt.fWindSpeed = p->fWindSpeed;
    pt.fWindAngle = p->fWindAngle;
    pt.fIsochroneTime = p->fIsochroneTime;
    result.Points.push_back(std::move(pt));
  }
  if (track.size() > 2) {
    // The first leg can be a short luff away from the start: describe the next one then.
    const TwrPoint* ref = track[1];
    if (ref->fWindAngle < 40 && ref->gcDistanceFromStart < 2.0) ref = track[2];
    fStartText = "best cap=" + Trim(Printf("%5.0f", ref->gcCourseFromStart)) +
                 "° spd=" + Trim(Printf("%5.1f", ref->fBoatSpeed)) +
                 " kn twa=" + std::to_string(ref->fWindAngle) + "°";
  }
  return result;
}

TWRIsochroneSet TRoutingJob::Isochrones() const {
  TWRIsochroneSet set;
  set.Color = fWRAssetColor;
  set.DisplayMode = fIsochroneDisplayMode;
  set.StartText = fStartText;
  set.StartLat = fLatIni;
  set.StartLon = fLonIni;
  const float step = IsochroneLabelStep(fIsochroneFrequency);
  double startCourse, unusedDistance;
  bool undefined;
  GreatCircleCourseDistance(fLatIni, fLonIni, fLatDest, fLonDest, startCourse, unusedDistance,
                            undefined);
  // Where the best track crosses a labelled isochrone its point carries the time already: the
  // set's own label on the same spot wrote the time twice, one over the other.
  std::vector<double> labelledOnTrack;
  for (const TwrPoint* p : FinalTrack())
    if (p->fIsochroneTime > 0.0 && IsOnLabelStep(p->fIsochroneTime, step))
      labelledOnTrack.push_back(p->fIsochroneTime);
  auto onTrack = [&](double t) {
    return std::any_of(labelledOnTrack.begin(), labelledOnTrack.end(),
                       [t](double u) { return std::fabs(u - t) < 1e-4; });
  };
  for (const auto& iso : fWRCalc.fIsochronesList) {
    if (!IsOnLabelStep(iso->fIsoTime, step)) continue;
    const bool labelHere = !onTrack(iso->fIsoTime);
    set.IsoTimes.push_back(iso->fIsoTime);
    std::vector<std::pair<double, int32_t>> order;
    for (size_t i = 0; i < iso->fPoints.size(); ++i) {
      TWRIsoSetPoint pt;
      pt.Lat = iso->fPoints[i].Lat;
      pt.Lon = iso->fPoints[i].Lon;
      if (i == 0 && labelHere) pt.Text = IsochroneTimeText(iso->fIsoTime);
      double course, distance;
      GreatCircleCourseDistance(fLatIni, fLonIni, pt.Lat, pt.Lon, course, distance, undefined);
      double relative = course - startCourse;
      NormalizeAngle180(relative);
      order.emplace_back(relative, static_cast<int32_t>(set.Points.size()));
      set.Points.push_back(std::move(pt));
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& o : order) set.LineIndex.push_back(o.second);
    set.LineIndex.push_back(-1);
  }
  return set;
}
