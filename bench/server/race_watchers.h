#pragma once
// Watchers of the live race page for the load benchmark: each watcher polls the race's live
// data every `pollSeconds`, as the page does. They arrive as they would behind nginx: over a small pool
// of keep-alive connections from the proxy's address, each watcher named by its own X-Real-IP
// (the server must trust 127.0.0.1 as a proxy), so every watcher has its own request budget.

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TWatcherStats {
  int64_t fPolls = 0, fFailed = 0, fThrottled = 0;
  std::vector<double> fLatencies;  // ms of each answered poll
};

class TRaceWatchers {
 public:
  TRaceWatchers(int port, std::string path, int watchers, double pollSeconds, int connections = 32)
      : fPort(port),
        fPath(std::move(path)),
        fWatchers(watchers),
        fPollSeconds(pollSeconds),
        fConnections(connections) {}
  ~TRaceWatchers() { Stop(); }

  void Start() {
    fStop = false;
    for (int c = 0; c < fConnections; ++c) fThreads.emplace_back([this, c] { Run(c); });
  }
  // Polls made so far by the running watchers (read while they run).
  int64_t Polls() const { return fRunningPolls.load(); }
  TWatcherStats Stop() {
    fStop = true;
    for (auto& t : fThreads) t.join();
    fThreads.clear();
    std::lock_guard<std::mutex> lock(fMutex);
    TWatcherStats out = fStats;
    fStats = {};
    return out;
  }

 private:
  void Run(int connection) {
    using Clock = std::chrono::steady_clock;
    httplib::Client c("127.0.0.1", fPort);
    c.set_keep_alive(true);
    c.set_read_timeout(10, 0);
    TWatcherStats mine;
    // This connection carries watchers connection, connection + n, ...; each polls once per
    // interval, spread evenly over it.
    std::vector<int> ids;
    for (int w = connection; w < fWatchers; w += fConnections) ids.push_back(w);
    if (ids.empty()) return;
    const auto period = std::chrono::duration<double>(fPollSeconds / static_cast<double>(ids.size()));
    auto next = Clock::now() + period * (connection / static_cast<double>(fConnections));
    for (size_t i = 0; !fStop.load(); i = (i + 1) % ids.size()) {
      std::this_thread::sleep_until(next);
      next += std::chrono::duration_cast<Clock::duration>(period);
      const int w = ids[i];
      const httplib::Headers headers = {
          {"X-Real-IP", "10.1." + std::to_string(w / 250) + "." + std::to_string(w % 250 + 1)}};
      const auto t0 = Clock::now();
      auto res = c.Get(fPath, headers);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ++mine.fPolls;
      ++fRunningPolls;
      if (!res) {
        ++mine.fFailed;
      } else if (res->status == 429) {
        ++mine.fThrottled;
      } else if (res->status != 200 || res->body.find("\"boats\":[{") == std::string::npos) {
        ++mine.fFailed;
      } else {
        mine.fLatencies.push_back(ms);
      }
    }
    std::lock_guard<std::mutex> lock(fMutex);
    fStats.fPolls += mine.fPolls;
    fStats.fFailed += mine.fFailed;
    fStats.fThrottled += mine.fThrottled;
    fStats.fLatencies.insert(fStats.fLatencies.end(), mine.fLatencies.begin(),
                             mine.fLatencies.end());
  }

  int fPort;
  std::string fPath;
  int fWatchers;
  double fPollSeconds;
  int fConnections;
  std::atomic<bool> fStop{false};
  std::atomic<int64_t> fRunningPolls{0};
  std::vector<std::thread> fThreads;
  std::mutex fMutex;
  TWatcherStats fStats;
};

// CPU seconds the process has used (user and system), from /proc.
inline double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the name may hold spaces
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {  // fields 14 and 15 of the file
    if (i == 14) utime = std::stod(f);
    if (i == 15) stime = std::stod(f);
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A run cut into phases, alternately without and with the watchers: the reports answered and
// the server's CPU time in each.
struct TRaceWatcherPhases {
  struct TPhase {
    bool fWith = false;
    double fReportsPerSecond = 0;
    double fReportsPerCpuSecond = 0;
  };
  std::vector<TPhase> fPhases;
  TWatcherStats fWatchers;  // every phase with watchers together
  // The watchers alone before the run (no report on the way): the server's CPU per poll.
  double fAlonePolls = 0, fAloneCpuSeconds = 0, fAloneSeconds = 0;

  // The mean over phases with watchers of 1 - value / the mean of the phases either side.
  double Cost(double TPhase::*value) const {
    double sum = 0;
    int n = 0;
    for (size_t i = 1; i + 1 < fPhases.size(); ++i) {
      if (!fPhases[i].fWith) continue;
      const double around = (fPhases[i - 1].*value + fPhases[i + 1].*value) / 2;
      if (around <= 0) continue;
      sum += 1 - fPhases[i].*value / around;
      ++n;
    }
    return n ? 100.0 * sum / n : 0.0;
  }

  void Print(int watchers) const {
    std::vector<double> lat = fWatchers.fLatencies;
    std::sort(lat.begin(), lat.end());
    auto pct = [&lat](double p) {
      return lat.empty() ? 0.0 : lat[static_cast<size_t>(p * static_cast<double>(lat.size() - 1))];
    };
    std::printf("  reports/s by phase (* with %d watchers):", watchers);
    for (const TPhase& p : fPhases) std::printf(" %s%.0f", p.fWith ? "*" : "", p.fReportsPerSecond);
    std::printf("\n  reports per server CPU second by phase:");
    for (const TPhase& p : fPhases) std::printf(" %s%.0f", p.fWith ? "*" : "", p.fReportsPerCpuSecond);
    std::printf("\n  watchers cost %.1f%% of the report rate, %.1f%% of the reports per CPU second; "
                "%lld polls (%lld failed, %lld throttled), poll p50 %.2f ms, p99 %.2f ms\n",
                Cost(&TPhase::fReportsPerSecond), Cost(&TPhase::fReportsPerCpuSecond),
                static_cast<long long>(fWatchers.fPolls), static_cast<long long>(fWatchers.fFailed),
                static_cast<long long>(fWatchers.fThrottled), pct(0.5), pct(0.99));
    // What the reports take at full rate (the server's CPUs are the limit) against what the
    // watchers alone took: the share of the report rate they cost.
    double reportsPerCpu = 0;
    int n = 0;
    for (const TPhase& p : fPhases) {
      if (!p.fWith && p.fReportsPerCpuSecond > 0) {
        reportsPerCpu += p.fReportsPerCpuSecond;
        ++n;
      }
    }
    if (n == 0 || fAlonePolls <= 0 || fAloneSeconds <= 0) return;
    reportsPerCpu /= n;
    const double cpuPerPollMs = 1000 * fAloneCpuSeconds / fAlonePolls;
    const double cpuPerReportMs = 1000 / reportsPerCpu;
    const double watcherCpuPerSecond = fAloneCpuSeconds / fAloneSeconds;
    double cpuPerSecond = 0;  // what the server used per second at full rate, without watchers
    for (const TPhase& p : fPhases) {
      if (!p.fWith) cpuPerSecond += p.fReportsPerSecond / p.fReportsPerCpuSecond / n;
    }
    std::printf("  alone, the watchers made %.0f polls/s for %.2f server CPU seconds a second "
                "(%.3f ms a poll; a report %.3f ms): %.1f%% of the %.2f CPU seconds a second the "
                "reports use at full rate\n",
                fAlonePolls / fAloneSeconds, watcherCpuPerSecond, cpuPerPollMs, cpuPerReportMs,
                100 * watcherCpuPerSecond / cpuPerSecond, cpuPerSecond);
  }
};

// The watchers alone for `seconds`, before any report: their polls and the server's CPU time.
inline void RunWatchersAlone(int port, const std::string& path, int watchers, double pollSeconds,
                             pid_t server, double seconds, TRaceWatcherPhases& out) {
  TRaceWatchers w(port, path, watchers, pollSeconds);
  w.Start();
  std::this_thread::sleep_for(std::chrono::duration<double>(pollSeconds));  // all under way
  const double cpu0 = ProcessCpuSeconds(server);
  const auto t0 = std::chrono::steady_clock::now();
  const int64_t polls0 = w.Polls();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  out.fAloneCpuSeconds = ProcessCpuSeconds(server) - cpu0;
  out.fAlonePolls = static_cast<double>(w.Polls() - polls0);
  out.fAloneSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  w.Stop();
}

// Runs `phases` phases over `seconds` (without, with, without, ..., ending without), counting
// the `answered` reports and the server's CPU time in each.
inline void RunWatcherPhases(int port, const std::string& path, int watchers, double seconds,
                             const std::atomic<int64_t>& answered, pid_t server,
                             double pollSeconds, TRaceWatcherPhases& out, int phases = 9) {
  TRaceWatchers w(port, path, watchers, pollSeconds);
  const auto length = std::chrono::duration<double>(seconds / phases);
  for (int q = 0; q < phases; ++q) {
    TRaceWatcherPhases::TPhase phase;
    phase.fWith = q % 2 == 1;
    if (phase.fWith) w.Start();
    const int64_t before = answered.load();
    const double cpu0 = ProcessCpuSeconds(server);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(length * 0.98);
    const double reports = static_cast<double>(answered.load() - before);
    const double cpu = ProcessCpuSeconds(server) - cpu0;
    phase.fReportsPerSecond =
        reports / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    phase.fReportsPerCpuSecond = cpu > 0 ? reports / cpu : 0;
    if (phase.fWith) {
      TWatcherStats s = w.Stop();
      out.fWatchers.fPolls += s.fPolls;
      out.fWatchers.fFailed += s.fFailed;
      out.fWatchers.fThrottled += s.fThrottled;
      out.fWatchers.fLatencies.insert(out.fWatchers.fLatencies.end(), s.fLatencies.begin(),
                                      s.fLatencies.end());
    }
    out.fPhases.push_back(phase);
  }
}
