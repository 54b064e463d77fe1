#include "routing/track_repair.h"

#include <algorithm>
#include <cmath>

#include "util/great_circle.h"

namespace {

using TTrack = std::vector<std::unique_ptr<TwrPoint>>;

// Attempts per stretch; each one starts two points earlier and ends two points later.
constexpr int kWidenings = 3;
// Repairs per track at most (each re-checks the whole track).
constexpr int kMaxRounds = 12;
// A local run may sail this many times the stretch's old duration, and at least this many hours.
constexpr double kLocalTimeFactor = 4.0;
constexpr double kLocalMinHours = 6.0;
// Clear legs between two crossings that still make them one stretch.
constexpr size_t kJoinGap = 2;
// A local run's end this close to the point it was sent to is that point, nm.
constexpr double kSamePointNm = 0.01;

std::unique_ptr<TwrPoint> CopyPoint(const TwrPoint& p) {
  auto q = std::make_unique<TwrPoint>();
  q->Lat = p.Lat;
  q->Lon = p.Lon;
  q->fTrackTime = p.fTrackTime;
  q->fIsochroneTime = p.fIsochroneTime;
  q->fCourseTo = p.fCourseTo;
  q->fLengthTo = p.fLengthTo;
  q->fBoatSpeed = p.fBoatSpeed;
  q->fWindSpeed = p.fWindSpeed;
  q->fWindAngle = p.fWindAngle;
  q->fTackSide = p.fTackSide;
  q->fManoeuvreOwed = p.fManoeuvreOwed;
  return q;
}

void Relink(TTrack& track, const TWeatherRoutingCalculator& engine) {
  for (size_t i = 0; i < track.size(); ++i) {
    TwrPoint& p = *track[i];
    p.fParent = i > 0 ? track[i - 1].get() : nullptr;
    p.fTreeLevel = static_cast<int32_t>(i);
    bool undefined;
    GreatCircleCourseDistance(p.Lat, p.Lon, engine.fDestLat, engine.fDestLon,
                              p.gcCourseToDestination, p.gcDistanceToDestination, undefined);
    GreatCircleCourseDistance(engine.fStartLat, engine.fStartLon, p.Lat, p.Lon,
                              p.gcCourseFromStart, p.gcDistanceFromStart, undefined);
  }
}

bool LegOnLand(TRoutingLand& land, const TwrPoint& a, const TwrPoint& b) {
  float lastLat = 0, lastLon = 0;
  return land.LegHitsLand(a.Lat, a.Lon, b.Lat, b.Lon, lastLat, lastLon);
}

// The way from a to b round the land, start first, or empty when none was found.
TTrack LocalRoute(const TWeatherRoutingCalculator& engine, TRoutingLand& land, const TwrPoint& a,
                  const TwrPoint& b) {
  TWeatherRoutingCalculator local;
  local.OnGetBoatspeed = engine.OnGetBoatspeed;
  local.OnGetOptimumCourses = engine.OnGetOptimumCourses;
  local.OnCheckCancel = engine.OnCheckCancel;
  local.OnCheckLandCollision = [&land](double lat1, double lon1, double lat2, double lon2,
                                       bool& hit, float& lastLat, float& lastLon) {
    hit = land.LegHitsLand(lat1, lon1, lat2, lon2, lastLat, lastLon);
  };
  local.fStartLat = a.Lat;
  local.fStartLon = a.Lon;
  local.fDestLat = b.Lat;
  local.fDestLon = b.Lon;
  local.fIsochroneInterval = engine.fIsochroneInterval;
  local.fForecastInterval = engine.fForecastInterval;
  local.fMaxIsoTravel = engine.fMaxIsoTravel;
  local.fGridResolution = engine.fGridResolution;
  local.fBranchCount = engine.fBranchCount;
  local.fBaseIsoPointCount = engine.fBaseIsoPointCount;
  local.fIsoPtDensity = pdHi;
  local.fTackPenaltySeconds = engine.fTackPenaltySeconds;
  local.fGybePenaltySeconds = engine.fGybePenaltySeconds;
  // Round a headland the way may lead well away from the course to b for a while.
  local.fTreeConeAngle = 150;
  TWRTimeScale& scale = WRTimeScale();
  const TWRTimeScale saved = scale;
  scale.fStartTime = a.fTrackTime;
  const double startHours = (a.fTrackTime - scale.fForecastTime) * 24.0;
  const double oldHours = (b.fTrackTime - a.fTrackTime) * 24.0;
  local.fLastIsochrone = static_cast<int32_t>(
      std::ceil(startHours + std::max(kLocalMinHours, kLocalTimeFactor * oldHours)));
  TTrack result;
  try {
    local.BuildTree();
  } catch (const std::exception&) {
    scale = saved;
    return result;
  }
  scale = saved;
  const std::vector<TwrPoint*> best = local.GetBestTrack();
  if (best.size() < 2 || !(best.back()->gcDistanceToDestination < 1.0)) return result;
  for (const TwrPoint* p : best) result.push_back(CopyPoint(*p));
  return result;
}

// Sails the points from index `from` on again from their parents' new times, on the legs they
// already have; oldHours[k] is the old duration of the leg into point from + k, kept when the
// wind gives no speed.
void Retime(TTrack& track, size_t from, const std::vector<double>& oldHours,
            const TWeatherRoutingCalculator& engine) {
  const TDateTime base = WRTimeScale().fForecastTime;
  for (size_t i = from, k = 0; i < track.size(); ++i, ++k) {
    TwrPoint& p = *track[i];
    const TwrPoint& parent = *track[i - 1];
    double course, distance;
    bool undefined;
    GreatCircleCourseDistance(parent.Lat, parent.Lon, p.Lat, p.Lon, course, distance, undefined);
    float b = -1.0f, twa = -1.0f, tws = -1.0f;
    if (engine.OnGetBoatspeed)
      engine.OnGetBoatspeed(parent.Lat, parent.Lon, course, parent.fTrackTime - base, b, twa, tws);
    const int side = twa < 0.0f ? -1 : twa > 0.0f ? 1 : parent.fTackSide;
    const int32_t angle = static_cast<int32_t>(std::lround(std::fabs(twa)));
    const double hours = b > 0.0f ? distance / b + engine.ManoeuvreDays(parent, side, angle) * 24.0
                                  : oldHours[k];
    const TDateTime time = parent.fTrackTime + hours / 24.0;
    // The leg no longer ends on the isochrone it was cut at unless its time stayed.
    if (std::fabs(time - p.fTrackTime) * 24.0 > 1e-6) p.fIsochroneTime = 0.0;
    p.fTrackTime = time;
    p.fCourseTo = course;
    p.fLengthTo = distance;
    if (b > 0.0f) {
      p.fBoatSpeed = b;
      p.fWindSpeed = tws;
      p.fWindAngle = angle;
      p.fTackSide = static_cast<int8_t>(side);
    }
  }
}

}  // namespace

std::vector<std::unique_ptr<TwrPoint>> RepairTrackOverLand(const TWeatherRoutingCalculator& aEngine,
                                                           TRoutingLand& aLand,
                                                           const std::vector<TwrPoint*>& aTrack,
                                                           TWRTrackRepair& aReport) {
  aReport = {};
  TTrack track;
  for (const TwrPoint* p : aTrack) track.push_back(CopyPoint(*p));
  for (size_t i = 1; i < track.size(); ++i)
    if (LegOnLand(aLand, *track[i - 1], *track[i])) ++aReport.LegsOnLand;
  if (aReport.LegsOnLand == 0) return {};

  size_t searchFrom = 1;
  for (int round = 0; round < kMaxRounds; ++round) {
    // The first stretch of legs on land (legs into points first..last), crossings with at most
    // kJoinGap clear legs between them taken together.
    size_t first = 0, last = 0;
    for (size_t i = searchFrom; i < track.size(); ++i) {
      if (!LegOnLand(aLand, *track[i - 1], *track[i])) {
        if (first && i - last > kJoinGap) break;
        continue;
      }
      if (!first) first = i;
      last = i;
    }
    if (!first) break;
    bool mended = false;
    for (int widen = 0; widen < kWidenings && !mended; ++widen) {
      const size_t a = first - 1 >= 2 * static_cast<size_t>(widen) ? first - 1 - 2 * widen : 0;
      const size_t b = std::min(track.size() - 1, last + 2 * widen);
      TTrack local = LocalRoute(aEngine, aLand, *track[a], *track[b]);
      if (local.empty()) continue;
      std::vector<double> oldHours;
      for (size_t i = b; i < track.size(); ++i)
        oldHours.push_back((track[i]->fTrackTime - track[i - 1]->fTrackTime) * 24.0);
      // The local run starts at point a and ends within a mile of point b (on it, mostly):
      // sail on to b itself, then as before.
      double course, toB;
      bool undefined;
      GreatCircleCourseDistance(local.back()->Lat, local.back()->Lon, track[b]->Lat,
                                track[b]->Lon, course, toB, undefined);
      if (toB < kSamePointNm) local.pop_back();
      TTrack next;
      for (size_t i = 0; i <= a; ++i) next.push_back(std::move(track[i]));
      for (size_t i = 1; i < local.size(); ++i) next.push_back(std::move(local[i]));
      const size_t rejoin = next.size();
      for (size_t i = b; i < track.size(); ++i) next.push_back(std::move(track[i]));
      track = std::move(next);
      Retime(track, rejoin, oldHours, aEngine);
      ++aReport.Rerouted;
      searchFrom = a + 1;
      mended = true;
    }
    if (!mended) {
      ++aReport.Unrepaired;
      searchFrom = last + 1;
    }
  }
  Relink(track, aEngine);
  return track;
}
