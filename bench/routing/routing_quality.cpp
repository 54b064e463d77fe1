// How close the router's ETA comes to the optimum: each route at each point density and
// isochrone interval, against the converged ETA, with the run time and tree size. Converged: the
// best of the figure below (the best of much denser runs of earlier builds, which pruned every
// isochrone: 1,000 fan sectors at 15 minutes and 2,000 at one hour) and this build's dense runs
// (high density, 500 sectors at 15 minutes and 2,000 at one hour, pruned hourly).
//
//   routing_quality [ROUTE]   ROUTE: upwind, reach, ocean, channel, field600 (default all)
//
// upwind: 600 nm due east along 30 N against a uniform 12 kn easterly (the optimum is a
// close-hauled beat; on the globe one long board north and one back beats a zig-zag along the
// parallel, since a mile east is more longitude there); reach: the same with the wind on the
// bow; ocean: Cape Verde to Antigua (2,100 nm) on the synthetic trade-wind forecast; channel:
// 400 nm across the smooth synthetic westerly of the ocean forecast, 45 N 30 W to 50 N 22 W;
// field600: 620 nm through the trade winds of the same forecast, 18 N 30 W to 24 N 39 W.
//
// Tacks and gybes are free here, so that the figures compare with runs from before they were
// charged. ROUTING_BASE_COUNT: the fan sectors a run starts with (80, the chart tool window's).
// ROUTING_CONVERGED=0 skips the converged runs and uses the figures measured last.
// ROUTING_INTERVALS: the isochrone intervals in hours, comma-separated (default 0.25,0.5,1);
// ROUTING_DENSITIES: the densities, comma-separated of low, medium, high (default all three).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "polars/boat_polars_database.h"
#include "routing/routing_job.h"
#include "synthetic_ocean.h"

namespace {

struct TRoute {
  const char* name;
  double lat1, lon1, lat2, lon2;
  int lastHours;
  int uniformTwd;  // >= 0: a uniform 12 kn wind blowing towards this, not the ocean forecast
  double knownConverged;
};

std::unique_ptr<TWindCube> UniformWind(int twd) {
  const int cols = 30, rows = 20, nf = 30;
  auto cube = std::make_unique<TWindCube>(cols, rows, nf);
  cube->fLatMin = 20.0f;
  cube->fLonMin = 20.0f;
  cube->fGridRes = 1.0f;
  cube->fForecastInterval = 0.25;
  cube->fTimestamp = kOceanForecastTime;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < nf; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWD = twd;
        n->TWS = 12.0f;
      }
  return cube;
}

struct TResult {
  double eta = NAN, seconds = 0, points = 0;
  bool reached = false;
};

TResult RunOnce(const TRoute& r, const TWindCube& cube,
                const std::shared_ptr<TBoatPolarsDatabase>& polars, TWRPointDensityType density,
                int baseCount, float interval) {
  TRoutingJob job;
  job.fPolars = polars;
  job.SetWindCube(cube);
  job.fStartTime = kOceanForecastTime;
  job.fLatIni = r.lat1;
  job.fLonIni = r.lon1;
  job.fLatDest = r.lat2;
  job.fLonDest = r.lon2;
  job.fIsoInterval = interval;
  job.fLastIsochrone = r.lastHours;
  job.fIsoPtDensity = density;
  job.fTreeConeAngle = 79;
  job.fBranchCount = 60;
  job.fBaseIsoPointCount = baseCount;
  job.fbLandCollision = false;
  job.fManoeuvrePenalty = TManoeuvrePenalty{0.0, 0.0};
  job.Execute();
  TResult result;
  result.seconds = job.fCalcSeconds;
  result.points = static_cast<double>(job.fWRCalc.fPoints.size());
  const std::vector<TwrPoint*> track = job.FinalTrack();
  if (!track.empty()) {
    result.reached = track.back()->gcDistanceToDestination < 1.0;
    result.eta = (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
  }
  return result;
}

// The comma-separated list in environment variable `name`, or `fallback` when it is not set.
std::vector<std::string> ListFromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  std::string text = v ? v : fallback;
  std::vector<std::string> items;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) items.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  const char* base = std::getenv("ROUTING_BASE_COUNT");
  const int baseCount = base ? std::atoi(base) : 80;
  const char* conv = std::getenv("ROUTING_CONVERGED");
  const bool doConverged = !conv || std::strcmp(conv, "0") != 0;
  // The best converged ETAs measured (ROUTING_CONVERGED unset), with any build.
  const TRoute routes[] = {{"upwind", 30.0, 40.0, 30.0, 28.0, 200, 270, 102.87},
                           {"reach", 30.0, 40.0, 30.0, 28.0, 200, 225, 76.14},
                           {"ocean", 16.5, 25.3, 16.9, 61.8, 360, -1, 275.99},
                           {"channel", 45.0, 30.0, 50.0, 22.0, 120, -1, 54.25},
                           {"field600", 18.0, 30.0, 24.0, 39.0, 200, -1, 68.92}};
  auto polars = std::make_shared<TBoatPolarsDatabase>();
  polars->SetXMLText(CruiserPolarsXml());
  const std::unique_ptr<TWindCube> ocean = OceanCube();

  std::printf("%-9s %-7s %-10s %9s %8s %9s %10s\n", "route", "iso h", "density", "ETA h", "vs conv",
              "time s", "points");
  for (const TRoute& r : routes) {
    if (argc > 1 && std::strcmp(argv[1], r.name) != 0) continue;
    const std::unique_ptr<TWindCube> uniform = UniformWind(r.uniformTwd);
    const TWindCube& cube = r.uniformTwd >= 0 ? *uniform : *ocean;
    TResult converged{r.knownConverged, 0, 0, true};
    if (doConverged || !(r.knownConverged > 0)) {
      // Legs turn hourly with any interval: 125 at 15 minutes is 500 sectors per hourly
      // pruning, 500 at 1 h is 2,000; more outgrows the tree's limit on the ocean route.
      for (const auto& [base, interval] : {std::pair{125, 0.25f}, std::pair{500, 1.0f}}) {
        const TResult dense = RunOnce(r, cube, polars, pdHi, base, interval);
        std::printf("%-9s %-7.2f %-10s %9.2f %8s %9.2f %10.0f%s\n", r.name, interval,
                    ("dense" + std::to_string(base)).c_str(), dense.eta, "", dense.seconds,
                    dense.points, dense.reached ? "" : "  (not reached)");
        if (dense.reached && !(dense.eta >= converged.eta)) {
          converged.eta = dense.eta;
          converged.reached = true;
        }
        converged.seconds += dense.seconds;
        converged.points = std::max(converged.points, dense.points);
      }
    }
    for (const std::string& i : ListFromEnv("ROUTING_INTERVALS", "0.25,0.5,1"))
      for (const std::string& d : ListFromEnv("ROUTING_DENSITIES", "low,medium,high")) {
        const float interval = std::stof(i);
        const TWRPointDensityType density = d == "low" ? pdLow : d == "high" ? pdHi : pdMed;
        const TResult x = RunOnce(r, cube, polars, density, baseCount, interval);
        std::printf("%-9s %-7.2f %-10s %9.2f %+7.2f%% %9.2f %10.0f%s\n", r.name, interval, d.c_str(),
                    x.eta, (x.eta / converged.eta - 1.0) * 100.0, x.seconds, x.points,
                    x.reached ? "" : "  (not reached)");
      }
    std::printf("%-9s %-7s %-10s %9.2f %8s %9.2f %10.0f%s\n", r.name, "", "converged",
                converged.eta, "", converged.seconds, converged.points,
                converged.reached ? "" : "  (not reached)");
  }
  return 0;
}
