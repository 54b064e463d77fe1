#include "routing/ensemble_routing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "polars/boat_polars_database.h"
#include "util/angles.h"
#include "util/great_circle.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

double MedianOf(std::vector<double> aValues) {
  std::erase_if(aValues, [](double v) { return std::isnan(v); });
  if (aValues.empty()) return kNaN;
  std::sort(aValues.begin(), aValues.end());
  const size_t n = aValues.size();
  return n % 2 ? aValues[n / 2] : (aValues[n / 2 - 1] + aValues[n / 2]) / 2.0;
}

double SailTrackThrough(const TWRBestTrack& aTrack, const TWindCube& aCube,
                        const IPolarDatabase& aPolars) {
  if (aTrack.Points.size() < 2) return kNaN;
  const TDateTime start = aTrack.Points.front().fTime;
  TDateTime t = start;
  for (size_t i = 1; i < aTrack.Points.size(); ++i) {
    const TWRTrackPoint& a = aTrack.Points[i - 1];
    const TWRTrackPoint& b = aTrack.Points[i];
    double course, distance;
    bool undefined;
    GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, course, distance, undefined);
    if (distance <= 0.0) continue;
    int32_t twd;
    float tws;
    if (!aCube.getWindForecastSample(a.Lat, a.Lon, (t - aCube.fTimestamp) * 24.0, twd, tws))
      return kNaN;
    int32_t c = static_cast<int32_t>(std::lround(course));
    WrapAngle360Int(c);
    bool zigzag;
    int32_t sail;
    const double speed = aPolars.CalcBoatSpeed(AngleToReciprocal(c, twd), tws, zigzag, sail);
    if (!(speed > 0.0)) return kNaN;
    t += distance / speed / 24.0;
  }
  return (t - start) * 24.0;
}

TEnsembleResult RouteEnsemble(const std::vector<const TWindCube*>& aCubes,
                              const std::vector<std::string>& aNames,
                              const std::function<void(TRoutingJob&, const TWindCube&)>& aSetup) {
  TEnsembleResult result;
  std::shared_ptr<IPolarDatabase> polars;
  for (size_t k = 0; k < aCubes.size(); ++k) {
    TEnsembleMember m;
    m.Name = k < aNames.size() ? aNames[k] : std::to_string(k + 1);
    TRoutingJob job;
    aSetup(job, *aCubes[k]);
    job.SetWindCube(*aCubes[k]);
    polars = job.fPolars;
    job.Execute();
    if (job.fStatus == 2) m.Error = job.fErrorMessage;
    m.Track = job.BestTrack();
    const std::vector<TwrPoint*> track = job.FinalTrack();
    if (track.size() >= 2) {
      m.Reached = track.back()->gcDistanceToDestination < 1.0;
      m.EtaHours = (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
    }
    result.Members.push_back(std::move(m));
  }

  std::vector<double> etas;
  for (const TEnsembleMember& m : result.Members) etas.push_back(m.Reached ? m.EtaHours : kNaN);
  result.Median = MedianOf(etas);
  result.Earliest = result.Latest = kNaN;
  for (double e : etas) {
    if (std::isnan(e)) continue;
    if (std::isnan(result.Earliest) || e < result.Earliest) result.Earliest = e;
    if (std::isnan(result.Latest) || e > result.Latest) result.Latest = e;
  }

  // Every track through every forecast, with zigzag on for legs that the other wind heads.
  std::shared_ptr<IPolarDatabase> evaluation = polars;
  if (auto* db = dynamic_cast<const TBoatPolarsDatabase*>(polars.get())) {
    auto copy = db->CloneDatabase();
    copy->SetAutoZigZag(true);
    evaluation = copy;
  }
  double best = kNaN;
  for (size_t k = 0; k < result.Members.size(); ++k) {
    TEnsembleMember& m = result.Members[k];
    m.MedianThrough = kNaN;
    if (!m.Reached || !evaluation) continue;
    for (const TWindCube* cube : aCubes)
      m.EtaThrough.push_back(SailTrackThrough(m.Track, *cube, *evaluation));
    m.MedianThrough = MedianOf(m.EtaThrough);
    if (!std::isnan(m.MedianThrough) && (std::isnan(best) || m.MedianThrough < best)) {
      best = m.MedianThrough;
      result.BestInMedian = static_cast<int>(k);
    }
  }
  return result;
}
