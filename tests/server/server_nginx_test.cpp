// The shipped nginx configuration, run by Debian's nginx in front of a test server: the regatta
// protocol passes through it over verified HTTPS, it speaks only TLS 1.2 and 1.3 with strong
// suites, it cuts a trickling request head, and the server sees the client's own address.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/race_page.h"
#include "server_fixture.h"
#include "tls_handshake.h"
#include "loopback_tools.h"

namespace {

const char kNginx[] = "/usr/sbin/nginx";



// Replaces the one occurrence of `from`; the test fails when the shipped file no longer has it.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << "the nginx configuration lost \"" << from << "\"";
  text.replace(at, from.size(), to);
}

}  // namespace

class NginxTest : public ServerTest {
 protected:
  void SetUp() override {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
    ServerTest::SetUp();
    // The regatta server trusts the proxy on loopback for the client's address.
    TFrontConfig front;
    front.fThreads = 16;
    front.fTrustedProxies = {"127.0.0.1"};
    // The race page too, its own per-address count off: the edge's limit is what is tested.
    TRacePageConfig page;
    page.fWebDir = std::string(TARV_SOURCE_DIR) + "/server/web";
    page.fDataPerAddress = {1e6, 1e6};
    fRacePage = std::make_unique<TRacePage>(*fService, *fStore, fWind, fLand.get(), page);
    front.fRacePage = fRacePage.get();
    RestartFront(front);
    if (HasFatalFailure()) return;

    std::tie(fCert, fKey) = MakeCertificate();
    std::ifstream in(std::string(TARV_SOURCE_DIR) + "/deploy/nginx/tarv-server.conf");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string site = text.str();
    fNginxPort = FreePort();
    ReplaceOnce(site, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(fNginxPort) + " ssl;");
    ReplaceOnce(site, "listen [::]:443 ssl;", "");
    ReplaceOnce(site, "/etc/ssl/tarv/fullchain.pem", fCert);
    ReplaceOnce(site, "/etc/ssl/tarv/privkey.pem", fKey);
    ReplaceOnce(site, "server 127.0.0.1:8080;", "server 127.0.0.1:" + std::to_string(fPort) + ";");
    ReplaceOnce(site, "/var/cache/nginx/tarv-page", fDir.fPath.string() + "/page-cache");
    // The head deadline itself, shorter so the test is quick.
    ReplaceOnce(site, "client_header_timeout 10s;", "client_header_timeout 2s;");
    const std::string dir = fDir.fPath.string();
    fLogs = {dir + "/access.log", dir + "/error.log"};
    ReplaceOnce(site, "/var/log/nginx/tarv-access.log", fLogs[0]);
    ReplaceOnce(site, "/var/log/nginx/error.log", fLogs[1]);
    std::ofstream(dir + "/tarv-server.conf") << site;
    std::ofstream(dir + "/nginx.conf")
        << "daemon off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\nerror_log " << dir
        << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << dir << "/tmp;\n  proxy_temp_path " << dir << "/tmp;\n"
        << "  fastcgi_temp_path " << dir << "/tmp;\n  uwsgi_temp_path " << dir << "/tmp;\n"
        << "  scgi_temp_path " << dir << "/tmp;\n  include " << dir << "/tarv-server.conf;\n}\n";
    fNginx = fork();
    if (fNginx == 0) {
      execl(kNginx, kNginx, "-p", dir.c_str(), "-c", (dir + "/nginx.conf").c_str(), "-e",
            (dir + "/error.log").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !Accepts(fNginxPort); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(Accepts(fNginxPort)) << "nginx did not start; see " << dir << "/error.log";
  }
  void TearDown() override {
    if (fNginx > 0) {
      kill(fNginx, SIGTERM);
      waitpid(fNginx, nullptr, 0);
    }
    ServerTest::TearDown();
  }
  std::unique_ptr<TRacePage> fRacePage;
  std::string fCert, fKey;
  std::vector<std::string> fLogs;  // nginx's access and error logs
  int fNginxPort = 0;
  pid_t fNginx = -1;
};

TEST_F(NginxTest, TheRegattaProtocolPassesThroughVerifiedHttps) {
  httplib::SSLClient cli("localhost", fNginxPort);
  cli.set_ca_cert_path(fCert.c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_url_encode(false);
  // Each request claims another address: the proxy replaces the claim with the real one.
  auto viaProxy = [&](const TRegattaRequest& r) {
    auto res = cli.Get(std::string(kTarvGatePrefix) + PathOf(r), {{"X-Real-IP", "203.0.113.66"}});
    return res ? res->body : std::string();
  };
  ASSERT_TRUE(TNameValueAnswer(viaProxy(BuildRegBoatRequest(sSettings, "Ana", "Lima",
                                                            "ana@example.org", "secret1",
                                                            "Boobook", "Santos")))
                  .IsOk());
  const std::string ct = NewClientToken();
  TNameValueAnswer login(viaProxy(BuildLoginRequest(sSettings, "Boobook", "secret1", ct)));
  ASSERT_TRUE(login.IsOk()) << login.Value("emsg");
  ASSERT_TRUE(CheckTokenSignature(sSettings, login.Value("tok"), login.Value("ts")));
  const TTARVSession s{login.Value("tok"), ct};
  TBoatReport r;
  r.fLat = -24.1f;
  r.fLon = 46.3f;
  const std::string answer = viaProxy(BuildPutPointRequest(sSettings, s, "Boobook", r));
  EXPECT_EQ(CheckPositionReportAnswer(sSettings, s, answer), TPutPointVerdict::ok) << answer;
  // The server counted each request against the address nginx saw, not the one claimed.
  std::lock_guard<std::mutex> lock(fLogMutex);
  ASSERT_EQ(fLogLines.size(), 3u);
  for (const std::string& line : fLogLines) EXPECT_EQ(line.rfind("127.0.0.1 GET", 0), 0u) << line;
}

TEST_F(NginxTest, OnlyStrongTlsAndAWholeHeadDeadline) {
  const THandshake old = Handshake(fNginxPort, TLS1_1_VERSION, TLS1_1_VERSION, "DEFAULT:@SECLEVEL=0");
  EXPECT_FALSE(old.fOk);
  EXPECT_EQ(old.fReason, SSL_R_TLSV1_ALERT_PROTOCOL_VERSION);
  EXPECT_FALSE(Handshake(fNginxPort, TLS1_2_VERSION, TLS1_2_VERSION, "AES128-GCM-SHA256:AES256-SHA").fOk);
  const THandshake h12 = Handshake(fNginxPort, TLS1_2_VERSION, TLS1_2_VERSION,
                                   "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256");
  ASSERT_TRUE(h12.fOk);
  EXPECT_EQ(h12.fCipher, "ECDHE-RSA-AES128-GCM-SHA256");

  // A head trickled a byte every 300 ms is cut at the deadline although bytes keep coming.
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(fNginxPort));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  ASSERT_EQ(SSL_connect(ssl), 1);
  const std::string head = "GET /tarv/login.txt HTTP/1.1\r\nHost: localhost\r\nX-Pad: aaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  const auto t0 = std::chrono::steady_clock::now();
  double cutAfter = -1;
  for (size_t k = 0; k < head.size(); ++k) {
    if (SSL_write(ssl, head.data() + k, 1) <= 0) {
      cutAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  SSL_free(ssl);
  close(fd);
  SSL_CTX_free(ctx);
  EXPECT_GT(cutAfter, 1.5);
  EXPECT_LT(cutAfter, 4.0);
}

TEST_F(NginxTest, NoPasswordReachesItsLogsAndEveryPathHasARatePerAddress) {
  ASSERT_TRUE(Register("Boobook").IsOk());
  httplib::SSLClient cli("localhost", fNginxPort);
  cli.set_ca_cert_path(fCert.c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_url_encode(false);
  auto viaProxy = [&](const std::string& pathAndQuery) {
    auto res = cli.Get(std::string(kTarvGatePrefix) + pathAndQuery);
    return res ? res->status : 0;
  };
  const std::string login =
      PathOf(BuildLoginRequest(sSettings, "Boobook", "Hunter2pass", NewClientToken()));
  // Faster than the edge lets one address through: logins and any other path are refused.
  int loginsRefused = 0, othersRefused = 0;
  for (int i = 0; i < 60; ++i) {
    loginsRefused += viaProxy(login) == 429;
    othersRefused += viaProxy("/tarv/getranking.txt?r=none") == 429;
  }
  EXPECT_GT(loginsRefused, 0);
  EXPECT_GT(othersRefused, 0);
  // With the server gone, the proxied login fails upstream.
  // Asked until the edge's rate lets this address through again (a refused request costs
  // nothing of the rate), for at most 5 s.
  fFront->Stop();
  int status = 429;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((status = viaProxy(login)) == 429 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(status, 502);
  kill(fNginx, SIGTERM);  // its logs complete
  waitpid(fNginx, nullptr, 0);
  fNginx = -1;
  size_t logged = 0;
  for (const std::string& path : fLogs) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    logged += text.str().size();
    EXPECT_EQ(text.str().find("Hunter2pass"), std::string::npos) << path;
    EXPECT_EQ(text.str().find("?"), std::string::npos) << path << ":\n" << text.str();
  }
  EXPECT_GT(logged, 0u);
}

TEST_F(NginxTest, TheRacePageDataHasALimitOfItsOwnAtTheEdge) {
  httplib::SSLClient cli("localhost", fNginxPort);
  cli.set_ca_cert_path(fCert.c_str());
  cli.enable_server_certificate_verification(true);
  // The page's files pass under the general limit.
  for (int i = 0; i < 10; ++i) {
    auto res = cli.Get("/web/race.js");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  // Its data far faster than a page polls: a burst passes, then nginx answers 429.
  int passed = 0, refused = 0;
  for (int i = 0; i < 60; ++i) {
    auto res = cli.Get("/races");
    ASSERT_TRUE(res);
    (res->status == 200 ? passed : refused) += res->status == 200 || res->status == 429;
  }
  EXPECT_GE(passed, 30);
  EXPECT_LE(passed, 40);
  EXPECT_EQ(passed + refused, 60);
}

TEST_F(NginxTest, OneLiveAnswerOfARaceServesEveryWatcherForASecond) {
  NewBoat("Boreas", "Rio de Janeiro");
  TNameValueAnswer enrol(Send(BuildEnrollRequest(sSettings, "Boreas", "Guanabara")).fBody);
  ASSERT_TRUE(enrol.IsOk()) << enrol.Value("emsg");
  const std::string live = "/race/" + enrol.Value("race") + "/live.json";
  httplib::SSLClient cli("localhost", fNginxPort);
  cli.set_ca_cert_path(fCert.c_str());
  cli.enable_server_certificate_verification(true);
  std::vector<std::string> status;
  for (int i = 0; i < 5; ++i) {
    auto res = cli.Get(live);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("\"name\":\"Boreas\""), std::string::npos);
    status.push_back(res->get_header_value("X-Cache-Status"));
  }
  // The first goes to the server; the others (a few milliseconds apart) come from the cache,
  // and the server sees exactly the ones that did not.
  EXPECT_EQ(status[0], "MISS");
  const size_t hits = std::count(status.begin(), status.end(), "HIT");
  EXPECT_GE(hits, 3u);
  std::lock_guard<std::mutex> lock(fLogMutex);
  size_t asked = 0;
  for (const std::string& line : fLogLines) asked += line.find(live) != std::string::npos;
  EXPECT_EQ(asked, status.size() - hits);
}
