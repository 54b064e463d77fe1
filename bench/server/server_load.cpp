// Load test of the regatta server: a few hundred simulated boats on loopback log in and report
// positions concurrently for a bounded time, while the server is killed with SIGKILL once
// mid-run and restarted. Reports requests per second, latency percentiles, and checks that
// every report the server acknowledged is in its store afterwards.

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "server/sqlite_store.h"
#include "loopback_tools.h"
#include "race_watchers.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kUsage[] =
    "usage: bench_server_load [--server EXE] [--ceiling-server EXE|none] [--boats 300]\n"
    "         [--seconds 20] [--kill-after 8] [--pbkdf2-iterations 10000] [--enrol VENUE]\n"
    "         [--https 0|1] [--coast-dir DIR] [--server-cpus 0,1] [--limit-args 1|0]\n"
    "         [--interval-ms 0] [--watchers 0] [--watch-seconds 2] [--server-args 'ARGS']\n"
    "Starts the regatta server on loopback, registers and logs in the boats, lets every boat\n"
    "report positions on its own keep-alive connection for --seconds, kills the server with\n"
    "SIGKILL after --kill-after seconds (0: never) and restarts it, then checks that every\n"
    "acknowledged report is in the store (--interval-ms > 0: each boat reports once per interval\n"
    "instead of as fast as answers come, for latencies at a given load). Then runs the same boats for the same time against\n"
    "the ceiling server (cpp-httplib + SQLite, batched durable inserts and nothing else) and\n"
    "prints both rates and their ratio. --server-cpus pins both servers to these CPUs;\n"
    "--limit-args 0 leaves out the throttle options (for a server built before them).\n"
    "--server-args adds options of the regatta server's (split at spaces), e.g. to run it without\n"
    "its guards: '--polars none --head-timeout 0 --max-connections-per-address 0'.\n"
    "--watchers N (with --enrol, no kill): the run alternates phases without and with N\n"
    "watchers of the race page polling its live data every --watch-seconds, and compares each phase\n"
    "with watchers with those either side: reports a second, and reports per server CPU second.\n";

struct TOptions {
  std::string fServer = TARV_SERVER_EXE;
  std::string fCeilingServer = CEILING_SERVER_EXE;  // "none": no ceiling run
  int fBoats = 300;
  double fSeconds = 20;
  double fKillAfter = 8;  // <= 0: no kill
  int fIterations = 10000;
  std::string fCoastDir;
  std::vector<std::string> fServerArgs;  // appended to the regatta server's (later ones win)
  std::string fVenue;   // enrol every boat in the race at this venue (ranked answers)
  bool fHttps = false;  // the boats speak HTTPS (the client's default), with the test certificate
  std::string fServerCpus;  // "0,1": both servers run on these CPUs only
  bool fLimitArgs = true;   // false for a server older than its throttles and connection cap
  double fIntervalMs = 0;   // > 0: each boat reports at most once per interval (paced load)
  int fHttpsPort = 0;
  std::string fCert, fKey;
  int fWatchers = 0;         // > 0: race page watchers in every other phase of the run
  double fWatchSeconds = 2;  // each watcher's poll interval (the page's default)
};



void PinToCpus(const std::string& list) {
  if (list.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  size_t i = 0;
  while (i < list.size()) {
    CPU_SET(std::stoi(list.substr(i)), &set);
    i = list.find(',', i);
    if (i == std::string::npos) break;
    ++i;
  }
  sched_setaffinity(0, sizeof(set), &set);
}

// Starts a program with its output in log, and waits until it accepts on port.
pid_t Spawn(const TOptions& o, std::vector<std::string> args, const std::string& log, int port) {
  std::fflush(stdout);  // the child must not print what the parent has buffered
  pid_t pid = fork();
  if (pid == 0) {
    PinToCpus(o.fServerCpus);
    FILE* f = freopen(log.c_str(), "a", stderr);
    (void)f;
    FILE* g = freopen("/dev/null", "w", stdout);
    (void)g;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 400; ++i) {
    if (Accepts(port)) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::cerr << args[0] << " did not start; see " << log << "\n";
  std::exit(1);
}

pid_t StartServer(const TOptions& o, const std::string& dir, int port) {
  std::vector<std::string> args = {o.fServer,
                                   "--data-dir",
                                   dir,
                                   "--http-port",
                                   std::to_string(port),
                                   "--threads",
                                   std::to_string(o.fBoats + 64),
                                   "--pbkdf2-iterations",
                                   std::to_string(o.fIterations),
                                   "--ports",
                                   std::string(SAIL_DATA_DIR) + "/ports.txt",
                                   // boats sail a steady 20 knots wherever they are: the polar
                                   // check runs in full, with a margin they pass
                                   "--polar-margin",
                                   "10"};
  if (o.fWatchers > 0) {
    // The watchers come as through nginx: from 127.0.0.1, each with its own X-Real-IP.
    args.push_back("--trusted-proxy");
    args.push_back("127.0.0.1");
  }
  if (o.fLimitArgs) {
    // every boat registers, logs in and connects from this one address
    for (const std::string& a :
         {std::string("--auth-per-minute"), std::to_string(10 * o.fBoats),
          std::string("--max-connections-per-address"), std::to_string(o.fBoats + 64)}) {
      args.push_back(a);
    }
  }
  if (o.fHttps) {
    for (const std::string& a : {std::string("--https-port"), std::to_string(o.fHttpsPort),
                                 std::string("--cert"), o.fCert, std::string("--key"), o.fKey}) {
      args.push_back(a);
    }
  } else {
    args.push_back("--http-scheme");
  }
  if (!o.fCoastDir.empty()) {
    args.push_back("--coast-dir");
    args.push_back(o.fCoastDir);
  }
  args.insert(args.end(), o.fServerArgs.begin(), o.fServerArgs.end());
  return Spawn(o, args, dir + "/server.log", o.fHttps ? o.fHttpsPort : port);
}

struct TBoat {
  std::string fName;
  TTARVSession fSession;
  double fLat = 0, fLon = 0;
  std::vector<std::pair<float, float>> fAcked;  // lat, lon of every acknowledged report
};


constexpr double kSteadyAfterSeconds = 2.0;

struct TRunResult {
  int64_t fAcked = 0, fErrors = 0, fRefused = 0;
  double fSeconds = 0;
  std::vector<double> fLatencies;  // ms of every answered report
  // The same from kSteadyAfterSeconds on: without the start, where every boat opens its
  // connection at once (a storm of connects that a real fleet, logging in over minutes, never
  // makes), so a paced run's tail says what the steady load costs.
  std::vector<double> fSteadyLatencies;
  double Rate() const { return fSeconds > 0 ? fAcked / fSeconds : 0; }
};

// Every boat on its own keep-alive connection, one report after the other for `seconds`.
// request(boat, t) gives the path of the report at t seconds into the run; answered(boat, body)
// says whether the answer acknowledges it (and records it). during() runs beside the boats.
template <class TMakeClient, class TRequest, class TAnswered>
TRunResult RunReports(std::vector<TBoat>& boats, double seconds, double intervalMs,
                      TMakeClient makeClient, TRequest request, TAnswered answered,
                      std::function<void()> during) {
  std::atomic<bool> stop{false};
  std::mutex latMutex;
  TRunResult r;
  std::atomic<int64_t> acked{0}, errors{0};
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (TBoat& b : boats) {
    if (b.fSession.fSrvToken.empty()) continue;
    workers.emplace_back([&, pb = &b] {
      TBoat& boat = *pb;
      std::vector<double> mine, steady;
      std::unique_ptr<httplib::Client> c;
      while (!stop.load()) {
        if (!c) {
          c = makeClient();
          c->set_keep_alive(true);
          c->set_connection_timeout(1, 0);
          c->set_read_timeout(10, 0);
        }
        const auto t0 = Clock::now();
        const std::string path = request(boat, std::chrono::duration<double>(t0 - start).count());
        auto res = c->Get(path);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!res || res->status != 200) {
          ++errors;
          c.reset();  // the server went away: a new connection once it is back
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        if (answered(boat, res->body)) {
          ++acked;
          mine.push_back(ms);
          if (std::chrono::duration<double>(t0 - start).count() >= kSteadyAfterSeconds)
            steady.push_back(ms);
        } else {
          ++errors;
        }
        if (intervalMs > 0) {
          std::this_thread::sleep_until(t0 + std::chrono::duration<double, std::milli>(intervalMs));
        }
      }
      std::lock_guard<std::mutex> lock(latMutex);
      r.fLatencies.insert(r.fLatencies.end(), mine.begin(), mine.end());
      r.fSteadyLatencies.insert(r.fSteadyLatencies.end(), steady.begin(), steady.end());
    });
  }
  if (during) during();
  std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : workers) t.join();
  r.fSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.fAcked = acked.load();
  r.fErrors = errors.load();
  return r;
}

void PrintLatency(const char* what, const TRunResult& r) {
  std::printf("%s: %.0f reports/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms (%lld answered, %lld "
              "failed)\n",
              what, r.Rate(), Percentile(r.fLatencies, 0.5), Percentile(r.fLatencies, 0.99),
              Percentile(r.fLatencies, 1.0), static_cast<long long>(r.fAcked),
              static_cast<long long>(r.fErrors));
  if (!r.fSteadyLatencies.empty())
    std::printf("  from %.0f s on: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", kSteadyAfterSeconds,
                Percentile(r.fSteadyLatencies, 0.5), Percentile(r.fSteadyLatencies, 0.99),
                Percentile(r.fSteadyLatencies, 1.0));
}

// A boat sails south at this speed from where the server put it: every report is a position
// the speed limit accepts.
constexpr double kBoatKn = 20.0;

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // a server killed mid-answer must not end the test
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "missing value for " << a << "\n" << kUsage;
      return 2;
    }
    const std::string v = argv[++i];
    try {
      if (a == "--server")
        o.fServer = v;
      else if (a == "--ceiling-server")
        o.fCeilingServer = v;
      else if (a == "--boats")
        o.fBoats = std::stoi(v);
      else if (a == "--seconds")
        o.fSeconds = std::stod(v);
      else if (a == "--kill-after")
        o.fKillAfter = std::stod(v);
      else if (a == "--pbkdf2-iterations")
        o.fIterations = std::stoi(v);
      else if (a == "--coast-dir")
        o.fCoastDir = v;
      else if (a == "--enrol")
        o.fVenue = v;
      else if (a == "--https")
        o.fHttps = v == "1" || v == "yes";
      else if (a == "--server-cpus")
        o.fServerCpus = v;
      else if (a == "--interval-ms")
        o.fIntervalMs = std::stod(v);
      else if (a == "--watchers")
        o.fWatchers = std::stoi(v);
      else if (a == "--watch-seconds")
        o.fWatchSeconds = std::stod(v);
      else if (a == "--server-args") {
        std::istringstream words(v);
        for (std::string w; words >> w;) o.fServerArgs.push_back(w);
      } else if (a == "--limit-args")
        o.fLimitArgs = v == "1" || v == "yes";
      else {
        std::cerr << "unknown option " << a << "\n" << kUsage;
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "bad value for " << a << "\n";
      return 2;
    }
  }
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tarv-load-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const int port = FreePort();
  if (o.fHttps) {
    o.fHttpsPort = FreePort();
    o.fCert = dir + "/cert.pem";
    o.fKey = dir + "/key.pem";
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost -keyout " +
        o.fKey + " -out " + o.fCert + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
      std::cerr << "openssl could not make a certificate\n";
      return 1;
    }
  }
  // One keep-alive connection per boat, to the listener the settings name.
  auto clientFor = [&](int httpPort, int httpsPort) {
    return [&o, httpPort, httpsPort]() {
      std::unique_ptr<httplib::Client> c;
      if (o.fHttps) {
        c = std::make_unique<httplib::Client>("https://localhost:" + std::to_string(httpsPort));
        c->set_ca_cert_path(o.fCert.c_str());
        c->enable_server_certificate_verification(true);
      } else {
        c = std::make_unique<httplib::Client>("127.0.0.1", httpPort);
      }
      c->set_url_encode(false);
      return c;
    };
  };
  auto makeClient = clientFor(port, o.fHttpsPort);
  pid_t server = StartServer(o, dir, port);
  TRegattaSettings settings;
  settings.Load(RegattaSettingsPath(dir));
  // The path and query of a request (the https prefix stays in front of the path).
  auto pathOf = [&](const TRegattaRequest& r) { return r.fURL.substr(r.fURL.find('/', 8)); };

  // Registration, login and (with --enrol) enrolment, 32 boats at a time.
  std::vector<TBoat> boats(o.fBoats);
  std::string raceName;
  std::mutex raceMutex;
  {
    const auto t0 = Clock::now();
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 32; ++t) {
      pool.emplace_back([&] {
        auto client = makeClient();
        httplib::Client& c = *client;
        for (int i; (i = next++) < o.fBoats;) {
          TBoat& b = boats[i];
          b.fName = "Load" + std::to_string(i);
          auto reg = c.Get(pathOf(BuildRegBoatRequest(settings, "Load", "Test", "load@example.org",
                                                      "secret1", b.fName, "Santos")));
          const std::string ct = NewClientToken();
          auto login = c.Get(pathOf(BuildLoginRequest(settings, b.fName, "secret1", ct)));
          TNameValueAnswer a(login ? login->body : "");
          if (!a.IsOk()) {
            ++failed;
            continue;
          }
          b.fSession = {a.Value("tok"), ct};
          b.fLat = a.FloatValue("lat", 0);
          b.fLon = a.FloatValue("lon", 0);
          if (!o.fVenue.empty()) {
            auto e = c.Get(pathOf(BuildEnrollRequest(settings, b.fName, o.fVenue)));
            TNameValueAnswer ea(e ? e->body : "");
            if (!ea.IsOk()) {
              ++failed;
              b.fSession = {};
              continue;
            }
            b.fLat = ea.FloatValue("tlat", 0);
            std::lock_guard<std::mutex> lock(raceMutex);
            raceName = ea.Value("race");
            b.fLon = ea.FloatValue("tlon", 0);
          }
        }
      });
    }
    for (auto& t : pool) t.join();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "setup: %d boats registered and logged in%s in %.2f s (%d failed), PBKDF2 %d rounds\n",
        o.fBoats, o.fVenue.empty() ? "" : (" and enrolled at " + o.fVenue).c_str(), s,
        failed.load(), o.fIterations);
  }

  // The regatta server, killed once mid-run.
  std::atomic<int64_t> refused{0};
  double downtime = 0;
  auto positionAt = [](const TBoat& b, double t) {
    TBoatReport r;
    r.fLat = static_cast<float>(b.fLat - kBoatKn * t / 3600.0 / 60.0);
    r.fLon = static_cast<float>(b.fLon);
    r.fSOG = static_cast<float>(kBoatKn);
    r.fCap = 180;
    r.fTWS = 12;
    r.fTWD = 90;
    r.fTWA = 90;
    return r;
  };
  std::map<const TBoat*, TBoatReport> pending;  // written by each boat's own thread only
  std::mutex pendingMutex;
  std::atomic<int64_t> answered{0};  // the reports acknowledged so far
  TRaceWatcherPhases phases;
  const std::string livePath = "/race/" + raceName + "/live.json";
  if (o.fWatchers > 0 && !raceName.empty()) {
    RunWatchersAlone(port, livePath, o.fWatchers, o.fWatchSeconds, server, 8, phases);
  }
  auto lastSent = [&](const TBoat& b) -> TBoatReport& {
    std::lock_guard<std::mutex> lock(pendingMutex);
    return pending[&b];
  };
  const TCpuTime serverCpu0 = CpuTimeOf(server);
  TCpuTime serverCpu1;
  const TRunResult run = RunReports(
      boats, o.fSeconds, o.fIntervalMs, makeClient,
      [&](TBoat& b, double t) {
        TBoatReport& r = lastSent(b);
        r = positionAt(b, t);
        return pathOf(BuildPutPointRequest(settings, b.fSession, b.fName, r));
      },
      [&](TBoat& b, const std::string& body) {
        TNameValueAnswer a(body);
        if (!a.IsOk() ||
            CheckPositionReportAnswer(settings, b.fSession, body) != TPutPointVerdict::ok) {
          return false;
        }
        if (a.Value("hitland") == "1") ++refused;
        const TBoatReport& r = lastSent(b);
        b.fAcked.push_back({r.fLat, r.fLon});
        ++answered;
        return true;
      },
      [&] {
        if (o.fWatchers > 0 && !raceName.empty()) {
          RunWatcherPhases(port, livePath, o.fWatchers, o.fSeconds, answered, server,
                           o.fWatchSeconds, phases);
          return;
        }
        if (o.fKillAfter <= 0 || o.fKillAfter >= o.fSeconds) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(o.fKillAfter));
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        const auto t0 = Clock::now();
        server = StartServer(o, dir, port);
        downtime = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("killed the server with SIGKILL after %.1f s, restarted in %.2f s\n",
                    o.fKillAfter, downtime);
      });
  // Read before the server goes; a kill mid-run leaves another process, not measured.
  if (o.fKillAfter <= 0 || o.fKillAfter >= o.fSeconds) serverCpu1 = CpuTimeOf(server);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);

  // Every acknowledged report must be in the store.
  int64_t found = 0, missing = 0;
  {
    TSqliteStore store(dir + "/tarv.db");
    for (TBoat& b : boats) {
      if (b.fAcked.empty()) continue;
      auto rec = store.FindBoat(b.fName);
      if (!rec) {
        missing += static_cast<int64_t>(b.fAcked.size());
        continue;
      }
      std::vector<TPositionReport> stored = store.ReportsSince(rec->fId, 0);
      std::vector<std::pair<float, float>> have;
      for (const auto& p : stored)
        have.push_back({static_cast<float>(p.fLat), static_cast<float>(p.fLon)});
      std::sort(have.begin(), have.end());
      for (const auto& a : b.fAcked) {
        if (std::binary_search(have.begin(), have.end(), a))
          ++found;
        else
          ++missing;
      }
    }
  }
  const char* scheme = o.fHttps ? "https" : "http";
  std::printf("%s, %d boats, %.1f s per server%s%s\n", scheme, o.fBoats, o.fSeconds,
              o.fServerCpus.empty() ? "" : (", servers on CPUs " + o.fServerCpus).c_str(),
              o.fIntervalMs > 0
                  ? (", a report per boat every " + std::to_string(static_cast<int>(o.fIntervalMs)) +
                     " ms")
                        .c_str()
                  : ", reports as fast as answers come");
  PrintLatency("regatta server", run);
  PrintCpuPerReport("regatta server", serverCpu0, serverCpu1, run.fAcked);
  std::printf("  %.1f s of it down after SIGKILL, %lld answers refused the position\n", downtime,
              static_cast<long long>(refused.load()));
  if (o.fWatchers > 0) phases.Print(o.fWatchers);
  std::printf("  store: %lld of %lld answered reports found, %lld missing\n",
              static_cast<long long>(found), static_cast<long long>(run.fAcked),
              static_cast<long long>(missing));

  // The ceiling: the same boats, connections and run time against the trivial server.
  if (o.fCeilingServer != "none") {
    const int cport = FreePort();
    std::vector<std::string> args = {o.fCeilingServer, dir + "/ceiling.db", std::to_string(cport)};
    if (o.fHttps) {
      args.push_back(o.fCert);
      args.push_back(o.fKey);
    }
    pid_t ceiling = Spawn(o, args, dir + "/ceiling.log", cport);
    const TCpuTime ceilingCpu0 = CpuTimeOf(ceiling);
    const TRunResult top = RunReports(
        boats, o.fSeconds, o.fIntervalMs, clientFor(cport, cport),
        [&](TBoat& b, double t) {
          const TBoatReport r = positionAt(b, t);
          return "/report?b=" + b.fName + "&lat=" + std::to_string(r.fLat) +
                 "&lon=" + std::to_string(r.fLon);
        },
        [](TBoat&, const std::string& body) { return body.rfind("st=ok", 0) == 0; }, nullptr);
    const TCpuTime ceilingCpu1 = CpuTimeOf(ceiling);
    kill(ceiling, SIGKILL);
    waitpid(ceiling, nullptr, 0);
    PrintLatency("ceiling server", top);
    PrintCpuPerReport("ceiling server", ceilingCpu0, ceilingCpu1, top.fAcked);
    // The regatta run includes its downtime; the ratio compares it over its time up.
    const double up = run.fSeconds - downtime;
    std::printf("ratio: %.2f of the ceiling's reports/s (%.2f counting only the time up)\n",
                top.Rate() > 0 ? run.Rate() / top.Rate() : 0,
                top.Rate() > 0 && up > 0 ? run.fAcked / up / top.Rate() : 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return missing == 0 ? 0 : 1;
}
