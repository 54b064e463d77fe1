// Isochrone routing across an ocean: Cape Verde to Antigua (about 2,100 nm) on the synthetic
// trade-wind forecast, 1-hour isochrones, by point density, with and without land checks on the
// real low-resolution coastline (the resolution the router picks for a box this size) or the
// high-resolution one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "chart/coastline_set.h"
#include "polars/boat_polars_database.h"
#include "routing/routing_job.h"
#include "synthetic_ocean.h"
#include "util/great_circle.h"

namespace {

const char* kCoastFolder = "/root/Documents/TARV";

std::shared_ptr<const TCoastline> LoadList(const char* name) {
  const std::string file = std::string(kCoastFolder) + "/" + name;
  if (!std::filesystem::exists(file)) return nullptr;
  auto list = std::make_shared<TCoastline>();
  return LoadCoastlineFile(file, *list).fParseOk ? list : nullptr;
}

struct TOceanData {
  std::unique_ptr<TWindCube> cube = OceanCube();
  std::shared_ptr<TBoatPolarsDatabase> polars = std::make_shared<TBoatPolarsDatabase>();
  TCoastlineSet coast;      // the low resolution, which the rule picks for this box
  TCoastlineSet coastHigh;  // the high resolution standing in for it (read on first use)
  TOceanData() {
    polars->SetXMLText(CruiserPolarsXml());
    coast.fCHTVectorChart_Lo = LoadList("gshhs_l.b");
  }
  const TCoastlineSet& High() {
    if (!coastHigh.fCHTVectorChart_Lo) coastHigh.fCHTVectorChart_Lo = LoadList("gshhs_h.b");
    return coastHigh;
  }
};

TOceanData& Data() {
  static TOceanData data;
  return data;
}

double PeakRssMB() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

void BM_OceanRoute(benchmark::State& state) {
  const auto density = static_cast<TWRPointDensityType>(state.range(0));
  const bool land = state.range(1) != 0;
  TOceanData& data = Data();
  const TCoastlineSet& coast = state.range(1) == 2 ? data.High() : data.coast;
  if (land && !coast.fCHTVectorChart_Lo) {
    state.SkipWithError("no coastline file in /root/Documents/TARV");
    return;
  }
  double eta = 0, sailed = 0, points = 0, isochrones = 0, polys = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto job = std::make_unique<TRoutingJob>();
    job->fPolars = data.polars;
    job->SetWindCube(*data.cube);
    job->fStartTime = kOceanForecastTime;
    job->fLatIni = 16.5f;  // south-west of Sao Vicente, Cape Verde
    job->fLonIni = 25.3f;
    job->fLatDest = 16.9f;  // off English Harbour, Antigua
    job->fLonDest = 61.8f;
    job->fIsoInterval = 1.0f;
    job->fLastIsochrone = 360;
    job->fIsoPtDensity = density;
    job->fTreeConeAngle = 79;
    job->fBranchCount = 60;
    job->fBaseIsoPointCount = 80;
    job->fbLandCollision = land;
    if (land) polys = job->BuildPolygonCache(coast);
    // The best track is held to the high resolution whatever the search used.
    if (land) job->fHighCoast = data.High().fCHTVectorChart_Lo;
    state.ResumeTiming();
    job->Execute();
    state.PauseTiming();
    if (job->fStatus != 1) state.SkipWithError(job->fErrorMessage.c_str());
    const std::vector<TwrPoint*> best = job->FinalTrack();
    if (!best.empty()) {
      eta = (best.back()->fTrackTime - best.front()->fTrackTime) * 24.0;
      sailed = best.back()->TrackLength();
      if (best.back()->gcDistanceToDestination >= 1.0f)
        state.SkipWithError("destination not reached");
    }
    points = static_cast<double>(job->fWRCalc.fPoints.size());
    isochrones = static_cast<double>(job->fWRCalc.fIsochronesList.size());
    job.reset();
    state.ResumeTiming();
  }
  state.counters["eta_h"] = eta;
  state.counters["sailed_nm"] = sailed;
  state.counters["gc_nm"] = 0;
  float c, d;
  bool u;
  GreatCircleCourseDistanceSingle(16.5f, 25.3f, 16.9f, 61.8f, c, d, u);
  state.counters["gc_nm"] = d;
  state.counters["tree_points"] = points;
  state.counters["isochrones"] = isochrones;
  state.counters["polys"] = polys;
  state.counters["peak_rss_MB"] = PeakRssMB();
}

}  // namespace

// Arguments: density (0 low, 1 medium, 2 high), land checks (0 off, 1 on the low resolution the
// rule picks, 2 on the high resolution instead).
BENCHMARK(BM_OceanRoute)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"density", "land"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
