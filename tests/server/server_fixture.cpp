/*
 * Runs a real regatta server inside the test process and plays its client over loopback. SetUp
 * puts the manual clock in place, then StartServer builds store, land checker, service and
 * listener, each handed to the next, and StopServer takes them down in reverse. The request
 * helpers build a URL with the protocol library, strip its base and send the rest to fPort, so the
 * port written in the settings never has to be open. Key and settings are static and shared by
 * every test, while the store, clock and log belong to one test.
 */
#include "server_fixture.h"

#include <atomic>
#include <random>

TTempDir::TTempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  fPath = std::filesystem::temp_directory_path() /
          ("tarv-server-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(fPath);
}

TTempDir::~TTempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(fPath, ec);
}

TServiceConfig ServerTest::TestConfig() {
  TServiceConfig config;
  config.fPasswordIterations = 1000;  // fast tests; the server's default is 100000
  config.fRaceMinutes = 600;
  // Every test client is one address sending far faster than a player: the throttles are
  // tested on their own, with the server's defaults.
  const TRateLimit unlimited{1e6, 1e6};
  config.fLoginFailuresPerBoat = unlimited;
  config.fAuthPerAddress = unlimited;
  config.fWindGridsPerAddress = unlimited;
  config.fEnrolPerAddress = unlimited;
  config.fEnrolPerBoat = unlimited;
  config.fGateListsPerBoat = unlimited;
  return config;
}

// The client checks the host name, hence the subjectAltName. With -nodes the key has no passphrase
// to prompt for. The paths are returned even when openssl fails, which shows only as a failed
// expectation.
std::pair<std::string, std::string> ServerTest::MakeCertificate() {
  const std::string cert = (fDir.fPath / "cert.pem").string();
  const std::string key = (fDir.fPath / "key.pem").string();
  const std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
      "-addext subjectAltName=DNS:localhost -keyout '" +
      key + "' -out '" + cert + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return {cert, key};
}

TTARVKeyPair ServerTest::sKey;
TRegattaSettings ServerTest::sSettings;

void ServerTest::SetUpTestSuite() {
  // Runs once for each fixture class, but the statics are common to them, so only the first call
  // pays for the RSA key.
  if (!sKey.sN.empty()) return;
  sKey = GenerateTARVKeyPair(2048);
  sSettings.NewProtocolTexts();
  sSettings.fModulus = sKey.sN;
  sSettings.fPublicExponent = sKey.sE;
  sSettings.fHost = "localhost";
  sSettings.fHttpPort = 8080;  // the host-and-port text of the digests, not the port listened on
  sSettings.fUseHttps = false;
}

void ServerTest::SetUp() {
  fClockScope = std::make_unique<TScopedClock>(fClock);
  StartServer();
}

void ServerTest::TearDown() {
  StopServer();
  // Goes after StopServer has closed the store that was opened from it.
  fStoreSpace.reset();
  fClockScope.reset();
}

void ServerTest::StartServer(const std::string& coastDir) {
  // Kept across StopServer, so a restart within a test opens the same test store again.
  if (!fStoreSpace) fStoreSpace = std::make_unique<TTestStore>(fDir.fPath);
  // The skip returns from this function only, leaving fService and fFront null; StopServer copes
  // with that.
  if (!fStoreSpace->SkipReason().empty()) GTEST_SKIP() << fStoreSpace->SkipReason();
  fStore = fStoreSpace->Open();
  fLand = std::make_unique<TLandChecker>();
  // Waits for the coastline, so the first request already meets the land checks.
  if (!coastDir.empty() && fLand->StartLoading(coastDir)) fLand->WaitLoaded();
  fService =
      std::make_unique<TRegattaService>(sSettings, sKey, *fStore, fWindSource ? *fWindSource : fWind,
                                        fLand.get(), fConfig);
  fService->LoadPorts(std::string(SAIL_DATA_DIR) + "/ports.txt");
  TFrontConfig front;
  front.fThreads = 16;
  RestartFront(front);
}

// Takes the settings by value because it sets fLog itself, replacing a caller's. The port is
// picked anew, so clients must read fPort after this call.
void ServerTest::RestartFront(TFrontConfig front) {
  if (fFront) fFront->Stop();
  front.fLog = [this](const std::string& line) {
    // Listener threads write here while the test reads.
    std::lock_guard<std::mutex> lock(fLogMutex);
    fLogLines.push_back(line);
  };
  fFront = std::make_unique<THttpFront>(*fService, front);
  fPort = fFront->StartHttp("127.0.0.1", 0);
  ASSERT_GT(fPort, 0);
}

void ServerTest::StopServer() {
  if (fFront) fFront->Stop();
  fFront.reset();
  fService.reset();
  fStore.reset();
  fLand.reset();
}

THttpResult ServerTest::Get(const std::string& pathAndQuery, int port) {
  httplib::Client cli("127.0.0.1", port ? port : fPort);
  cli.set_url_encode(false);  // the query is sent exactly as the regatta client builds it
  auto res = cli.Get(pathAndQuery.c_str());
  THttpResult r;
  // No answer at all leaves fStatus at 0, distinct from any HTTP error.
  if (!res) return r;
  r.fStatus = res->status;
  r.fBody = res->body;
  r.fContentType = res->get_header_value("Content-Type");
  r.fHeaders = res->headers;
  return r;
}

std::string ServerTest::PathOf(const TRegattaRequest& req) {
  const std::string base = sSettings.BaseURL();
  EXPECT_EQ(req.fURL.rfind(base, 0), 0u) << req.fURL;
  return req.fURL.substr(base.size());
}

THttpResult ServerTest::Send(const TRegattaRequest& req) { return Get(PathOf(req)); }

THttpResult ServerTest::SendFrom(const std::string& address, const TRegattaRequest& req) {
  httplib::Client cli("127.0.0.1", fPort);
  cli.set_url_encode(false);
  auto res = cli.Get(PathOf(req).c_str(), {{"X-Real-IP", address}});
  THttpResult r;
  // Unlike Get, this leaves fHeaders empty.
  if (res) r = {res->status, res->body, res->get_header_value("Content-Type")};
  return r;
}

void ServerTest::TrustLoopbackProxy() {
  TFrontConfig front;
  front.fThreads = 16;
  front.fTrustedProxies = {"127.0.0.1"};
  RestartFront(front);
}

TNameValueAnswer ServerTest::Register(const std::string& boat, const std::string& port,
                                      const std::string& password, const std::string& first,
                                      const std::string& last, const std::string& email) {
  return TNameValueAnswer(
      Send(BuildRegBoatRequest(sSettings, first, last, email, password, boat, port)).fBody);
}

TTARVSession ServerTest::Login(const std::string& boat, const std::string& password,
                               TNameValueAnswer* answer) {
  TTARVSession s;
  const std::string ct = NewClientToken();
  TNameValueAnswer a(Send(BuildLoginRequest(sSettings, boat, password, ct)).fBody);
  if (answer) *answer = a;
  // An accepted login whose token signature fails also yields an empty session, though the answer
  // still reads as OK.
  if (a.IsOk() && CheckTokenSignature(sSettings, a.Value("tok"), a.Value("ts"))) {
    s.fSrvToken = a.Value("tok");
    s.fClientToken = ct;
  }
  return s;
}

TTARVSession ServerTest::NewBoat(const std::string& boat, const std::string& port) {
  // Both calls rely on the same default password.
  EXPECT_TRUE(Register(boat, port).IsOk()) << boat;
  TTARVSession s = Login(boat);
  EXPECT_FALSE(s.fSrvToken.empty()) << boat;
  return s;
}

TNameValueAnswer ServerTest::PutPoint(const TTARVSession& s, const std::string& boat, double lat,
                                      double lon, float sog, float cog) {
  TBoatReport r;
  // Reports carry floats: near latitude 24 the step is about 0.000002 degrees, so compare stored
  // positions with a tolerance.
  r.fLat = static_cast<float>(lat);
  r.fLon = static_cast<float>(lon);
  r.fTWS = 12;
  r.fTWD = 90;
  r.fTWA = 45;
  r.fSOG = sog;
  r.fCap = cog;
  r.fSailNumber = 2;
  const THttpResult res = Send(BuildPutPointRequest(sSettings, s, boat, r));
  TNameValueAnswer a(res.fBody);
  // A refused position is still an OK answer, with hitland not 0, so its signature is checked too.
  if (a.IsOk()) {
    EXPECT_EQ(CheckPositionReportAnswer(sSettings, s, res.fBody), TPutPointVerdict::ok);
  }
  return a;
}
