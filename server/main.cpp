// tarv-server: the regatta and wind server.
//
//   tarv-server --data-dir DIR [--listen 127.0.0.1] [--http-port 8080] [--https-port N
//               --cert FILE --key FILE] [--public-host localhost] [--client-settings FILE]...
//               [--coast-dir DIR] [--grib-dir DIR] [--ports FILE] [--threads N]
//               [--pbkdf2-iterations N]
//               [--session-hours H] [--race-minutes M] [--max-speed-kn K] [--http-scheme]
//
// Prints "http port N" (and "https port N") once it listens, then one log line per request on
// standard error. SIGINT or SIGTERM stop it; every answered report is already on disk.

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include "server/grib_wind_source.h"
#include "server/http_front.h"
#include "server/land_checker.h"
#include "server/regatta_service.h"
#include "server/server_setup.h"
#include "server/sqlite_store.h"
#include "server/synthetic_wind_model.h"
#include "util/clock.h"
#include "util/date_time.h"

namespace {

void Usage() {
  std::cerr << "usage: tarv-server --data-dir DIR [--listen ADDR] [--http-port N] "
               "[--https-port N --cert FILE --key FILE] [--public-host NAME] "
               "[--client-settings FILE] [--ca-cert FILE] [--coast-dir DIR] [--grib-dir DIR] "
               "[--ports FILE] "
               "[--threads N] [--pbkdf2-iterations N] [--session-hours H] [--race-minutes M] "
               "[--max-speed-kn K] [--http-scheme]\n";
}

std::mutex gLogMutex;
void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  std::cerr << FormatDateTime("yyyy-mm-dd hh:nn:ss", NowUTC()) << "Z " << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  TSetupOptions setup;
  TServiceConfig config;
  TFrontConfig front;
  std::string listen = "127.0.0.1", cert, key, coastDir, portsFile, gribDir;
  int httpsPort = 0;
  bool httpScheme = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    try {
      if (a == "--data-dir")
        setup.fDataDir = next();
      else if (a == "--listen")
        listen = next();
      else if (a == "--http-port")
        setup.fHttpPort = std::stoi(next());
      else if (a == "--https-port")
        httpsPort = std::stoi(next());
      else if (a == "--cert")
        cert = next();
      else if (a == "--key")
        key = next();
      else if (a == "--public-host")
        setup.fPublicHost = next();
      else if (a == "--client-settings")
        setup.fClientSettingsFiles.push_back(next());
      else if (a == "--ca-cert")
        setup.fCACertFile = next();
      else if (a == "--web-host")
        setup.fWebHost = next();
      else if (a == "--coast-dir")
        coastDir = next();
      else if (a == "--ports")
        portsFile = next();
      else if (a == "--grib-dir")
        gribDir = next();
      else if (a == "--threads")
        front.fThreads = std::stoi(next());
      else if (a == "--pbkdf2-iterations")
        config.fPasswordIterations = std::stoi(next());
      else if (a == "--session-hours")
        config.fSessionHours = std::stod(next());
      else if (a == "--race-minutes")
        config.fRaceMinutes = std::stod(next());
      else if (a == "--max-speed-kn")
        config.fMaxSpeedKn = std::stod(next());
      else if (a == "--http-scheme")
        httpScheme = true;
      else {
        Usage();
        return 2;
      }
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
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // every thread started below inherits it

  try {
    setup.fHttpsPort = httpsPort;
    setup.fClientUsesHttps = !httpScheme;
    TSyntheticWindModel synthetic;
    std::unique_ptr<TGribWindSource> grib;
    if (!gribDir.empty()) grib = std::make_unique<TGribWindSource>(gribDir, &synthetic);
    const IWindSource& wind = grib ? static_cast<const IWindSource&>(*grib) : synthetic;
    const TSetupResult prepared = PrepareServer(setup);
    TSqliteStore store((std::filesystem::path(setup.fDataDir) / "tarv.db").string());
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
    sigwait(&stopSignals, &sig);
    Log("stopping");
    http->Stop();
  } catch (const std::exception& e) {
    Log(std::string("error: ") + e.what());
    return 1;
  }
  return 0;
}
