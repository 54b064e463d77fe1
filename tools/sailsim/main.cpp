// sailsim: the sailing scene without a window. Builds the scene, releases the boat (or keeps it
// moored), sets the wind, sails and controls or an autopilot mode, runs a simulated duration in
// 1/30 s physics steps with frame-sized steps, and prints a CSV time series or a summary of the
// steady state. The polar sweep mode writes the boat's velocity prediction.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim_runner.h"
#include "manoeuvre.h"
#include "sweep.h"
#include "tools/tool_args.h"
#ifdef SAILSIM_ROUTES
#include <algorithm>
#include <fstream>

#include "route_sail.h"
#include "router_inputs.h"
#endif

namespace {

const char* kHelp = R"(usage: sailsim [options]

Runs the sailing scene headless. Same arguments, same output, byte for byte.

Run options:
  --moored            keep the boat on its anchor (default: released)
  --tws KNOTS         true wind speed (default 15)
  --twd DEG           direction the true wind comes FROM, degrees (default 90)
  --course DEG        heading of the boat at the start, degrees (default: the course that puts
                      the autopilot's TWA target on the bow, else 0)
  --sail NAME         bow sail: jib, genoa, spi or main (main only) (default jib)
  --bow-sheet V       bow sheet value 0..1, 0 hard in, 1 eased (default 0.15)
  --main-sheet V      main sheet value 0..1 (default 0.25)
  --outhaul M         main outhaul length, metres (default 0.75)
  --rudder V          rudder value 0..1, 0.5 amidships (default 0.5)
  --autopilot MODE    off, course or twa (default off)
  --target DEG        autopilot target: course, or signed TWA (positive: wind from starboard)
  --duration S        simulated seconds to run (default 120)
  --frame S           length of one frame (one Step call), seconds (default 0.0166667 = 1/60)
  --no-thin-airfoil   segment forces only (no whole-sail estimate blended in)
  --csv               print a CSV time series instead of the summary: time (s), latitude,
                      longitude (degrees, longitude positive WEST), speed over ground (knots),
                      course, heel (negative: to port), signed TWA and AWA (positive: wind from
                      starboard), AWS (knots), signed leeway (negative: slipping to port), rudder
                      angle (degrees), bow and main sheet lengths (m)
  --every S           CSV sample interval, simulated seconds (default 1)
  --average S         summary: average over the last S seconds (default 30)

Polar sweep (velocity prediction):
  --polar             sweep every TWS of --tws-list and every TWA of --twa-range (the angle of
                      the boat's track, leeway included), holding the angle with the autopilot
                      and searching the sheets for each bow sail; speeds through the water
  --tws-list LIST     comma-separated knots (default 6,10,15,20)
  --twa-range A:B:S   first, last and step of the wind angles, degrees (default 30:180:10)
  --sails LIST        bow sails to try (default jib,genoa,spi,main)
  --settle S          simulated seconds before measuring (default 150)
  --measure S         simulated seconds averaged (default 240)
  --threads N         worker threads (default: one per core)
  --format F          table (speed and best sail) or tsv (polar tables) (default table)
  --quiet             no progress lines on stderr
  --smooth FILE       instead of sweeping, read a sweep's tsv output and print it with every
                      curve single-peaked in the wind angle and never slower in more wind

Tacks and gybes (what a manoeuvre costs):
  --tack, --gybe      settle at --target degrees of TWA (default 42 for a tack, 150 for a gybe)
                      on starboard with the given sheets, then tack or gybe to port: the bow
                      sheet is eased to --eased-sheet through the turn and trimmed back on the
                      new course; prints the speeds, the turn and recovery times and the
                      distance and seconds lost against sailing on
  --eased-sheet V     bow sheet through the turn (default 0.6)
  --penalties         for every TWS of --tws-list, a tack at --target (default 42) and a gybe at
                      150 with the sail and sheets the polar sweep's search finds fastest there
                      (--sails, --settle, --measure, --threads as for the sweep); prints each
                      and the mean seconds lost per tack and per gybe

Sailing a route (the physics boat on the router's track through the wind cube):
  --route FILE        the router's CSV or GPX output; the boat starts at its first point
  --wind FILE         the wind cube: FWF, the wind server's text form or GRIB2 (repeat --wind
                      for one GRIB2 file per forecast time)
  --start-time T      UTC start "yyyy-mm-dd hh:nn" (default: the route's first time); every
                      routed time moves with it
  --out PREFIX        also write the sailed track as PREFIX.csv and PREFIX.gpx
  The sheets and the bow sail come from the polar sweep's search (--sails, --settle, --measure)
  for each wind angle and speed met. Prints the per-leg table, routed against sailed.

  --help              this text
)";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "sailsim: %s\n", message.c_str());
  std::exit(2);
}

// The strongest true wind the tools take: the polars' own limit.
constexpr double kMaxWindKnots = 100;

std::string FormatG(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

double Number(const char* text, const char* option) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v))
    Fail(std::string("not a number for ") + option + ": " + text);
  return v;
}

TBowSailType SailFrom(const std::string& name) {
  if (name == "jib") return bstJib;
  if (name == "genoa") return bstGenoa;
  if (name == "spi") return bstSpi;
  if (name == "main") return bstMainOnly;
  Fail("unknown sail: " + name + " (jib, genoa, spi or main)");
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, sep)) out.push_back(item);
  return out;
}

void PrintCsvHeader() {
  std::printf(
      "time_s,latitude,longitude,sog_kn,course_deg,heel_deg,twa_deg,awa_deg,aws_kn,leeway_deg,"
      "rudder_deg,bow_sheet_m,main_sheet_m\n");
}

void PrintCsvRow(const TSimSample& s) {
  std::printf("%.3f,%.7f,%.7f,%.3f,%.2f,%.2f,%.2f,%.2f,%.3f,%.2f,%.2f,%.3f,%.3f\n", s.time, s.lat,
              s.lon, s.sogKnots, s.course, s.heel, s.signedTWA, s.AWA, s.AWS, s.leeway,
              s.rudderAngle, s.bowSheetLength, s.mainSheetLength);
}

// Mean of angles, degrees (wraps correctly around 0/360).
struct TAngleMean {
  double sx = 0, sy = 0;
  void Add(double deg) {
    sx += std::cos(deg * M_PI / 180.0);
    sy += std::sin(deg * M_PI / 180.0);
  }
  double Value() const {
    double d = std::atan2(sy, sx) * 180.0 / M_PI;
    if (d < 0) d += 360.0;
    return d;
  }
};

#ifdef SAILSIM_ROUTES
int SailRouteCommand(const std::string& routeFile, const std::vector<std::string>& windFiles,
                     const std::string& startTime, const std::string& out, TSweepOptions trim,
                     double frameSeconds) {
  try {
    const std::vector<TRoutePoint> route = ReadRouteFile(routeFile);
    float lat1 = 90, lat2 = -90, lon1 = 360, lon2 = -360;
    for (const TRoutePoint& p : route) {
      lat1 = std::min(lat1, float(p.lat)), lat2 = std::max(lat2, float(p.lat));
      lon1 = std::min(lon1, float(p.lon)), lon2 = std::max(lon2, float(p.lon));
    }
    const std::unique_ptr<TWindCube> cube = LoadWindCube(windFiles, lat1, lon1, lat2, lon2, 2.0);
    TRouteSailOptions o;
    trim.frameSeconds = o.frameSeconds = frameSeconds;
    trim.progress = false;
    o.trim = trim;
    const TDateTime start = startTime.empty() ? route.front().time : ParseUtcTime(startTime);
    const TRouteSailResult r = SailRoute(route, *cube, start, o);
    std::ostringstream table;
    WriteLegTable(table, r);
    std::fputs(table.str().c_str(), stdout);
    if (!out.empty()) {
      std::ofstream csv(out + ".csv"), gpx(out + ".gpx");
      WriteSailedCsv(csv, r);
      WriteSailedGpx(gpx, r, "sailed");
      if (!csv || !gpx) Fail("cannot write " + out + ".csv or " + out + ".gpx");
    }
    return r.arrived ? 0 : 1;
  } catch (const Exception& e) {
    Fail(e.Message());
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  TSimSetup setup;
  TSweepOptions sweep;
  double duration = 120.0, every = 1.0, average = 30.0;
  bool csv = false, polar = false, courseGiven = false, targetGiven = false;
  bool penalties = false;
  int manoeuvre = 0;  // 1 tack, 2 gybe
  double easedSheet = TManoeuvreOptions().easedBowSheet;
  std::string smoothFile;
  std::string routeFile, startTime, outPrefix;
  std::vector<std::string> windFiles;
  std::string format = "table";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&] {
      return tool_args::NextArg(argc, argv, i, [&] { Fail("missing value for " + a); });
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--moored") {
      setup.released = false;
    } else if (a == "--tws") {
      setup.twsKnots = Number(value(), "--tws");
    } else if (a == "--twd") {
      setup.twdDeg = Number(value(), "--twd");
    } else if (a == "--course") {
      setup.initialCourse = Number(value(), "--course");
      courseGiven = true;
    } else if (a == "--sail") {
      setup.bowSail = SailFrom(value());
    } else if (a == "--bow-sheet") {
      setup.bowSheet = Number(value(), "--bow-sheet");
    } else if (a == "--main-sheet") {
      setup.mainSheet = Number(value(), "--main-sheet");
    } else if (a == "--outhaul") {
      setup.outhaul = Number(value(), "--outhaul");
    } else if (a == "--rudder") {
      setup.rudder = Number(value(), "--rudder");
    } else if (a == "--autopilot") {
      const std::string m = value();
      if (m == "off")
        setup.autopilot = TSimSetup::apOff;
      else if (m == "course")
        setup.autopilot = TSimSetup::apCourse;
      else if (m == "twa")
        setup.autopilot = TSimSetup::apTWA;
      else
        Fail("unknown autopilot mode: " + m + " (off, course or twa)");
    } else if (a == "--target") {
      setup.autopilotTarget = Number(value(), "--target");
      targetGiven = true;
    } else if (a == "--tack") {
      manoeuvre = 1;
    } else if (a == "--gybe") {
      manoeuvre = 2;
    } else if (a == "--eased-sheet") {
      easedSheet = Number(value(), "--eased-sheet");
    } else if (a == "--penalties") {
      penalties = true;
    } else if (a == "--duration") {
      duration = Number(value(), "--duration");
    } else if (a == "--frame") {
      setup.frameSeconds = Number(value(), "--frame");
      sweep.frameSeconds = setup.frameSeconds;
    } else if (a == "--no-thin-airfoil") {
      setup.thinAirfoil = false;
    } else if (a == "--csv") {
      csv = true;
    } else if (a == "--every") {
      every = Number(value(), "--every");
    } else if (a == "--average") {
      average = Number(value(), "--average");
    } else if (a == "--polar") {
      polar = true;
    } else if (a == "--tws-list") {
      sweep.twsList.clear();
      for (const std::string& s : Split(value(), ','))
        sweep.twsList.push_back(Number(s.c_str(), "--tws-list"));
    } else if (a == "--twa-range") {
      const std::vector<std::string> p = Split(value(), ':');
      if (p.size() != 3) Fail("--twa-range wants FIRST:LAST:STEP");
      sweep.twaFrom = Number(p[0].c_str(), "--twa-range");
      sweep.twaTo = Number(p[1].c_str(), "--twa-range");
      sweep.twaStep = Number(p[2].c_str(), "--twa-range");
      if (sweep.twaStep <= 0) Fail("--twa-range step must be positive");
    } else if (a == "--sails") {
      sweep.sails.clear();
      for (const std::string& s : Split(value(), ',')) sweep.sails.push_back(SailFrom(s));
    } else if (a == "--settle") {
      sweep.settleSeconds = Number(value(), "--settle");
    } else if (a == "--measure") {
      sweep.measureSeconds = Number(value(), "--measure");
    } else if (a == "--threads") {
      sweep.threads = static_cast<int>(Number(value(), "--threads"));
    } else if (a == "--format") {
      format = value();
      if (format != "table" && format != "tsv") Fail("unknown format: " + format);
    } else if (a == "--route") {
      routeFile = value();
    } else if (a == "--wind") {
      windFiles.push_back(value());
    } else if (a == "--start-time") {
      startTime = value();
    } else if (a == "--out") {
      outPrefix = value();
    } else if (a == "--quiet") {
      sweep.progress = false;
    } else if (a == "--smooth") {
      smoothFile = value();
    } else {
      Fail("unknown option: " + a + " (see --help)");
    }
  }
  if (setup.frameSeconds <= 0 || setup.frameSeconds > 10) Fail("--frame must be in (0, 10]");
  if (duration < 0) Fail("--duration must not be negative");
  if (every <= 0) Fail("--every must be positive");
  // Values outside what a sailor can set are refused, not clamped into a plausible answer.
  auto within = [](double v, double lo, double hi, const char* what) {
    if (!(v >= lo && v <= hi))
      Fail(std::string(what) + " out of range " + FormatG(lo) + ".." + FormatG(hi) + ": " + FormatG(v));
  };
  within(setup.twsKnots, 0, kMaxWindKnots, "--tws");
  for (double tws : sweep.twsList) within(tws, 0, kMaxWindKnots, "--tws-list");
  within(setup.bowSheet, 0, 1, "--bow-sheet");
  within(setup.mainSheet, 0, 1, "--main-sheet");
  within(setup.rudder, 0, 1, "--rudder");
  within(sweep.twaFrom, 0, 180, "--twa-range");
  within(sweep.twaTo, sweep.twaFrom, 180, "--twa-range LAST (from FIRST)");

  if (!smoothFile.empty()) {
    std::ifstream in(smoothFile);
    if (!in) Fail("cannot read " + smoothFile);
    std::stringstream text;
    text << in.rdbuf();
    TSweepResult r;
    std::string error;
    if (!ReadSweepTSV(text.str(), r, error)) Fail(smoothFile + ": " + error);
    SmoothSweep(r);
    std::fputs(FormatSweepTSV(r).c_str(), stdout);
    return 0;
  }

  if (!routeFile.empty()) {
#ifdef SAILSIM_ROUTES
    if (windFiles.empty()) Fail("--route needs --wind");
    sweep.outhaul = setup.outhaul;
    sweep.thinAirfoil = setup.thinAirfoil;
    // One physics step a frame unless told otherwise: routes are long.
    const bool frameGiven = setup.frameSeconds != TSimSetup().frameSeconds;
    return SailRouteCommand(routeFile, windFiles, startTime, outPrefix, sweep,
                            frameGiven ? setup.frameSeconds : 1.0 / 30.0);
#else
    Fail("this sailsim was built without the router's readers: no --route");
#endif
  }

  if (manoeuvre != 0 || penalties) {
    TManoeuvreOptions m;
    m.frameSeconds = setup.frameSeconds;
    m.thinAirfoil = setup.thinAirfoil;
    m.easedBowSheet = easedSheet;
    if (manoeuvre != 0) {
      m.tws = setup.twsKnots;
      m.twa = targetGiven ? std::fabs(setup.autopilotTarget) : (manoeuvre == 1 ? 42.0 : kGybeTWA);
      if ((manoeuvre == 1) != (m.twa < 90.0)) Fail("a tack is sailed below 90 degrees, a gybe above");
      m.sail = setup.bowSail;
      m.bowSheet = setup.bowSheet;
      m.mainSheet = setup.mainSheet;
      std::fputs(FormatManoeuvre(m, RunManoeuvre(m)).c_str(), stdout);
      return 0;
    }
    sweep.outhaul = setup.outhaul;
    sweep.thinAirfoil = setup.thinAirfoil;
    sweep.progress = false;
    const TPenalties p = MeasurePenalties(sweep, m, targetGiven ? std::fabs(setup.autopilotTarget) : 42.0);
    std::fputs(p.text.c_str(), stdout);
    std::printf("tackpenalty=%.0f gybepenalty=%.0f\n", p.tackSeconds, p.gybeSeconds);
    return 0;
  }

  if (polar) {
    sweep.outhaul = setup.outhaul;
    sweep.thinAirfoil = setup.thinAirfoil;
    const TSweepResult r = RunPolarSweep(sweep);
    std::fputs((format == "tsv" ? FormatSweepTSV(r) : FormatSweepTable(r)).c_str(), stdout);
    return 0;
  }

  if (!courseGiven && setup.autopilot == TSimSetup::apTWA) {
    double c = setup.twdDeg - setup.autopilotTarget;  // signed TWA = TWD - course
    setup.initialCourse = std::fmod(c + 720.0, 360.0);
  } else if (!courseGiven && setup.autopilot == TSimSetup::apCourse) {
    setup.initialCourse = setup.autopilotTarget;
  }
  TSimRunner run(setup);
  if (csv) {
    PrintCsvHeader();
    PrintCsvRow(run.Sample());
    const long samples = std::lround(std::floor(duration / every + 1e-9));
    for (long k = 1; k <= samples; ++k) {
      run.RunUntil(k * every);
      PrintCsvRow(run.Sample());
    }
    return 0;
  }
  // One sample a second over the last `average` seconds.
  const long seconds = std::lround(std::floor(duration + 1e-9));
  const long first = std::max(1L, seconds - std::lround(std::floor(average + 1e-9)) + 1);
  double n = 0, sog = 0, heel = 0, twa = 0, leeway = 0, rudder = 0, vmg = 0, aws = 0;
  TAngleMean course;
  for (long k = first; k <= seconds; ++k) {
    run.RunUntil(double(k));
    const TSimSample s = run.Sample();
    n += 1;
    sog += s.sogKnots;
    heel += s.heel;
    twa += s.signedTWA;
    leeway += s.leeway;
    rudder += s.rudderAngle;
    vmg += s.vmgKnots;
    aws += s.AWS;
    course.Add(s.course);
  }
  run.RunUntil(duration);
  if (n == 0) n = 1;
  const TSimSample end = run.Sample();
  std::printf(
      "t=%.0fs sog=%.2fkn course=%.1f heel=%.1f twa=%.1f aws=%.2fkn leeway=%.1f rudder=%.1f "
      "vmg=%.2fkn sail=%s lat=%.6f lon=%.6f\n",
      end.time, sog / n, course.Value(), heel / n, twa / n, aws / n, leeway / n, rudder / n,
      vmg / n, SailLabel(setup.bowSail).c_str(), end.lat, end.lon);
  return 0;
}
