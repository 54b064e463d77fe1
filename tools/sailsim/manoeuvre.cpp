#include "manoeuvre.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "sim/sim_runner.h"
#include "sweep.h"
#include "util/units.h"

namespace {

// Samples, seconds of simulated time.
constexpr double kSample = 0.5;

// The steady speed (knots, sampled) and the metres made good along y over the next `seconds`.
struct TSteady {
  double knots = 0.0, metresPerSecond = 0.0;
  double signedTWA = 0.0;  // mean, degrees
};

TSteady Steady(TSimRunner& run, double seconds, double toward) {
  const double t0 = run.Time(), y0 = run.Boat().getBoatPosition().y;
  double speed = 0.0, twa = 0.0;
  int n = 0;
  for (double t = t0 + kSample; t <= t0 + seconds + 1e-9; t += kSample) {
    run.RunUntil(t);
    const TSimSample m = run.Sample();
    speed += m.sogKnots;
    twa += m.signedTWA;
    ++n;
  }
  TSteady s;
  s.knots = n ? speed / n : 0.0;
  s.signedTWA = n ? twa / n : 0.0;
  s.metresPerSecond = toward * (run.Boat().getBoatPosition().y - y0) / (run.Time() - t0);
  return s;
}

}  // namespace

TManoeuvreResult RunManoeuvre(const TManoeuvreOptions& o) {
  TManoeuvreResult r;
  r.gybe = o.twa >= 90.0;
  // Wind from the north (TWD 0): towards the wind is +y.
  TSimSetup s;
  s.released = true;
  s.twsKnots = o.tws;
  s.twdDeg = 0.0;
  s.bowSail = o.sail;
  s.bowSheet = o.bowSheet;
  s.mainSheet = o.mainSheet;
  s.autopilot = TSimSetup::apTWA;
  s.autopilotTarget = o.twa;
  s.initialCourse = std::fmod(720.0 - o.twa, 360.0);
  s.frameSeconds = o.frameSeconds;
  s.thinAirfoil = o.thinAirfoil;
  TSimRunner run(s);
  TSailboat& boat = run.Boat();
  const double toward = r.gybe ? -1.0 : 1.0;  // sign of the useful direction along y

  // Steady on starboard.
  run.RunUntil(o.settleSeconds - o.measureSeconds);
  const TSteady before = Steady(run, o.measureSeconds, toward);
  r.speedBefore = before.knots;
  r.vmgBefore = before.metresPerSecond * kKnotsPerMetrePerSecond;
  r.minimumSpeed = r.speedBefore;
  const double tStart = run.Time();
  const double yStart = boat.getBoatPosition().y;

  // Over to port and back to starboard: the second manoeuvre starts from what the first left, and
  // the boat's two boards need not be quite alike, so the speeds are compared on the same board.
  bool allDone = true;
  double turn = 0.0, recover = 0.0;
  for (const double side : {-1.0, 1.0}) {
    const double target = side * o.twa;
    const double t0 = run.Time();
    // Helm over: the target goes to the other board. The bow sheet is let go as the bow (a gybe:
    // the stern) passes through the wind, and trimmed on the new side once she is on her course.
    boat.AutoPilot().setTWA(target);
    bool eased = false, trimmed = false, recovered = false;
    for (double t = t0 + kSample; t <= t0 + o.afterSeconds + 1e-9; t += kSample) {
      run.RunUntil(t);
      const TSimSample m = run.Sample();
      const double fromWind = r.gybe ? 180.0 - std::fabs(m.signedTWA) : std::fabs(m.signedTWA);
      if (!eased && (fromWind < kEaseDeg || m.signedTWA * side > 0.0)) {
        eased = true;
        run.Scene().SetBowSheetValue(std::max(o.bowSheet, o.easedBowSheet));
      }
      if (!trimmed && std::fabs(m.signedTWA - target) <= kOnCourseDeg) {
        trimmed = true;
        turn = std::max(turn, t - t0);
        run.Scene().SetBowSheetValue(o.bowSheet);
      }
      r.minimumSpeed = std::min(r.minimumSpeed, m.sogKnots);
      if (trimmed && !recovered && m.sogKnots >= 0.9 * r.speedBefore) {
        recovered = true;
        recover = std::max(recover, t - t0);
      }
    }
    allDone = allDone && trimmed && recovered;
  }
  const double elapsed = run.Time() - tStart;
  const double made = toward * (boat.getBoatPosition().y - yStart);
  // The last stretch, steady again on starboard.
  const TSteady after = Steady(run, o.measureSeconds, toward);
  r.speedAfter = after.knots;
  r.turnSeconds = allDone ? turn : -1.0;
  r.recoverSeconds = allDone ? recover : -1.0;
  r.metresLost = 0.5 * (before.metresPerSecond * elapsed - made);
  r.secondsLost = before.metresPerSecond > 0.0 ? r.metresLost / before.metresPerSecond : 0.0;
  // Back on her course: the mean angle of the last stretch (the autopilot weaves a few degrees
  // either side upwind, so one sample can stand 5 degrees off).
  r.completed = allDone && std::fabs(after.signedTWA - o.twa) <= kOnCourseDeg &&
                std::fabs(r.speedAfter - r.speedBefore) <= 0.02 * r.speedBefore;
  return r;
}

std::string FormatManoeuvre(const TManoeuvreOptions& o, const TManoeuvreResult& r) {
  char line[400];
  std::snprintf(line, sizeof line,
                "%s tws=%.1fkn twa=%.0f before=%.2fkn vmg=%.2fkn min=%.2fkn after=%.2fkn "
                "turn=%.1fs back90=%.1fs lost=%.1fm lost_s=%.1f %s\n",
                r.gybe ? "gybe" : "tack", o.tws, o.twa, r.speedBefore, r.vmgBefore, r.minimumSpeed,
                r.speedAfter, r.turnSeconds, r.recoverSeconds, r.metresLost, r.secondsLost,
                r.completed ? "completed" : "NOT COMPLETED");
  return line;
}

namespace {

// Runs job(i) for i in [0, count) on at most `threads` threads (0: one per core).
template <class F>
void ForEachParallel(size_t count, int threads, F job) {
  int n = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
  n = std::max(1, std::min<int>(n, static_cast<int>(count)));
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < n; ++t)
    pool.emplace_back([&] {
      for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
    });
  for (std::thread& t : pool) t.join();
}

}  // namespace

TPenalties MeasurePenalties(const TSweepOptions& search, const TManoeuvreOptions& base,
                            double tackTWA) {
  TPenalties p;
  // The sweep's sheet search for every wind speed, angle (the tack's and the gybe's) and sail.
  struct TCell {
    double tws, twa;
    TBowSailType sail;
    TSweepCell best;
  };
  std::vector<TCell> cells;
  for (double tws : search.twsList)
    for (double twa : {tackTWA, kGybeTWA})
      for (TBowSailType sail : search.sails) cells.push_back({tws, twa, sail, {}});
  ForEachParallel(cells.size(), search.threads, [&](size_t i) {
    cells[i].best = BestSheets(search, cells[i].tws, cells[i].twa, cells[i].sail);
  });
  // The fastest sail of each (wind speed, angle), its sheets as found.
  std::vector<TManoeuvreOptions> runs;
  for (size_t i = 0; i < cells.size(); i += search.sails.size()) {
    size_t best = i;
    for (size_t j = i; j < i + search.sails.size(); ++j)
      if (cells[j].best.speed > cells[best].best.speed) best = j;
    TManoeuvreOptions m = base;
    m.tws = cells[best].tws;
    m.twa = cells[best].twa;
    m.sail = cells[best].sail;
    m.bowSheet = cells[best].best.bowSheet;
    m.mainSheet = cells[best].best.mainSheet;
    runs.push_back(m);
  }
  std::vector<TManoeuvreResult> results(runs.size());
  ForEachParallel(runs.size(), search.threads, [&](size_t i) { results[i] = RunManoeuvre(runs[i]); });
  int tacks = 0, gybes = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    p.text += FormatManoeuvre(runs[i], results[i]);
    if (results[i].gybe) {
      p.gybeSeconds += results[i].secondsLost;
      ++gybes;
    } else {
      p.tackSeconds += results[i].secondsLost;
      ++tacks;
    }
  }
  if (tacks) p.tackSeconds /= tacks;
  if (gybes) p.gybeSeconds /= gybes;
  return p;
}
