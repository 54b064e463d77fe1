// Load test of the deployment of scripts/deploy-local: PostgreSQL, N server instances and nginx
// in front. A few hundred boats register, log in, sail to a coin gate and claim it twice at
// once (two connections, so two instances), then report positions as fast as answers come for
// a bounded time, while one instance is killed with SIGKILL mid-run and left dead. Afterwards
// every acknowledged report must be in the database, no claim may have been paid twice and
// every boat's coins must add up to the gates it crossed.

#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "regatta/gate.h"
#include "regatta/regatta_settings.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "server/postgres_store.h"
#include "loopback_tools.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kUsage[] =
    "usage: bench_deploy_load [--instances 3] [--boats 300] [--seconds 20] [--kill-after 8]\n"
    "         [--https 0|1] [--pbkdf2-iterations 10000] [--keep DIR]\n"
    "         [--load-cpus L] [--pg-cpus L] [--nginx-cpus L] [--instance-cpus L/L/L]\n"
    "         [--build DIR]\n"
    "Starts scripts/deploy-local with --instances server instances in a temporary folder (or\n"
    "DIR, left running with --keep), runs the boats through nginx for --seconds, kills instance\n"
    "2 with SIGKILL after --kill-after seconds (0: never), then checks the database: every\n"
    "acknowledged report stored, no coin paid twice. Exit 0 only when both hold.\n"
    "The --*-cpus options pin each part to its own processors once it runs (L: a taskset list\n"
    "such as 4-5; instances separated by /, the last list for any instance beyond them).\n"
    "--build runs DIR/server/tarv-server (another build's, for comparing; its real-data too).\n"
    "The deployment listens on free loopback ports.\n";

struct TOptions {
  int fInstances = 3;
  int fBoats = 300;
  double fSeconds = 20;
  double fKillAfter = 8;
  bool fHttps = false;
  int fIterations = 10000;
  std::string fKeep;
  std::string fLoadCpus, fPgCpus, fNginxCpus, fInstanceCpus;
  std::string fBuild = TARV_BUILD_DIR;  // whose server/tarv-server the instances run
};

// Pins a process, its threads and its children (and theirs) to a taskset list of processors.
void PinProcessTree(const std::string& pid, const std::string& cpus) {
  if (cpus.empty() || pid.empty()) return;
  std::string out;
  RunCommand("bash -c 'tree() { echo $1; for c in $(pgrep -P $1); do tree $c; done; }; "
             "for p in $(tree " + pid + "); do taskset -a -c -p " + cpus +
                 " $p >/dev/null 2>&1; done'",
             out);
}

std::string FirstLineOf(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}


struct TBoat {
  std::string fName;
  TTARVSession fSession;
  double fLat = 0, fLon = 0;
  TGate fCoin;                                  // the coin gate it sails to
  int fPaid = 0;                                // "coin" answers for that gate
  std::vector<std::pair<float, float>> fAcked;  // lat, lon of every acknowledged report
};


// Longest step towards the gate per report, degrees of latitude (about half a mile).
constexpr double kStepDeg = 0.008;

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // an instance killed mid-answer must not end the test
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    const std::string v = argv[++i];
    try {
      if (a == "--instances")
        o.fInstances = std::stoi(v);
      else if (a == "--boats")
        o.fBoats = std::stoi(v);
      else if (a == "--seconds")
        o.fSeconds = std::stod(v);
      else if (a == "--kill-after")
        o.fKillAfter = std::stod(v);
      else if (a == "--https")
        o.fHttps = v == "1" || v == "yes";
      else if (a == "--pbkdf2-iterations")
        o.fIterations = std::stoi(v);
      else if (a == "--keep")
        o.fKeep = v;
      else if (a == "--load-cpus")
        o.fLoadCpus = v;
      else if (a == "--pg-cpus")
        o.fPgCpus = v;
      else if (a == "--nginx-cpus")
        o.fNginxCpus = v;
      else if (a == "--instance-cpus")
        o.fInstanceCpus = v;
      else if (a == "--build")
        o.fBuild = v;
      else
        throw std::invalid_argument(a);
    } catch (const std::exception&) {
      std::cerr << "bad option " << a << "\n" << kUsage;
      return 2;
    }
  }
  const std::string dir =
      o.fKeep.empty() ? (std::filesystem::temp_directory_path() /
                         ("tarv-deploy-load-" + std::to_string(getpid())))
                            .string()
                      : o.fKeep;
  const std::string script = std::string(SAIL_SOURCE_DIR) + "/scripts/deploy-local";
  std::ostringstream up;
  // nginx's limits stay on, wide enough for this many boats from one address; fast boats, so
  // that a coin gate a few miles off is reached within the run.
  // Free loopback ports, so that another deployment on the machine does not collide with it.
  const int httpPort = FreePort(), httpsPort = FreePort();
  // The instances take the ports from basePort on: all of them free now.
  int basePort = -1;
  for (int tries = 0; tries < 100 && basePort < 0; ++tries) {
    const int b = FreePort();
    bool all = b > 0 && b + o.fInstances <= 65535;
    for (int n = 1; all && n < o.fInstances; ++n) all = FreePort(b + n) == b + n;
    if (all) basePort = b;
  }
  up << "TARV_DEPLOY_HTTP_PORT=" << httpPort << " TARV_DEPLOY_HTTPS_PORT=" << httpsPort
     << " TARV_DEPLOY_BASE_PORT=" << basePort << " ";
  up << "TARV_DEPLOY_INSTANCES=" << o.fInstances << " TARV_PBKDF2_ITERATIONS=" << o.fIterations
     << " TARV_DEPLOY_CONN_PER_ADDR=" << 2 * o.fBoats + 64
     << " TARV_DEPLOY_AUTH_RATE=" << 10 * o.fBoats << " TARV_DEPLOY_REQ_RATE=" << 1000 * o.fBoats
     // The polar check runs in full, with a margin these fast boats pass.
     << " TARV_DEPLOY_SERVER_ARGS='--max-speed-kn 100000 --polar-margin 100000 --threads "
     << 2 * o.fBoats + 64
     << " --auth-per-minute " << 10 * o.fBoats << "'"
     << " '" << script << "' up '" << o.fBuild << "' '" << dir << "' 2>&1";
  std::string out;
  const int rc = RunCommand(up.str(), out);
  if (rc != 0) {
    std::cerr << "deploy-local failed (" << rc << "):\n" << out;
    std::error_code ec;
    if (o.fKeep.empty()) std::filesystem::remove_all(dir, ec);
    return rc == 3 ? 3 : 1;
  }
  std::map<std::string, std::string> info;
  {
    std::istringstream lines(out);
    std::string key, value;
    while (lines >> key) {
      std::getline(lines, value);
      info[key] = value.substr(value.find_first_not_of(' '));
    }
  }
  // Each part on its own processors, the load (this process's threads to come) included.
  {
    PinProcessTree(FirstLineOf(dir + "/pg/data/postmaster.pid"), o.fPgCpus);
    PinProcessTree(FirstLineOf(dir + "/nginx/nginx.pid"), o.fNginxCpus);
    std::vector<std::string> lists;
    for (size_t from = 0; !o.fInstanceCpus.empty();) {
      const size_t slash = o.fInstanceCpus.find('/', from);
      lists.push_back(o.fInstanceCpus.substr(from, slash - from));
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    for (int n = 1; n <= o.fInstances && !lists.empty(); ++n)
      PinProcessTree(FirstLineOf(dir + "/instance-" + std::to_string(n) + ".pid"),
                     lists[std::min<size_t>(n - 1, lists.size() - 1)]);
    if (!o.fLoadCpus.empty()) {
      std::string out;
      RunCommand("taskset -a -c -p " + o.fLoadCpus + " " + std::to_string(getpid()) +
                     " >/dev/null 2>&1",
                 out);
    }
    if (!o.fPgCpus.empty() || !o.fInstanceCpus.empty())
      std::printf("pinned: load %s, PostgreSQL %s, nginx %s, instances %s\n",
                  o.fLoadCpus.c_str(), o.fPgCpus.c_str(), o.fNginxCpus.c_str(),
                  o.fInstanceCpus.c_str());
  }
  auto down = [&] {
    if (!o.fKeep.empty()) return;
    std::string ignored;
    RunCommand("'" + script + "' down '" + dir + "' 2>&1", ignored);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  };
  TRegattaSettings settings;
  settings.Load(info["settings"]);
  auto makeClient = [&]() {
    std::unique_ptr<httplib::Client> c;
    if (o.fHttps) {
      c = std::make_unique<httplib::Client>("https://localhost:" + info["https"]);
      c->set_ca_cert_path(settings.fCACertFile.c_str());
      c->enable_server_certificate_verification(true);
    } else {
      c = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(info["http"]));
    }
    c->set_url_encode(false);
    c->set_keep_alive(true);
    c->set_connection_timeout(10, 0);  // a burst of TLS handshakes on a busy machine
    c->set_read_timeout(20, 0);
    return c;
  };
  auto pathOf = [&](const TRegattaRequest& r) { return r.fURL.substr(r.fURL.find('/', 8)); };

  // Registration, login and the coin gates near the port, 32 boats at a time.
  std::vector<TBoat> boats(o.fBoats);
  {
    const auto t0 = Clock::now();
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 32; ++t) {
      pool.emplace_back([&] {
        auto c = makeClient();
        for (int i; (i = next++) < o.fBoats;) {
          TBoat& b = boats[i];
          b.fName = "Fleet" + std::to_string(i);
          c->Get(pathOf(BuildRegBoatRequest(settings, "Load", "Test", "load@example.org",
                                            "secret1", b.fName, "Santos")));
          const std::string ct = NewClientToken();
          auto login = c->Get(pathOf(BuildLoginRequest(settings, b.fName, "secret1", ct)));
          TNameValueAnswer a(login ? login->body : "");
          if (!a.IsOk()) {
            ++failed;
            continue;
          }
          b.fSession = {a.Value("tok"), ct};
          b.fLat = a.FloatValue("lat", 0);
          b.fLon = a.FloatValue("lon", 0);
          auto g = c->Get(pathOf(BuildGetGatesRequest(settings, b.fSession, b.fName, b.fLat,
                                                      b.fLon)));
          double best = 1e9;
          for (const TGate& gate :
               ReadGatesAnswer(settings, b.fSession.fSrvToken, g ? g->body : "")) {
            const double d = std::hypot(gate.fLat - b.fLat, gate.fLon - b.fLon);
            if (gate.fGateID < 10000 && d < best) best = d, b.fCoin = gate;
          }
        }
      });
    }
    for (auto& t : pool) t.join();
    int withGate = 0;
    for (const TBoat& b : boats) withGate += b.fCoin.fGateID > 0;
    std::printf("setup: %d boats through nginx to %d instances in %.2f s (%d failed, %d with a "
                "coin gate to sail to), PBKDF2 %d rounds, %s\n",
                o.fBoats, o.fInstances, std::chrono::duration<double>(Clock::now() - t0).count(),
                failed.load(), withGate, o.fIterations, o.fHttps ? "https" : "http");
  }

  std::atomic<bool> stop{false};
  std::mutex latMutex;
  std::vector<double> latencies;
  std::atomic<int64_t> acked{0}, errors{0}, claims{0}, doublePaid{0};
  std::atomic<int64_t> ackedAfterKill{0}, claimFailed{0};
  std::mutex claimMutex;
  std::map<std::string, int64_t> claimMessages;  // what the unpaid claims were told
  std::atomic<bool> killed{false};
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (TBoat& b : boats) {
    if (b.fSession.fSrvToken.empty()) continue;
    workers.emplace_back([&, pb = &b] {
      TBoat& boat = *pb;
      std::vector<double> mine;
      std::unique_ptr<httplib::Client> c;
      double lat = boat.fLat, lon = boat.fLon;  // as on the wire
      bool atGate = boat.fCoin.fGateID == 0, claimed = boat.fCoin.fGateID == 0;
      int step = 0;
      while (!stop.load()) {
        if (!c) c = makeClient();
        if (atGate && !claimed) {
          // Two claims of the same gate at once, on two connections: at most one is paid.
          std::atomic<int> paid{0};
          auto claim = [&] {
            auto cc = makeClient();
            auto r = cc->Get(pathOf(BuildGateCrossedRequest(settings, boat.fSession, boat.fName,
                                                            boat.fCoin.fGateID,
                                                            boat.fCoin.fGateToken)));
            if (!r) {
              ++claimFailed;
              return;
            }
            const TGateCrossedAnswer a =
                ReadGateCrossedAnswer(settings, boat.fSession.fSrvToken, r->body);
            paid += static_cast<int>(a.fCoins.size());
            std::lock_guard<std::mutex> lock(claimMutex);
            for (const std::string& m : a.fMessages) ++claimMessages[m];
          };
          std::thread other(claim);
          claim();
          other.join();
          claims += 2;
          boat.fPaid += paid.load();
          if (boat.fPaid > 1) ++doublePaid;
          claimed = true;
        }
        double nlat, nlon;
        if (!atGate) {
          // Towards the gate, at most kStepDeg a report.
          const double dlat = boat.fCoin.fLat - lat, dlon = boat.fCoin.fLon - lon;
          const double d = std::hypot(dlat, dlon);
          const double f = d <= kStepDeg ? 1.0 : kStepDeg / d;
          nlat = lat + dlat * f;
          nlon = lon + dlon * f;
        } else {
          nlat = lat - 2e-5;  // south, a few metres a report
          nlon = lon;
        }
        TBoatReport r;
        r.fLat = static_cast<float>(nlat);
        r.fLon = static_cast<float>(nlon);
        r.fSOG = 6;
        r.fCap = 180;
        r.fTWS = 12;
        r.fTWD = 90;
        r.fTWA = 90;
        const auto t0 = Clock::now();
        auto res = c->Get(pathOf(BuildPutPointRequest(settings, boat.fSession, boat.fName, r)));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!res || res->status != 200) {
          ++errors;
          c.reset();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        TNameValueAnswer a(res->body);
        if (a.IsOk() &&
            CheckPositionReportAnswer(settings, boat.fSession, res->body) == TPutPointVerdict::ok) {
          boat.fAcked.push_back({r.fLat, r.fLon});
          ++acked;
          if (killed.load()) ++ackedAfterKill;
          mine.push_back(ms);
          if (a.Value("hitland") == "0") {
            lat = nlat;
            lon = nlon;
            if (!atGate && std::hypot(boat.fCoin.fLat - lat, boat.fCoin.fLon - lon) < 1e-9) {
              atGate = true;
            }
          }
          ++step;
        } else {
          ++errors;
        }
      }
      std::lock_guard<std::mutex> lock(latMutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  double killAt = 0;
  if (o.fKillAfter > 0 && o.fKillAfter < o.fSeconds && o.fInstances >= 2) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(o.fKillAfter));
    std::string pid;
    RunCommand("'" + script + "' kill '" + dir + "' 2 2>&1", pid);
    killed = true;
    killAt = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("killed instance 2 (pid %s) with SIGKILL after %.1f s (%lld reports answered)\n",
                pid.substr(0, pid.find('\n')).c_str(), killAt,
                static_cast<long long>(acked.load()));
  }
  std::this_thread::sleep_until(start + std::chrono::duration<double>(o.fSeconds));
  stop = true;
  for (auto& t : workers) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  // The database, read directly: every acknowledged report, coins that add up.
  int64_t found = 0, missing = 0, paidBoats = 0, unbalanced = -1, lostPaid = 0;
  try {
    TPostgresStore store(info["store"], 4);
    for (TBoat& b : boats) {
      if (b.fAcked.empty()) continue;
      auto rec = store.FindBoat(b.fName);
      if (!rec) {
        missing += static_cast<int64_t>(b.fAcked.size());
        continue;
      }
      if (b.fPaid > 0) ++paidBoats;
      if (b.fPaid > 0 && rec->fCoins == 0) ++lostPaid;
      std::vector<std::pair<float, float>> have;
      for (const auto& p : store.ReportsSince(rec->fId, 0)) {
        have.push_back({static_cast<float>(p.fLat), static_cast<float>(p.fLon)});
      }
      std::sort(have.begin(), have.end());
      for (const auto& a : b.fAcked) {
        (std::binary_search(have.begin(), have.end(), a) ? found : missing)++;
      }
    }
    // Coins paid without a crossing row, or more than the crossings are worth.
    PGconn* db = PQconnectdb(info["store"].c_str());
    PGresult* r = PQexec(db,
                         "SELECT COUNT(*) FROM boats b WHERE b.coins <> (SELECT "
                         "COALESCE(SUM(c.coins), 0) FROM crossings c WHERE c.boat_id = b.id)");
    if (PQresultStatus(r) == PGRES_TUPLES_OK) unbalanced = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(db);
  } catch (const std::exception& e) {
    std::cerr << "cannot read the store: " << e.what() << "\n";
    missing = -1;
  }
  down();

  std::printf("run: %d boats, %d instances, %.1f s, %lld reports answered (%.0f reports/s), "
              "%lld failed or cut by the kill, %lld answered after the kill\n",
              o.fBoats, o.fInstances, elapsed, static_cast<long long>(acked.load()),
              acked.load() / elapsed, static_cast<long long>(errors.load()),
              static_cast<long long>(ackedAfterKill.load()));
  std::printf("latency of answered reports: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0));
  std::printf("store: %lld of %lld answered reports found, %lld missing\n",
              static_cast<long long>(found), static_cast<long long>(acked.load()),
              static_cast<long long>(missing));
  std::printf("coins: %lld claims, %lld boats paid, %lld paid twice, %lld boats whose coins do "
              "not add up to their crossings, %lld paid but not stored\n",
              static_cast<long long>(claims.load()), static_cast<long long>(paidBoats),
              static_cast<long long>(doublePaid.load()), static_cast<long long>(unbalanced),
              static_cast<long long>(lostPaid));
  std::printf("claims unpaid:");
  for (const auto& [m, n] : claimMessages) std::printf(" %lld \"%s\",", static_cast<long long>(n), m.c_str());
  std::printf(" %lld without an answer\n", static_cast<long long>(claimFailed.load()));
  const bool ok = missing == 0 && doublePaid == 0 && unbalanced == 0 && lostPaid == 0 &&
                  (!killed || ackedAfterKill > 0);
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
