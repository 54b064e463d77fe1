#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "sim/sim_runner.h"
#include "sweep.h"
#include "util/angles.h"

namespace {

// The true wind angle of the boat's track through the water, degrees [0, 180]: the heading's
// angle opened by the leeway (a boat slipping to leeward sails a wider angle than she heads).
double TrackTWA(const TSimSample& m) { return std::fabs(Normalized180(m.signedTWA - m.leeway)); }

// Tracks within this many degrees of dead downwind are held by heading: there the leeway is nil
// and the sign of the angle flickers.
constexpr double kHeadingHeldFrom = 170.0;

// Mean speed (knots) and track angle of one steady run on starboard tack whose track through the
// water makes `twa` with the true wind: the polar's speed at an angle is what the router draws
// along the track, so the autopilot's heading target is set off by the leeway (and by the pilot's
// own standing error), measured twice while settling.
TSweepCell SteadyRun(const TSweepOptions& o, double tws, double twa, TBowSailType sail,
                     double bowSheet, double mainSheet) {
  TSimSetup s;
  s.released = true;
  s.twsKnots = tws;
  s.twdDeg = 0.0;
  s.bowSail = sail;
  s.bowSheet = bowSheet;
  s.mainSheet = mainSheet;
  s.outhaul = o.outhaul;
  s.autopilot = TSimSetup::apTWA;
  s.autopilotTarget = twa;
  s.initialCourse = std::fmod(720.0 - twa, 360.0);  // signed TWA = TWD - course, TWD = 0
  s.frameSeconds = o.frameSeconds;
  s.thinAirfoil = o.thinAirfoil;
  TSimRunner run(s);
  const double sample = 0.5;
  // Mean track angle over the next `seconds`.
  auto meanTrackTWA = [&](double seconds) {
    const double t0 = run.Time();
    double sum = 0;
    int n = 0;
    for (double t = t0 + sample; t <= t0 + seconds + 1e-9; t += sample, ++n) {
      run.RunUntil(t);
      sum += TrackTWA(run.Sample());
    }
    return n ? sum / n : twa;
  };
  // Settling: a minute under way, then twice half a minute's mean track angle against the wanted
  // one, each correction given time to take hold before the next look or the measurement.
  double target = twa;
  if (twa < kHeadingHeldFrom && o.settleSeconds >= kTrackCorrectionSettle) {
    for (double at : {o.settleSeconds - 90.0, o.settleSeconds - 50.0}) {
      run.RunUntil(at);
      target = std::clamp(target + twa - meanTrackTWA(30.0), twa - kMostTrackCorrection,
                          twa + kMostTrackCorrection);
      run.Boat().AutoPilot().setTWA(target);
    }
  }
  run.RunUntil(o.settleSeconds);
  TSweepCell cell;
  cell.bowSheet = bowSheet;
  cell.mainSheet = mainSheet;
  int n = 0;
  double speed = 0, held = 0;
  const long samples = std::lround(std::floor(o.measureSeconds / sample + 1e-9));
  for (long k = 1; k <= samples; ++k) {
    run.RunUntil(o.settleSeconds + k * sample);
    const TSimSample m = run.Sample();
    speed += m.sogKnots;
    held += TrackTWA(m);
    ++n;
  }
  cell.speed = n ? speed / n : 0.0;
  cell.twaHeld = n ? held / n : 0.0;
  return cell;
}

}  // namespace

// Every pair of sheet values of a grid (the sails can settle into different shapes, so the
// speed is not smooth in the sheets and a local search gets caught), main only: the main sheet;
// then a finer look around the best pair.
// A run that let the boat fall off (or round up) more than this, degrees of mean TWA, was not
// sailing at the cell's angle: its speed belongs to another angle.
constexpr double kHeldTolerance = 5.0;

// Runs that held the angle beat those that did not; among equals the faster wins.
bool Better(const TSweepCell& c, const TSweepCell& best, double twa) {
  const bool held = std::fabs(c.twaHeld - twa) <= kHeldTolerance;
  const bool bestHeld = std::fabs(best.twaHeld - twa) <= kHeldTolerance;
  if (held != bestHeld) return held;
  return c.speed > best.speed;
}

TSweepCell BestSheets(const TSweepOptions& o, double tws, double twa, TBowSailType sail) {
  // Nothing in the model makes a spinnaker collapse when it is sheeted close to the wind, and it
  // sailed faster than the genoa at TWA 40: no speed for it there, as on a real boat.
  if (sail == bstSpi && twa < kSpinnakerLowestTWA) return TSweepCell{};
  const double grid[] = {0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95};
  TSweepCell best;
  best.speed = -1e9;
  best.twaHeld = 1e9;
  for (double b : grid) {
    for (double m : grid) {
      const TSweepCell c = SteadyRun(o, tws, twa, sail, b, m);
      if (Better(c, best, twa)) best = c;
    }
    if (sail == bstMainOnly) break;  // the bow sheet does nothing
  }
  // A third and two thirds of a grid step either way of the best pair, one sheet at a time.
  const double bow = best.bowSheet, main = best.mainSheet;
  for (double d : {-0.1, -0.05, 0.05, 0.1}) {
    const TSweepCell c = SteadyRun(o, tws, twa, sail, bow, std::clamp(main + d, 0.0, 1.0));
    if (Better(c, best, twa)) best = c;
  }
  if (sail != bstMainOnly) {
    const double main2 = best.mainSheet;
    for (double d : {-0.1, -0.05, 0.05, 0.1}) {
      const TSweepCell c = SteadyRun(o, tws, twa, sail, std::clamp(bow + d, 0.0, 1.0), main2);
      if (Better(c, best, twa)) best = c;
    }
  }
  // A sail none of whose runs held the angle sails no speed there: its fastest run fell off (or
  // rounded up) to another angle, and its speed belongs to that one.
  if (best.speed < 0 || std::fabs(best.twaHeld - twa) > kHeldTolerance) best.speed = 0;
  return best;
}


std::string SailLabel(TBowSailType t) {
  switch (t) {
    case bstJib:
      return "jib";
    case bstGenoa:
      return "genoa";
    case bstSpi:
      return "spi";
    case bstMainOnly:
      return "main";
  }
  return "?";
}

bool SailFromLabel(const std::string& label, TBowSailType& sail) {
  for (TBowSailType t : {bstJib, bstGenoa, bstSpi, bstMainOnly})
    if (SailLabel(t) == label) {
      sail = t;
      return true;
    }
  return false;
}

TSweepResult RunPolarSweep(const TSweepOptions& o) {
  TSweepResult r;
  r.tws = o.twsList;
  for (double a = o.twaFrom; a <= o.twaTo + 1e-9; a += o.twaStep) r.twa.push_back(a);
  r.sails = o.sails;
  r.cells.assign(r.sails.size(), std::vector<std::vector<TSweepCell>>(
                                     r.twa.size(), std::vector<TSweepCell>(r.tws.size())));
  struct TJob {
    size_t sail, twa, tws;
  };
  std::vector<TJob> jobs;
  for (size_t s = 0; s < r.sails.size(); ++s)
    for (size_t a = 0; a < r.twa.size(); ++a)
      for (size_t w = 0; w < r.tws.size(); ++w) jobs.push_back({s, a, w});
  std::atomic<size_t> next{0}, done{0};
  std::mutex progressMutex;
  int threads = o.threads > 0 ? o.threads : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::max(1, std::min<int>(threads, static_cast<int>(jobs.size())));
  auto worker = [&]() {
    for (;;) {
      const size_t k = next.fetch_add(1);
      if (k >= jobs.size()) return;
      const TJob& j = jobs[k];
      // Each job writes only its own cell.
      r.cells[j.sail][j.twa][j.tws] = BestSheets(o, r.tws[j.tws], r.twa[j.twa], r.sails[j.sail]);
      const size_t d = done.fetch_add(1) + 1;
      if (o.progress) {
        std::lock_guard<std::mutex> lock(progressMutex);
        std::fprintf(stderr, "sailsim: %zu/%zu points (TWS %g TWA %g %s)\n", d, jobs.size(),
                     r.tws[j.tws], r.twa[j.twa], SailLabel(r.sails[j.sail]).c_str());
      }
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return r;
}

namespace {
// Index of the fastest sail for one angle and wind speed.
size_t BestSail(const TSweepResult& r, size_t a, size_t w) {
  size_t best = 0;
  for (size_t s = 1; s < r.sails.size(); ++s)
    if (r.cells[s][a][w].speed > r.cells[best][a][w].speed) best = s;
  return best;
}
}  // namespace

std::string FormatSweepTable(const TSweepResult& r) {
  std::string out = "TWA\\TWS";
  char cell[64];
  for (double w : r.tws) {
    std::snprintf(cell, sizeof cell, "\t%g", w);
    out += cell;
  }
  out += "\n";
  for (size_t a = 0; a < r.twa.size(); ++a) {
    std::snprintf(cell, sizeof cell, "%g", r.twa[a]);
    out += cell;
    for (size_t w = 0; w < r.tws.size(); ++w) {
      if (r.sails.empty()) break;
      const size_t s = BestSail(r, a, w);
      const TSweepCell& c = r.cells[s][a][w];
      std::snprintf(cell, sizeof cell, "\t%.2f %s (%.2f/%.2f)", c.speed,
                    SailLabel(r.sails[s]).c_str(), c.bowSheet, c.mainSheet);
      out += cell;
    }
    out += "\n";
  }
  out += "# cells: best speed in knots, best bow sail (bow sheet/main sheet values)\n";
  return out;
}

std::string FormatSweepTSV(const TSweepResult& r) {
  std::string out;
  char cell[64];
  auto table = [&](const std::string& name, auto speedAt) {
    out += "# " + name + "\n";
    out += "TWA\\TWS";
    for (double w : r.tws) {
      std::snprintf(cell, sizeof cell, "\t%g", w);
      out += cell;
    }
    out += "\n";
    for (size_t a = 0; a < r.twa.size(); ++a) {
      std::snprintf(cell, sizeof cell, "%g", r.twa[a]);
      out += cell;
      for (size_t w = 0; w < r.tws.size(); ++w) {
        std::snprintf(cell, sizeof cell, "\t%.2f", speedAt(a, w));
        out += cell;
      }
      out += "\n";
    }
    out += "\n";
  };
  for (size_t s = 0; s < r.sails.size(); ++s)
    table(SailLabel(r.sails[s]), [&](size_t a, size_t w) { return r.cells[s][a][w].speed; });
  if (!r.sails.empty())
    table("best", [&](size_t a, size_t w) { return r.cells[BestSail(r, a, w)][a][w].speed; });
  return out;
}
