#pragma once
// One start and destination routed through several forecasts at once (the runs of an ensemble,
// or successive model runs): each forecast's best track and ETA, the spread of the ETAs
// (earliest, median, latest), and the track that is best in the median: every best track sailed
// again through every forecast, the one whose median ETA over them is the smallest. Plain C++;
// the runs go one after another (the engine routes one run at a time per process).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "routing/routing_job.h"
#include "wind/wind_cube.h"

struct TEnsembleMember {
  std::string Name;          // the forecast's name (its file, say)
  bool Reached = false;      // the best track reached the destination
  double EtaHours = 0.0;     // start to arrival (or to the best reach), hours
  TWRBestTrack Track;        // the run's best track
  std::string Error;         // why the run failed, empty when it ran
  // The track sailed through each forecast (in member order), hours; NaN where it cannot be.
  std::vector<double> EtaThrough;
  double MedianThrough = 0.0;  // the median of EtaThrough
};

struct TEnsembleResult {
  std::vector<TEnsembleMember> Members;
  // Over the members that reached the destination; NaN when none did.
  double Earliest = 0.0, Median = 0.0, Latest = 0.0;
  int BestInMedian = -1;  // index of the member whose track is best in the median, -1 none
};

// The median of the numbers that are not NaN (the mean of the middle two for an even count);
// NaN when there are none.
double MedianOf(std::vector<double> aValues);

// Hours a track takes sailed leg by leg through aCube from its first point's time, each leg at
// the polar's speed (zigzag on: a leg too close to the wind is beaten up) for the wind at the
// leg's start when it is sailed; NaN when a leg finds no wind or no speed.
double SailTrackThrough(const TWRBestTrack& aTrack, const TWindCube& aCube,
                        const IPolarDatabase& aPolars);

// Routes through each cube: aSetup fills a fresh job with the route, the polars and the run's
// settings for that cube (given to the job after). aNames name the cubes.
TEnsembleResult RouteEnsemble(const std::vector<const TWindCube*>& aCubes,
                              const std::vector<std::string>& aNames,
                              const std::function<void(TRoutingJob&, const TWindCube&)>& aSetup);
