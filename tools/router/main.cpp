// router: the fastest route between two positions through a forecast wind, around land.
//
//   router --start LAT,LON --dest LAT,LON --wind FILE [--wind FILE...] --polars polars.xml
//          [--time "yyyy-mm-dd hh:nn"|now] [--coast FOLDER] [--interval H] [--density
//          low|medium|high]
//          [--last H] [--land on|off] [--coast-resolution auto|high|intermediate|low] [--east]
//          [--out PREFIX] [--quiet]
//
// Longitudes are west-positive as everywhere in this program, unless --east is given or a number
// carries a hemisphere letter (12.5E, 8.25W). Times are UTC. Writes PREFIX.csv, PREFIX.gpx and
// PREFIX_isochrones.geojson and prints a summary line.
//
// Exit status: 0 the destination was reached; 1 bad arguments or input files; 2 no route to the
// destination within the run (the best partial track is still written); 3 the wind cube does not
// cover the route.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "chart/coast_land_check.h"
#include "router_inputs.h"
#include "routing/ensemble_routing.h"
#include "routing/route_export.h"
#include "routing/routing_job.h"
#include "tools/tool_args.h"
#include "util/clock.h"
#include "util/great_circle.h"
#include "util/number_format.h"

namespace {

const char* kUsage =
    "usage: router --start LAT,LON --dest LAT,LON --wind FILE --polars polars.xml [options]\n"
    "  --start, --dest LAT,LON  positions in degrees; longitude west-positive unless --east, or\n"
    "                           with hemisphere letters: 38.7N,9.4W\n"
    "  --east                   plain longitudes are east-positive (the usual form)\n"
    "  --time T                 start time, UTC, yyyy-mm-dd hh:nn[:ss] or now (default: the\n"
    "                           cube's forecast time)\n"
    "  --wind FILE              wind cube: FWF, wind server text, or GRIB2 (repeat --wind for\n"
    "                           one GRIB2 file per forecast time)\n"
    "  --wind A --wind B ...    several FWF or text cubes, or GRIB2 sets as FILE,FILE,...:\n"
    "                           an ensemble; prints each forecast's ETA, the spread and the\n"
    "                           track best in the median (written as PREFIX.csv and .gpx)\n"
    "  --polars FILE            polars.xml of the boat\n"
    "  --coast FOLDER           folder with gshhs_h.b, gshhs_i.b, gshhs_l.b (no land checks\n"
    "                           without it)\n"
    "  --land on|off            land collision checks (default on when --coast is given)\n"
    "  --coast-resolution R     auto (default: high for boxes up to 5 degrees, intermediate up\n"
    "                           to 10, low beyond), or high, intermediate, low for any route;\n"
    "                           high keeps a route that hugs a coast off its exact shoreline\n"
    "  --interval H             hours between isochrones, in quarter hours (default 0.25)\n"
    "  --density low|medium|high  isochrone point density (default medium)\n"
    "  --last H                 hours to compute at most (default 72)\n"
    "  --out PREFIX             output files PREFIX.csv, PREFIX.gpx, PREFIX_isochrones.geojson\n"
    "                           (default route)\n"
    "  --quiet                  no progress on standard error\n";

struct TOptions {
  std::string start, dest, time, polars, coast, out = "route";
  std::vector<std::string> wind;
  bool east = false, quiet = false;
  int land = -1;      // -1 default
  int coastRes = -1;  // -1 the routing rule, else a TCoastResolution
  double interval = 0.25;
  int last = 72;
  TWRPointDensityType density = pdMed;
};

TOptions ParseArgs(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      return tool_args::NextArg(argc, argv, i,
                                [&] { throw ERouterInput("missing value after " + a); });
    };
    if (a == "--start")
      o.start = value();
    else if (a == "--dest")
      o.dest = value();
    else if (a == "--time")
      o.time = value();
    else if (a == "--wind")
      o.wind.push_back(value());
    else if (a == "--polars")
      o.polars = value();
    else if (a == "--coast")
      o.coast = value();
    else if (a == "--out")
      o.out = value();
    else if (a == "--east")
      o.east = true;
    else if (a == "--quiet")
      o.quiet = true;
    else if (a == "--land") {
      const std::string v = LowerCase(value());
      if (v == "on")
        o.land = 1;
      else if (v == "off")
        o.land = 0;
      else
        throw ERouterInput("--land takes on or off, not \"" + v + "\"");
    } else if (a == "--coast-resolution") {
      const std::string v = LowerCase(value());
      if (v == "auto")
        o.coastRes = -1;
      else if (v == "high")
        o.coastRes = crHigh;
      else if (v == "intermediate")
        o.coastRes = crIntermediate;
      else if (v == "low")
        o.coastRes = crLow;
      else
        throw ERouterInput("--coast-resolution takes auto, high, intermediate or low, not \"" + v +
                           "\"");
    } else if (a == "--interval") {
      const std::string v = value();
      // Quarter hours add up exactly in single precision, as the isochrone clock does; a
      // tenth of an hour would drift off the isochrone times within a few days.
      if (!TryStrToFloat(v, o.interval) || !(o.interval >= 0.25) || o.interval > 24.0 ||
          o.interval * 4.0 != std::floor(o.interval * 4.0))
        throw ERouterInput("--interval takes hours in quarter-hour steps from 0.25 to 24, not \"" +
                           v + "\"");
    } else if (a == "--last") {
      const std::string v = value();
      if (!TryStrToInt(v, o.last) || o.last < 1 || o.last > 2400)
        throw ERouterInput("--last takes whole hours from 1 to 2400, not \"" + v + "\"");
    } else if (a == "--density") {
      const std::string v = LowerCase(value());
      if (v == "low")
        o.density = pdLow;
      else if (v == "medium" || v == "med")
        o.density = pdMed;
      else if (v == "high" || v == "hi")
        o.density = pdHi;
      else
        throw ERouterInput("--density takes low, medium or high, not \"" + v + "\"");
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      throw ERouterInput("unknown argument \"" + a + "\"");
    }
  }
  if (o.start.empty() || o.dest.empty()) throw ERouterInput("--start and --dest are required");
  if (o.wind.empty()) throw ERouterInput("--wind is required");
  if (o.polars.empty()) throw ERouterInput("--polars is required");
  if (o.land == 1 && o.coast.empty()) throw ERouterInput("--land on needs --coast FOLDER");
  return o;
}

std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string PositionText(float lat, float lonWest) {
  return Fmt("%.4f", lat) + "," + Fmt("%.4f", -lonWest) + " (east-positive)";
}

void WriteFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(path);
  if (!out) throw ERouterInput("cannot write " + path);
  write(out);
  if (!out.good()) throw ERouterInput("cannot write " + path);
}

bool IsGribFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  return in.read(head, 4) && std::string(head, 4) == "GRIB";
}

// The forecasts the --wind arguments name: one cube from them all (a single file, or one GRIB2
// file per forecast time), or an ensemble: several FWF or text cubes, or GRIB2 sets written as
// FILE,FILE,... (one --wind per set).
std::vector<std::vector<std::string>> WindMembers(const std::vector<std::string>& aWind) {
  const bool lists = std::any_of(aWind.begin(), aWind.end(),
                                 [](const std::string& w) { return w.find(',') != std::string::npos; });
  if (!lists && (aWind.size() < 2 || IsGribFile(aWind.front()))) return {aWind};
  std::vector<std::vector<std::string>> members;
  for (const std::string& w : aWind) {
    std::vector<std::string> files;
    size_t from = 0;
    for (size_t comma; (comma = w.find(',', from)) != std::string::npos; from = comma + 1)
      files.push_back(w.substr(from, comma - from));
    files.push_back(w.substr(from));
    std::erase_if(files, [](const std::string& f) { return f.empty(); });
    if (files.empty()) throw ERouterInput("--wind \"" + w + "\" names no file");
    members.push_back(std::move(files));
  }
  return members;
}

void SetRoute(TRoutingJob& job, const std::shared_ptr<TBoatPolarsDatabase>& polars,
              TDateTime start, float lat1, float lon1, float lat2, float lon2) {
  job.fPolars = polars;
  job.fStartTime = start;
  job.fLatIni = lat1;
  job.fLonIni = lon1;
  job.fLatDest = lat2;
  job.fLonDest = lon2;
}

// The run settings of the chart tool window, on a job whose start, destination and cube are
// known; the start at startHours after the cube's forecast time.
void SetRunSettings(TRoutingJob& job, const TOptions& o, double startHours) {
  // The engine counts its last isochrone in hours after the forecast time; --last counts from
  // the start, whatever the age of the forecast.
  job.fLastIsochrone = static_cast<int32_t>(std::ceil(startHours - 1e-9)) + o.last;
  job.fIsoInterval = static_cast<float>(o.interval);
  job.fIsoPtDensity = o.density;
  job.fTreeConeAngle = 79;
  job.fBranchCount = 60;
  job.fBaseIsoPointCount = 80;
  job.fIsochroneFrequency = IsochroneFrequencyForLength(o.last);
}

std::string NameOf(const std::vector<std::string>& files) {
  std::string name = std::filesystem::path(files.front()).filename().string();
  if (files.size() > 1) name += " +" + std::to_string(files.size() - 1);
  return name;
}

// Routes through every forecast and prints the table: each forecast's ETA, the spread and the
// track best in the median, which is written as the route files.
int RunEnsemble(const TOptions& o, const std::vector<std::vector<std::string>>& members,
                float lat1, float lon1, float lat2, float lon2) {
  if (o.land == 1 || !o.coast.empty())
    throw ERouterInput("an ensemble routes without land checks: leave out --coast and --land");
  std::vector<std::unique_ptr<TWindCube>> cubes;
  std::vector<const TWindCube*> views;
  std::vector<std::string> names;
  for (const auto& files : members) {
    cubes.push_back(LoadWindCube(files, lat1, lon1, lat2, lon2));
    views.push_back(cubes.back().get());
    names.push_back(NameOf(files));
  }
  std::shared_ptr<TBoatPolarsDatabase> polars = LoadPolars(o.polars);
  const TDateTime start = o.time.empty()    ? cubes.front()->fTimestamp
                          : o.time == "now" ? NowUTC()
                                            : ParseUtcTime(o.time);
  const TEnsembleResult r = RouteEnsemble(views, names, [&](TRoutingJob& job, const TWindCube& c) {
    SetRoute(job, polars, start, lat1, lon1, lat2, lon2);
    job.fbLandCollision = false;
    SetRunSettings(job, o, (start - c.fTimestamp) * 24.0);
  });
  size_t width = 8;
  for (const std::string& n : names) width = std::max(width, n.size());
  auto pad = [&](const std::string& s) { return s + std::string(width + 2 - s.size(), ' '); };
  std::cout << pad("forecast") << "ETA (UTC)             elapsed h   sailed nm   median through all h\n";
  for (const TEnsembleMember& m : r.Members) {
    std::cout << pad(m.Name);
    if (m.Track.Points.size() < 2) {
      std::cout << "no route" << (m.Error.empty() ? "" : ": " + m.Error) << "\n";
      continue;
    }
    double sailed = 0;
    for (const TWRTrackPoint& p : m.Track.Points) sailed += p.fLengthTo;
    std::cout << IsoUtcText(m.Track.Points.back().fTime) << "  " << Fmt("%9.2f", m.EtaHours)
              << (m.Reached ? " " : "*") << Fmt("  %10.1f", sailed) << "   "
              << (std::isnan(m.MedianThrough) ? std::string("-") : Fmt("%.2f", m.MedianThrough))
              << "\n";
  }
  if (std::isnan(r.Median)) {
    std::cerr << "router: no forecast's route reached the destination\n";
    return 2;
  }
  std::cout << "spread: earliest " << Fmt("%.2f", r.Earliest) << " h, median "
            << Fmt("%.2f", r.Median) << " h, latest " << Fmt("%.2f", r.Latest) << " h\n";
  if (r.BestInMedian >= 0) {
    const TEnsembleMember& best = r.Members[r.BestInMedian];
    std::cout << "best in the median: " << best.Name << " (its track through every forecast: median "
              << Fmt("%.2f", best.MedianThrough) << " h)\n";
    WriteFile(o.out + ".csv", [&](std::ostream& s) { WriteTrackCsv(s, best.Track); });
    WriteFile(o.out + ".gpx", [&](std::ostream& s) { WriteTrackGpx(s, best.Track, "WR_best"); });
  }
  const bool anyShort = std::any_of(r.Members.begin(), r.Members.end(),
                                    [](const TEnsembleMember& m) { return !m.Reached; });
  if (anyShort) std::cout << "* did not reach the destination within the run\n";
  return 0;
}

int Run(int argc, char** argv) {
  const TOptions o = ParseArgs(argc, argv);
  float lat1, lon1, lat2, lon2;
  ParsePosition(o.start, o.east, lat1, lon1);
  ParsePosition(o.dest, o.east, lat2, lon2);
  const std::vector<std::vector<std::string>> members = WindMembers(o.wind);
  if (members.size() > 1) return RunEnsemble(o, members, lat1, lon1, lat2, lon2);

  std::unique_ptr<TWindCube> cube = LoadWindCube(o.wind, lat1, lon1, lat2, lon2);
  std::shared_ptr<TBoatPolarsDatabase> polars = LoadPolars(o.polars);
  const TDateTime start = o.time.empty()    ? cube->fTimestamp
                          : o.time == "now" ? NowUTC()
                                            : ParseUtcTime(o.time);

  // The cube must hold the start and the destination, and the start time.
  int32_t twd;
  float tws;
  const double startHours = (start - cube->fTimestamp) * 24.0;
  // Sampling reads up to the end of the last forecast's interval.
  const double cubeHours = cube->NumForecasts() * cube->fForecastInterval * 24.0;
  if (!(startHours >= 0.0) || startHours >= cubeHours) {
    std::cerr << "router: the wind cube does not cover the start time: it runs from "
              << IsoUtcText(cube->fTimestamp) << " to "
              << IsoUtcText(cube->fTimestamp + cubeHours / 24.0) << "\n";
    return 3;
  }
  for (auto [lat, lon, what] :
       {std::tuple{lat1, lon1, "start"}, std::tuple{lat2, lon2, "destination"}}) {
    if (!cube->getWindForecastSample(lat, lon, startHours, twd, tws)) {
      std::cerr << "router: the wind cube does not cover the " << what << " "
                << PositionText(lat, lon) << "\n";
      return 3;
    }
  }

  TRoutingJob job;
  job.SetOwnedWindCube(std::move(cube));
  SetRoute(job, polars, start, lat1, lon1, lat2, lon2);
  SetRunSettings(job, o, startHours);
  job.fbLandCollision = !o.coast.empty() && o.land != 0;

  if (job.fbLandCollision) {
    TCoastResolution resolution, fileResolution;
    double ms = 0;
    TCoastlineSet coast = LoadCoastlineFor(o.coast, lat1, lon1, lat2, lon2, o.coastRes, resolution,
                                           fileResolution, ms);
    const TCoastLandTest land(coast.List(fileResolution));
    if (fileResolution != resolution) coast.List(resolution) = coast.List(fileResolution);
    // The best track is held to the high resolution whatever the search used.
    if (!coast.fCHTVectorChart_Hi) coast.fCHTVectorChart_Hi = LoadHighCoastline(o.coast);
    if (land.IsLand(lat1, lon1))
      throw ERouterInput("the start " + PositionText(lat1, lon1) + " is on land");
    if (land.IsLand(lat2, lon2))
      throw ERouterInput("the destination " + PositionText(lat2, lon2) + " is on land");
    const int32_t polys = job.BuildPolygonCache(coast);
    if (!o.quiet)
      std::cerr << "router: " << CoastlineFileName(fileResolution) << " read in " << Fmt("%.0f", ms)
                << " ms, polys:" << polys << "\n";
  } else if (!o.quiet) {
    std::cerr << "router: no terrain nearby (no land checks)\n";
  }

  if (!o.quiet) {
    job.fProgressIsoFrequency = 6;
    job.OnProgress = [](TRoutingJob& j, float hour, double percent) {
      std::cerr << "router: " << Fmt("%4.0f", percent) << "% iso=" << hour
                << "h points=" << j.fWRCalc.fPoints.size() << "\n";
    };
  }
  job.Execute();
  if (!o.quiet)
    for (const std::string& line : job.fLog) std::cerr << "  " << line << "\n";
  if (job.fStatus == 2) {
    std::cerr << "router: routing failed: " << job.fErrorMessage << "\n";
    return 2;
  }

  TWRBestTrack track = job.BestTrack();
  // The isochrone file holds every isochrone, not only the labelled ones.
  const int32_t frequency = job.fIsochroneFrequency;
  job.fIsochroneFrequency = 0;
  const TWRIsochroneSet isochrones = job.Isochrones();
  job.fIsochroneFrequency = frequency;

  if (track.Points.size() < 2) {
    std::cerr << "router: no route: no leg could be sailed from the start\n";
    return 2;
  }
  WriteFile(o.out + ".csv", [&](std::ostream& s) { WriteTrackCsv(s, track); });
  WriteFile(o.out + ".gpx", [&](std::ostream& s) { WriteTrackGpx(s, track, "WR_best"); });
  WriteFile(o.out + "_isochrones.geojson", [&](std::ostream& s) {
    WriteIsochronesGeoJson(s, isochrones, track, job.fWindsTimestamp);
  });

  const std::vector<TwrPoint*> best = job.FinalTrack();
  const TwrPoint* end = best.back();
  const bool reached = end->gcDistanceToDestination < 1.0f;
  std::cout << (reached ? "ETA " : "best reach ") << IsoUtcText(end->fTrackTime) << "  elapsed "
            << Fmt("%.2f", (end->fTrackTime - start) * 24.0) << " h  sailed "
            << Fmt("%.1f", end->TrackLength()) << " nm  great circle "
            << Fmt("%.1f", job.fWRCalc.LGCDistance()) << " nm  isochrones "
            << job.fWRCalc.fIsochronesList.size() << "  points " << job.fWRCalc.fPoints.size()
            << "  run time " << Fmt("%.2f", job.fCalcSeconds) << " s\n";
  if (reached) return 0;

  // Why did the run stop short? Wind at the best point when the run ended?
  const TDateTime endHours = (end->fTrackTime - job.fWindsTimestamp) * 24.0;
  if (!job.WindCube()->getWindForecastSample(end->Lat, end->Lon, endHours + job.fIsoInterval, twd,
                                             tws)) {
    std::cerr << "router: the wind cube does not cover the route: no wind beyond "
              << PositionText(end->Lat, end->Lon) << " at " << IsoUtcText(end->fTrackTime) << "; "
              << Fmt("%.1f", end->gcDistanceToDestination) << " nm to go\n";
    return 3;
  }
  if (!job.fWRCalc.fStopReason.empty() && job.fWRCalc.fStopReason != "no tracks left") {
    std::cerr << "router: destination not reached: " << job.fWRCalc.fStopReason << " ("
              << Fmt("%.1f", end->gcDistanceToDestination)
              << " nm to go); the best partial track was written\n";
    return job.fWRCalc.fStopReason == "the wind cube ends" ? 3 : 2;
  }
  std::cerr << "router: destination not reached within " << o.last << " h ("
            << Fmt("%.1f", end->gcDistanceToDestination)
            << " nm to go); the best partial track was written\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const ERouterNoWindCover& e) {
    std::cerr << "router: " << e.what() << "\n";
    return 3;
  } catch (const ERouterInput& e) {
    std::cerr << "router: " << e.what() << "\n";
    if (argc <= 1) std::cerr << kUsage;
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "router: " << e.what() << "\n";
    return 1;
  }
}
