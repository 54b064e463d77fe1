// Load test of the regatta server: a few hundred simulated boats on loopback log in and report
// positions concurrently for a bounded time, while the server is killed with SIGKILL once
// mid-run and restarted. Reports requests per second, latency percentiles, and checks that
// every report the server acknowledged is in its store afterwards.

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "server/sqlite_store.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TOptions {
  std::string fServer = TARV_SERVER_EXE;
  int fBoats = 300;
  double fSeconds = 20;
  double fKillAfter = 8;  // <= 0: no kill
  int fIterations = 10000;
  std::string fCoastDir;
  std::string fVenue;
  bool fHttps = false;  // the boats speak HTTPS (the client's default), with the test certificate
  int fHttpsPort = 0;
  std::string fCert, fKey;  // enrol every boat in the race at this venue (ranked answers)
};

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

pid_t StartServer(const TOptions& o, const std::string& dir, int port) {
  std::fflush(stdout);  // the child must not print what the parent has buffered
  pid_t pid = fork();
  if (pid == 0) {
    const std::string log = dir + "/server.log";
    FILE* f = freopen(log.c_str(), "a", stderr);
    (void)f;
    FILE* g = freopen("/dev/null", "w", stdout);
    (void)g;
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
                                     std::string(SAIL_DATA_DIR) + "/ports.txt"};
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
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Ready when it answers.
  for (int i = 0; i < 200; ++i) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(0, 100000);
    if (auto r = c.Get("/")) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::cerr << "server did not start; see " << dir << "/server.log\n";
  std::exit(1);
}

struct TBoat {
  std::string fName;
  TTARVSession fSession;
  int64_t fId = 0;
  double fLat = 0, fLon = 0;
  std::vector<std::pair<float, float>> fAcked;  // lat, lon of every acknowledged report
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  size_t k = static_cast<size_t>(p * (v.size() - 1));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--server")
      o.fServer = v;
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
    else {
      std::cerr << "unknown option " << a << "\n";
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
  auto makeClient = [&]() {
    std::unique_ptr<httplib::Client> c;
    if (o.fHttps) {
      c = std::make_unique<httplib::Client>("https://localhost:" + std::to_string(o.fHttpsPort));
      c->set_ca_cert_path(o.fCert.c_str());
      c->enable_server_certificate_verification(true);
    } else {
      c = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    c->set_url_encode(false);
    return c;
  };
  pid_t server = StartServer(o, dir, port);
  TRegattaSettings settings;
  settings.Load(RegattaSettingsPath(dir));
  // The path and query of a request (the https prefix stays in front of the path).
  auto pathOf = [&](const TRegattaRequest& r) { return r.fURL.substr(r.fURL.find('/', 8)); };

  // Registration and login, 32 at a time.
  std::vector<TBoat> boats(o.fBoats);
  std::mt19937 rng(7);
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
            b.fLon = ea.FloatValue("tlon", 0);
          }
          if (!o.fVenue.empty()) {
            auto e = c.Get(pathOf(BuildEnrollRequest(settings, b.fName, o.fVenue)));
            TNameValueAnswer ea(e ? e->body : "");
            if (!ea.IsOk()) {
              ++failed;
              continue;
            }
            b.fLat = ea.FloatValue("tlat", 0);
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

  // Reports, every boat on its own keep-alive connection, as fast as answers come.
  std::atomic<bool> stop{false};
  std::mutex latMutex;
  std::vector<double> latencies;
  std::atomic<int64_t> acked{0}, errors{0}, refused{0};
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (TBoat& b : boats) {
    if (b.fSession.fSrvToken.empty()) continue;
    workers.emplace_back([&, pb = &b] {
      TBoat& boat = *pb;
      std::vector<double> mine;
      std::unique_ptr<httplib::Client> c;
      int step = 0;
      while (!stop.load()) {
        if (!c) {
          c = makeClient();
          c->set_keep_alive(true);
          c->set_connection_timeout(1, 0);
          c->set_read_timeout(10, 0);
        }
        TBoatReport r;
        r.fLat = static_cast<float>(boat.fLat - (step + 1) * 2e-5);  // south, about 2 m a step
        r.fLon = static_cast<float>(boat.fLon);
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
          c.reset();  // the server went away: a new connection once it is back
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        TNameValueAnswer a(res->body);
        if (a.IsOk() &&
            CheckPositionReportAnswer(settings, boat.fSession, res->body) == TPutPointVerdict::ok) {
          if (a.Value("hitland") == "1") ++refused;
          boat.fAcked.push_back({r.fLat, r.fLon});
          ++acked;
          ++step;
          mine.push_back(ms);
        } else {
          ++errors;
        }
      }
      std::lock_guard<std::mutex> lock(latMutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  double downtime = 0;
  if (o.fKillAfter > 0 && o.fKillAfter < o.fSeconds) {
    std::this_thread::sleep_until(start + std::chrono::duration<double>(o.fKillAfter));
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    const auto t0 = Clock::now();
    const int64_t ackedAtKill = acked.load();
    server = StartServer(o, dir, port);
    downtime = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "killed the server with SIGKILL after %.1f s (%lld reports answered), "
        "restarted in %.2f s\n",
        o.fKillAfter, static_cast<long long>(ackedAtKill), downtime);
  }
  std::this_thread::sleep_until(start + std::chrono::duration<double>(o.fSeconds));
  stop = true;
  for (auto& t : workers) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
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
  std::printf(
      "run: %d boats, %.1f s, %lld reports answered (%.0f reports/s over the run, "
      "%.1f s of it down), %lld failed or cut by the kill, %lld refused\n",
      o.fBoats, elapsed, static_cast<long long>(acked.load()), acked.load() / elapsed, downtime,
      static_cast<long long>(errors.load()), static_cast<long long>(refused.load()));
  std::printf("latency of answered reports: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0));
  std::printf("store: %lld of %lld answered reports found, %lld missing\n",
              static_cast<long long>(found), static_cast<long long>(acked.load()),
              static_cast<long long>(missing));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return missing == 0 ? 0 : 1;
}
