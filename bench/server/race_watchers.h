#pragma once
// Watchers of the live race page for the load benchmark: each watcher polls the race's live
// data once a second, as the page does. They arrive as they would behind nginx: over a small pool
// of keep-alive connections from the proxy's address, each watcher named by its own X-Real-IP
// (the server must trust 127.0.0.1 as a proxy), so every watcher has its own request budget.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
  TRaceWatchers(int port, std::string path, int watchers, int connections = 32)
      : fPort(port), fPath(std::move(path)), fWatchers(watchers), fConnections(connections) {}
  ~TRaceWatchers() { Stop(); }

  void Start() {
    fStop = false;
    for (int c = 0; c < fConnections; ++c) fThreads.emplace_back([this, c] { Run(c); });
  }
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
    // This connection carries watchers connection, connection + n, ...; each polls once a
    // second, spread evenly over the second.
    std::vector<int> ids;
    for (int w = connection; w < fWatchers; w += fConnections) ids.push_back(w);
    if (ids.empty()) return;
    const auto period = std::chrono::duration<double>(1.0 / static_cast<double>(ids.size()));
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
  int fWatchers, fConnections;
  std::atomic<bool> fStop{false};
  std::vector<std::thread> fThreads;
  std::mutex fMutex;
  TWatcherStats fStats;
};

// Report rates of a run in four quarters: without watchers, with, without, with.
struct TRaceWatcherPhases {
  double fRate[4] = {0, 0, 0, 0};  // reports/s per quarter
  TWatcherStats fWatchers;         // both quarters with watchers together

  void Print(int watchers) const {
    const double without = (fRate[0] + fRate[2]) / 2, with = (fRate[1] + fRate[3]) / 2;
    std::vector<double> lat = fWatchers.fLatencies;
    std::sort(lat.begin(), lat.end());
    auto pct = [&lat](double p) { return lat.empty() ? 0.0 : lat[static_cast<size_t>(p * (lat.size() - 1))]; };
    std::printf("  reports/s by quarter: %.0f without, %.0f with %d watchers, %.0f without, %.0f with\n",
                fRate[0], fRate[1], watchers, fRate[2], fRate[3]);
    std::printf("  watchers cost %.1f%% of the report rate (%.0f -> %.0f reports/s); %lld polls "
                "(%lld failed, %lld throttled), poll p50 %.2f ms, p99 %.2f ms\n",
                without > 0 ? 100.0 * (without - with) / without : 0.0, without, with,
                static_cast<long long>(fWatchers.fPolls), static_cast<long long>(fWatchers.fFailed),
                static_cast<long long>(fWatchers.fThrottled), pct(0.5), pct(0.99));
  }
};

// Runs the four quarters of `seconds`, counting `answered` reports in each.
inline TRaceWatcherPhases RunWatcherPhases(int port, const std::string& path, int watchers,
                                           double seconds, const std::atomic<int64_t>& answered) {
  TRaceWatcherPhases out;
  TRaceWatchers w(port, path, watchers);
  const auto quarter = std::chrono::duration<double>(seconds / 4);
  for (int q = 0; q < 4; ++q) {
    const bool with = q % 2 == 1;
    if (with) w.Start();
    const int64_t before = answered.load();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(quarter * 0.98);
    out.fRate[q] = (answered.load() - before) /
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (with) {
      TWatcherStats s = w.Stop();
      out.fWatchers.fPolls += s.fPolls;
      out.fWatchers.fFailed += s.fFailed;
      out.fWatchers.fThrottled += s.fThrottled;
      out.fWatchers.fLatencies.insert(out.fWatchers.fLatencies.end(), s.fLatencies.begin(),
                                      s.fLatencies.end());
    }
  }
  return out;
}
