#pragma once
// A regatta server on an ephemeral loopback port, with the protocol library as its client: the
// tests send exactly what the regatta window sends and read the answers with the window's own
// readers. The server's clock is a manual one, so the tests move time on at will.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "server/http_front.h"
#include "server/land_checker.h"
#include "server/regatta_service.h"
#include "server/sqlite_store.h"
#include "server/synthetic_wind_model.h"
#include "test_store.h"
#include "util/clock.h"

// A test folder removed at the end.
struct TTempDir {
  std::filesystem::path fPath;
  TTempDir();
  ~TTempDir();
};

struct THttpResult {
  int fStatus = 0;
  std::string fBody;
  std::string fContentType;
  httplib::Headers fHeaders;
};

class ServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Starts (again) the store, the service and the HTTP listener; land checks when the folder
  // has coastline files. Skips the test when its store (PostgreSQL) is not installed here.
  void StartServer(const std::string& coastDir = "");
  void StopServer();
  // Replaces the HTTP listener with one of these settings (the log still comes to fLogLines).
  void RestartFront(TFrontConfig front);

  // GET of a request built by the protocol library (its URL minus the base).
  THttpResult Send(const TRegattaRequest& req);
  THttpResult Get(const std::string& pathAndQuery, int port = 0);  // 0: the server's port
  // The same from another client address, as a trusted proxy in front passes it on (the front
  // must trust 127.0.0.1: TrustLoopbackProxy).
  THttpResult SendFrom(const std::string& address, const TRegattaRequest& req);
  void TrustLoopbackProxy();
  // The path and query of a request's URL (its URL minus the base).
  static std::string PathOf(const TRegattaRequest& req);

  TNameValueAnswer Register(const std::string& boat, const std::string& port = "Santos",
                            const std::string& password = "secret1",
                            const std::string& first = "Ana", const std::string& last = "Lima",
                            const std::string& email = "ana@example.org");
  // Logs in with a fresh client token; the session is empty when the login failed.
  TTARVSession Login(const std::string& boat, const std::string& password = "secret1",
                     TNameValueAnswer* answer = nullptr);
  // Registers and logs in.
  TTARVSession NewBoat(const std::string& boat, const std::string& port = "Santos");
  TNameValueAnswer PutPoint(const TTARVSession& s, const std::string& boat, double lat, double lon,
                            float sog = 6, float cog = 90);

  // A self-signed certificate for localhost in the test folder: {certificate, key} files.
  std::pair<std::string, std::string> MakeCertificate();

  // The service settings of the tests: fast password hashing, no throttles.
  static TServiceConfig TestConfig();

  static TTARVKeyPair sKey;
  static TRegattaSettings sSettings;

  TTempDir fDir;
  TServiceConfig fConfig = TestConfig();  // what StartServer gives the service
  TManualClock fClock{45000.5};
  std::unique_ptr<TScopedClock> fClockScope;
  TSyntheticWindModel fWind;
  const IWindSource* fWindSource = nullptr;  // what StartServer gives the service (fWind if null)
  std::unique_ptr<TLandChecker> fLand;
  std::unique_ptr<TTestStore> fStoreSpace;  // SQLite or PostgreSQL, one test list for both
  std::unique_ptr<IRegattaStore> fStore;
  std::unique_ptr<TRegattaService> fService;
  std::unique_ptr<THttpFront> fFront;
  int fPort = 0;
  // What the server logged.
  std::mutex fLogMutex;
  std::vector<std::string> fLogLines;
};
