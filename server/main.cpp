// tarv-server: the regatta and wind server.
//
//   tarv-server --data-dir DIR [--listen 127.0.0.1] [--http-port 8080] [--https-port N
//               --cert FILE --key FILE] [--public-host localhost] [--client-settings FILE]...
//               [--coast-dir DIR] [--grib-dir DIR] [--ports FILE] [--threads N]
//               [--pbkdf2-iterations N]
//               [--session-hours H] [--race-minutes M] [--max-speed-kn K]
//               [--auth-per-minute N] [--wind-grids-per-minute N] [--trusted-proxy ADDR]...
//               [--max-connections-per-address N] [--head-timeout S] [--http-scheme]
//               [--store FILE|CONNINFO] [--public-http-port N] [--polars FILE|none]
//               [--polar-margin 0.25] [--log-file FILE [--log-max-mb 20] [--log-keep 4]]
//               [--web-dir DIR] [--leaflet-dir DIR] [--page-requests-per-minute N]
//               [--page-poll-seconds S]
//
// --store: an SQLite file (default DIR/tarv.db) or a PostgreSQL connection string
// ("postgresql://..." or "host=... dbname=..."), which several instances may share; the public
// ports are those written for the clients when a proxy listens in front of the instances.
//
// --polars: the boat's polars that every report must be plausible under (default the data
// folder's polars.xml; "none": the flat --max-speed-kn alone).
//
// Prints "http port N" (and "https port N") once it listens, then one log line per request on
// standard error, or with --log-file into that file, rotated past --log-max-mb with --log-keep
// older files kept. SIGINT or SIGTERM stop it; every answered report is already on disk. SIGHUP
// reads the GRIB files of --grib-dir again (scripts/fetch-gfs sends it after a new run); when
// they do not read, the winds stay as they were.

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "server/grib_wind_source.h"
#include "server/http_front.h"
#include "server/land_checker.h"
#include "server/postgres_store.h"
#include "server/race_page.h"
#include "server/reloadable_wind_source.h"
#include "server/regatta_service.h"
#include "server/rotating_log.h"
#include "server/server_setup.h"
#include "server/sqlite_store.h"
#include "server/synthetic_wind_model.h"
#include "util/clock.h"
#include "util/date_time.h"

namespace {

void Usage() {
  std::cerr << "usage: tarv-server --data-dir DIR [--listen ADDR] [--http-port N] "
               "[--https-port N --cert FILE --key FILE] [--public-https-port N] [--public-host NAME] "
               "[--client-settings FILE] [--ca-cert FILE] [--coast-dir DIR] [--grib-dir DIR] "
               "[--ports FILE] "
               "[--threads N] [--pbkdf2-iterations N] [--session-hours H] [--race-minutes M] "
               "[--max-speed-kn K] [--auth-per-minute N] [--wind-grids-per-minute N] "
               "[--trusted-proxy ADDR]... [--max-connections-per-address N] [--head-timeout S] "
               "[--http-scheme] [--store FILE|CONNINFO] [--public-http-port N] [--web-dir DIR] "
               "[--leaflet-dir DIR] [--page-requests-per-minute N] [--page-poll-seconds S] "
               "[--polars FILE|none] [--polar-margin M] [--log-file FILE [--log-max-mb N] "
               "[--log-keep N]]\n";
}

std::mutex gLogMutex;
std::unique_ptr<TRotatingLog> gLogFile;  // set before any thread logs
TLogLimits gLogLimits;
// The time stamp of a log line, formatted once a second per thread (every request logs).
const std::string& LogStamp() {
  thread_local double second = -1;
  thread_local std::string stamp;
  const TDateTime now = NowUTC();
  const double s = std::floor(now * 86400.0);
  if (s != second) {
    second = s;
    stamp = FormatDateTime("yyyy-mm-dd hh:nn:ss", now) + "Z ";
  }
  return stamp;
}

void Log(const std::string& line) {
  const std::string stamped = LogStamp() + line;
  if (gLogFile) {
    gLogFile->Write(stamped);
    return;
  }
  // One write per line: standard error is unbuffered, and every request logs.
  const std::string text = CutLine(stamped, gLogLimits.fMaxLineBytes) + "\n";
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// The winds of the GRIB files of the folder over the synthetic model. A folder without GRIB files
// (the forecast fetcher has not run yet) gives the synthetic model alone; files that do not read
// throw.
std::shared_ptr<const IWindSource> ReadWinds(const std::string& gribDir,
                                             const IWindSource& synthetic) {
  std::shared_ptr<const IWindSource> none(&synthetic, [](const IWindSource*) {});
  if (gribDir.empty()) return none;
  try {
    return std::make_shared<TGribWindSource>(gribDir, &synthetic);
  } catch (const std::exception&) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(gribDir, ec)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".grib2" || ext == ".grb2" || ext == ".grib" || ext == ".grb") throw;
    }
    return none;
  }
}

}  // namespace

int main(int argc, char** argv) {
  TSetupOptions setup;
  TServiceConfig config;
  TFrontConfig front;
  TRacePageConfig page;
  page.fWebDir = TARV_WEB_DIR;
  std::string listen = "127.0.0.1", cert, key, coastDir, portsFile, gribDir, storeSetting;
  std::string polarsFile = std::string(SAIL_DATA_DIR) + "/polars.xml", logFile;
  double polarMargin = TPolarLimit::kDefaultMargin;
  int httpsPort = 0, publicHttpsPort = 0;
  bool httpScheme = false;
  // Options taking a value, and what each sets.
  using TSetter = std::function<void(const std::string&)>;
  const std::map<std::string, TSetter> options = {
      {"--data-dir", [&](const std::string& v) { setup.fDataDir = v; }},
      {"--listen", [&](const std::string& v) { listen = v; }},
      {"--http-port", [&](const std::string& v) { setup.fHttpPort = std::stoi(v); }},
      {"--https-port", [&](const std::string& v) { httpsPort = std::stoi(v); }},
      // The https port clients are told when a proxy (nginx) terminates TLS for this server.
      {"--public-https-port", [&](const std::string& v) { publicHttpsPort = std::stoi(v); }},
      {"--cert", [&](const std::string& v) { cert = v; }},
      {"--key", [&](const std::string& v) { key = v; }},
      {"--public-host", [&](const std::string& v) { setup.fPublicHost = v; }},
      {"--client-settings", [&](const std::string& v) { setup.fClientSettingsFiles.push_back(v); }},
      {"--ca-cert", [&](const std::string& v) { setup.fCACertFile = v; }},
      {"--web-host", [&](const std::string& v) { setup.fWebHost = v; }},
      {"--coast-dir", [&](const std::string& v) { coastDir = v; }},
      {"--ports", [&](const std::string& v) { portsFile = v; }},
      {"--grib-dir", [&](const std::string& v) { gribDir = v; }},
      {"--threads", [&](const std::string& v) { front.fThreads = std::stoi(v); }},
      {"--pbkdf2-iterations",
       [&](const std::string& v) { config.fPasswordIterations = std::stoi(v); }},
      {"--session-hours", [&](const std::string& v) { config.fSessionHours = std::stod(v); }},
      {"--race-minutes", [&](const std::string& v) { config.fRaceMinutes = std::stod(v); }},
      {"--max-speed-kn", [&](const std::string& v) { config.fMaxSpeedKn = std::stod(v); }},
      {"--store", [&](const std::string& v) { storeSetting = v; }},
      {"--public-http-port", [&](const std::string& v) { setup.fPublicHttpPort = std::stoi(v); }},
      {"--auth-per-minute",
       [&](const std::string& v) {
         const double n = std::stod(v);
         config.fAuthPerAddress = {std::max(1.0, n), n};
         config.fEnrolPerAddress = {std::max(1.0, n), n};
       }},
      {"--wind-grids-per-minute",
       [&](const std::string& v) {
         const double n = std::stod(v);
         config.fWindGridsPerAddress = {std::max(1.0, n / 2), n};
       }},
      {"--web-dir", [&](const std::string& v) { page.fWebDir = v; }},
      {"--leaflet-dir", [&](const std::string& v) { page.fLeafletDir = v; }},
      {"--page-poll-seconds", [&](const std::string& v) { page.fPollSeconds = std::stod(v); }},
      {"--page-requests-per-minute",
       [&](const std::string& v) {
         const double n = std::stod(v);
         page.fDataPerAddress = {std::max(1.0, n / 4), n};
       }},
      {"--trusted-proxy", [&](const std::string& v) { front.fTrustedProxies.push_back(v); }},
      {"--max-connections-per-address",
       [&](const std::string& v) { front.fMaxConnectionsPerAddress = std::stoi(v); }},
      {"--head-timeout", [&](const std::string& v) { front.fHeadTimeoutSeconds = std::stod(v); }},
      {"--polars", [&](const std::string& v) { polarsFile = v == "none" ? "" : v; }},
      {"--polar-margin", [&](const std::string& v) { polarMargin = std::stod(v); }},
      {"--log-file", [&](const std::string& v) { logFile = v; }},
      {"--log-max-mb",
       [&](const std::string& v) {
         gLogLimits.fMaxBytes = static_cast<size_t>(std::max(0.01, std::stod(v)) * (1 << 20));
       }},
      {"--log-keep", [&](const std::string& v) { gLogLimits.fKeep = std::max(0, std::stoi(v)); }},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    if (a == "--http-scheme") {
      httpScheme = true;
      continue;
    }
    auto it = options.find(a);
    if (it == options.end() || i + 1 >= argc) {
      Usage();
      return 2;
    }
    try {
      it->second(argv[++i]);
    } catch (const std::exception&) {
      std::cerr << "bad value for " << a << "\n";
      return 2;
    }
  }
  if (setup.fDataDir.empty() || (httpsPort != 0 && (cert.empty() || key.empty()))) {
    Usage();
    return 2;
  }
  if (portsFile.empty()) portsFile = std::string(SAIL_DATA_DIR) + "/ports.txt";
  if (coastDir.empty()) coastDir = setup.fDataDir;

  umask(077);  // the store holds password hashes and the folder the private key
  signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every thread started below inherits it

  try {
    if (!logFile.empty()) gLogFile = std::make_unique<TRotatingLog>(logFile, gLogLimits);
    if (!polarsFile.empty()) {
      config.fPolarLimit = TPolarLimit::Load(polarsFile, polarMargin);
      Log("polars: " + polarsFile + ", margin " +
          std::to_string(static_cast<int>(config.fPolarLimit->Margin() * 100)) + " %");
    } else {
      Log("polars: none, top speed " + std::to_string(static_cast<int>(config.fMaxSpeedKn)) + " kn");
    }
    setup.fHttpsPort = publicHttpsPort > 0 ? publicHttpsPort : httpsPort;
    setup.fClientUsesHttps = !httpScheme;
    TSyntheticWindModel synthetic;
    TReloadableWindSource wind(ReadWinds(gribDir, synthetic));
    const TSetupResult prepared = PrepareServer(setup);
    if (storeSetting.empty()) {
      storeSetting = (std::filesystem::path(setup.fDataDir) / "tarv.db").string();
    }
    std::unique_ptr<IRegattaStore> storePtr;
    if (IsPostgresConnString(storeSetting)) {
      storePtr = std::make_unique<TPostgresStore>(storeSetting);
      Log("store: PostgreSQL");  // the connection string may hold a password: not logged
    } else {
      storePtr = std::make_unique<TSqliteStore>(storeSetting);
      Log("store: " + storeSetting);
    }
    IRegattaStore& store = *storePtr;
    TLandChecker land;
    front.fLog = Log;
    for (const std::string& l : prepared.fLog) Log(l);
    auto service = std::make_unique<TRegattaService>(prepared.fSettings, prepared.fKey, store, wind,
                                                     &land, config);
    Log("ports: " + std::to_string(service->LoadPorts(portsFile)) + " from " + portsFile);
    if (land.StartLoading(coastDir)) {
      Log("reading coastlines from " + coastDir);
    } else {
      Log("no coastline files in " + coastDir + ": land checks are off");
    }
    Log("winds: " + wind.Describe());
    TRacePage racePage(*service, store, wind, &land, page);
    Log("race page: " + std::to_string(racePage.FileCount()) + " files from " + page.fWebDir +
        " and " + page.fLeafletDir);
    front.fRacePage = &racePage;
    auto http = std::make_unique<THttpFront>(*service, front);
    int hp = http->StartHttp(listen, setup.fHttpPort);
    if (hp < 0)
      throw Exception("cannot listen on " + listen + ":" + std::to_string(setup.fHttpPort));
    std::cout << "http port " << hp << std::endl;
    if (httpsPort != 0) {
      int sp = http->StartHttps(listen, httpsPort, cert, key);
      if (sp < 0) throw Exception("cannot listen with TLS on port " + std::to_string(httpsPort));
      std::cout << "https port " << sp << std::endl;
    }
    Log("listening on " + listen);
    int sig = 0;
    while (sigwait(&stopSignals, &sig) == 0 && sig == SIGHUP) {
      try {
        wind.Replace(ReadWinds(gribDir, synthetic));
        Log("winds reloaded: " + wind.Describe());
      } catch (const std::exception& e) {
        Log(std::string("winds not reloaded, kept: ") + e.what());
      }
    }
    Log("stopping");
    http->Stop();
  } catch (const std::exception& e) {
    Log(std::string("error: ") + e.what());
    return 1;
  }
  return 0;
}
