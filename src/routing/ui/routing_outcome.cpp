#include "routing/ui/routing_outcome.h"

#include <cmath>
#include <cstdio>

#include "routing/routing_job.h"
#include "util/great_circle.h"

namespace {
std::string Figure(const char* aFormat, double aValue) {
  char buf[64];
  std::snprintf(buf, sizeof buf, aFormat, aValue);
  return buf;
}
}  // namespace

std::string RoutingOutcomeText(const TRoutingJob& aJob) {
  const TWeatherRoutingCalculator& calc = aJob.fWRCalc;
  const std::string gc = Figure("%.1f NM", calc.LGCDistance());
  const std::string why = !calc.fStopReason.empty()
                              ? calc.fStopReason
                              : "the " + std::to_string(aJob.fLastIsochrone) +
                                    " h calculation length ran out";
  const std::vector<TwrPoint*> best = aJob.FinalTrack();
  if (best.empty())
    return "Destination not reached: no track left the start (" + why +
           "); great-circle distance " + gc + ".";
  const TwrPoint& end = *best.back();
  double course, distance;
  bool undefined;
  GreatCircleCourseDistance(end.Lat, end.Lon, aJob.fLatDest, aJob.fLonDest, course, distance,
                            undefined);
  const double hours = (end.fTrackTime - best.front()->fTrackTime) * 24.0;
  if (distance < kDestinationReachedNM)
    return "Destination reached after " + Figure("%.1f h", hours) + " sailing " +
           Figure("%.1f NM", end.TrackLength()) + " (great-circle distance " + gc + ").";
  return "Destination NOT reached: the best track stops " + Figure("%.1f NM", distance) +
         " short of it after " + Figure("%.1f h", hours) + " (" + why +
         "). The track figures above are of tracks that stop short; the great-circle distance "
         "from start to destination is " + gc + ".";
}
