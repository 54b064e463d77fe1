// The deployment of a busy regatta, as scripts/deploy-local starts it: PostgreSQL, three server
// instances on one database and nginx in front. A boat lives its whole online life through
// nginx over verified HTTPS, its requests going round the instances, and goes on after one
// instance is killed.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "regatta/gate.h"
#include "regatta/regatta_settings.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "server_fixture.h"
#include "loopback_tools.h"

namespace {


// The first of `count` consecutive free ports (the instances listen on them).
int FreePorts(int count) {
  for (;;) {
    const int base = FreePort();
    bool all = base > 0 && base + count < 65536;
    for (int i = 1; all && i < count; ++i) all = FreePort(base + i) == base + i;
    if (all) return base;
  }
}


class DeploymentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fScript = std::string(SAIL_SOURCE_DIR) + "/scripts/deploy-local";
    // Free ports are chosen, then bound by the instances: on a machine where other tests bind
    // ports of their own meanwhile one may be taken in between. Then the deployment is torn
    // down and tried again on fresh ports (a collision, not a fault of the deployment).
    std::string out;
    int rc = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::ostringstream env;
      env << "TARV_DEPLOY_HTTP_PORT=" << FreePort() << " TARV_DEPLOY_HTTPS_PORT=" << FreePort()
          << " TARV_DEPLOY_BASE_PORT=" << FreePorts(3) << " TARV_PBKDF2_ITERATIONS=1000"
          // Boats so fast that no report of this test outruns the speed rule, however quickly
          // it follows the one before: a coin gate 11 nm off takes 0.4 ms, a step of 0.0005
          // degrees 1 microsecond. At 100000 kn two steps sent 1 ms apart through two instances
          // were refused as faster than any boat (a real refusal; the test outran its own limit).
          << " TARV_DEPLOY_SERVER_ARGS='--max-speed-kn 100000000 --polars none'";
      rc = RunCommand(env.str() + " '" + fScript + "' up '" + TARV_BUILD_DIR + "' '" +
                          fDir.fPath.string() + "' 2>&1",
                      out);
      const bool portTaken = out.find("cannot listen") != std::string::npos ||
                             out.find("Address already in use") != std::string::npos;
      if (rc == 0 || rc == 3 || !portTaken) break;
    }
    if (rc == 3) GTEST_SKIP() << "PostgreSQL or nginx is not installed: " << out;
    ASSERT_EQ(rc, 0) << out;
    fUp = true;
    std::istringstream lines(out);
    std::string key, value;
    while (lines >> key >> value) fInfo[key] = value;
    fSettings.Load(fInfo["settings"]);
  }
  void TearDown() override {
    if (!fUp) return;
    std::string out;
    RunCommand("'" + fScript + "' down '" + fDir.fPath.string() + "' 2>&1", out);
  }

  // GET through nginx over HTTPS, the certificate checked against the one the settings name.
  std::string Send(const TRegattaRequest& req) {
    if (!fClient) {
      fClient = std::make_unique<httplib::Client>("https://localhost:" + fInfo["https"]);
      fClient->set_ca_cert_path(fSettings.fCACertFile.c_str());
      fClient->enable_server_certificate_verification(true);
      fClient->set_url_encode(false);
      fClient->set_keep_alive(true);
    }
    const std::string base = fSettings.BaseURL();
    EXPECT_EQ(req.fURL.rfind(base, 0), 0u) << req.fURL;
    auto res = fClient->Get(req.fURL.substr(base.size()));
    if (!res) return "";
    EXPECT_EQ(res->status, 200) << req.fURL;
    return res->body;
  }

  // How many requests naming the boat each instance logged.
  std::vector<int> RequestsPerInstance(const std::string& boat) {
    std::vector<int> counts;
    for (int n = 1; n <= std::stoi(fInfo["instances"]); ++n) {
      std::ifstream log(fDir.fPath / ("instance-" + std::to_string(n) + ".log"));
      int c = 0;
      for (std::string line; std::getline(log, line);) {
        if (line.find(" GET ") != std::string::npos && line.find(" " + boat) != std::string::npos)
          ++c;
      }
      counts.push_back(c);
    }
    return counts;
  }

  TTempDir fDir;
  std::string fScript;
  bool fUp = false;
  std::map<std::string, std::string> fInfo;
  TRegattaSettings fSettings;
  std::unique_ptr<httplib::Client> fClient;
};

TEST_F(DeploymentTest, ABoatLivesItsWholeLifeAcrossTheInstances) {
  ASSERT_EQ(fInfo["instances"], "3");
  // Every instance checks legs against the coastlines.
  for (int n = 1; n <= 3; ++n) {
    std::ifstream log(fDir.fPath / ("instance-" + std::to_string(n) + ".log"));
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("reading coastlines from"), std::string::npos) << n;
  }
  EXPECT_TRUE(fSettings.fUseHttps);
  EXPECT_EQ(std::to_string(fSettings.fHttpsPort), fInfo["https"]);
  const std::string boat = "Voyager";

  // Registration on one instance, login on another: the account is in the shared store.
  TNameValueAnswer reg(Send(BuildRegBoatRequest(fSettings, "Ana", "Lima", "ana@example.org",
                                                "secret1", boat, "Santos")));
  ASSERT_TRUE(reg.IsOk()) << reg.Value("emsg");
  const std::string ct = NewClientToken();
  TNameValueAnswer login(Send(BuildLoginRequest(fSettings, boat, "secret1", ct)));
  ASSERT_TRUE(login.IsOk()) << login.Value("emsg");
  ASSERT_TRUE(CheckTokenSignature(fSettings, login.Value("tok"), login.Value("ts")));
  EXPECT_TRUE(CheckWholeAnswer(fSettings, login.Lines(), login.Value("ss")));
  const TTARVSession session{login.Value("tok"), ct};

  // The session opened on one instance is honoured by every other.
  std::vector<TRegattaVenue> venues;
  std::vector<TRegatta> races;
  ReadRacesAnswer(fSettings, session.fSrvToken,
                  Send(BuildGetRacesRequest(fSettings, session, boat)), venues, races);
  ASSERT_FALSE(venues.empty());
  double lat = login.FloatValue("lat", 0), lon = login.FloatValue("lon", 0);

  auto report = [&](double la, double lo) {
    TBoatReport r;
    r.fLat = static_cast<float>(la);
    r.fLon = static_cast<float>(lo);
    r.fTWS = 12;
    r.fTWD = 90;
    r.fTWA = 60;
    r.fSOG = 7;
    r.fCap = 180;
    r.fSailNumber = 1;
    // A few milliseconds between reports: even at the test's top speed a step of 0.03 nm needs
    // about one, and back-to-back reports on two instances carry no slack over.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string body = Send(BuildPutPointRequest(fSettings, session, boat, r));
    EXPECT_EQ(CheckPositionReportAnswer(fSettings, session, body), TPutPointVerdict::ok) << body;
    return TNameValueAnswer(body);
  };
  for (int i = 0; i < 3; ++i) {
    TNameValueAnswer a = report(lat, lon);
    ASSERT_TRUE(a.IsOk()) << a.Value("emsg");
    EXPECT_EQ(a.Value("hitland"), "0");
  }

  // Coin gates made by one instance, sailed to, claimed through all of them: paid once.
  std::vector<TGate> gates = ReadGatesAnswer(
      fSettings, session.fSrvToken, Send(BuildGetGatesRequest(fSettings, session, boat, lat, lon)));
  TGate coin;
  for (const TGate& g : gates) {
    if (g.fGateID < 10000) coin = g;
  }
  ASSERT_GT(coin.fGateID, 0);
  TNameValueAnswer atGate = report(coin.fLat, coin.fLon);
  ASSERT_TRUE(atGate.IsOk());
  EXPECT_EQ(atGate.Value("hitland"), "0") << atGate.Value("msg");
  int paid = 0, repeats = 0, value = 0;
  for (int i = 0; i < 6; ++i) {
    TGateCrossedAnswer a = ReadGateCrossedAnswer(
        fSettings, session.fSrvToken,
        Send(BuildGateCrossedRequest(fSettings, session, boat, coin.fGateID, coin.fGateToken)));
    paid += static_cast<int>(a.fCoins.size());
    if (!a.fCoins.empty()) value = a.fCoins[0].fFaceValue;
    repeats += a.fMessages == std::vector<std::string>{"gate already crossed"};
    for (const std::string& m : a.fMessages) EXPECT_EQ(m, "gate already crossed") << i;
  }
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(repeats, 5);

  // Enrolled (from the address that logged in), the boat sails in the start area.
  TNameValueAnswer enrol(Send(BuildEnrollRequest(fSettings, boat, "Guanabara")));
  ASSERT_TRUE(enrol.IsOk()) << enrol.Value("emsg");
  EXPECT_TRUE(CheckWholeAnswer(fSettings, enrol.Lines(), enrol.Value("ss")));
  ReadRacesAnswer(fSettings, session.fSrvToken,
                  Send(BuildGetRacesRequest(fSettings, session, boat)), venues, races);
  ASSERT_EQ(races.size(), 1u);
  EXPECT_EQ(races[0].fName, enrol.Value("race"));
  EXPECT_EQ(races[0].fBoatCount, 1);
  lat = enrol.FloatValue("tlat", 0), lon = enrol.FloatValue("tlon", 0);
  for (int i = 0; i < 6; ++i) {
    lat -= 0.0005;
    TNameValueAnswer a = report(lat, lon);
    ASSERT_TRUE(a.IsOk()) << a.Value("emsg");
    EXPECT_EQ(a.Value("hitland"), "0");
    EXPECT_EQ(a.Value("clas"), "1");
  }

  // Each of the three instances answered some of this boat's requests.
  std::vector<int> counts = RequestsPerInstance(boat);
  ASSERT_EQ(counts.size(), 3u);
  for (int c : counts) EXPECT_GE(c, 3);

  // One instance dies: the boat goes on through the others, nothing of its life lost.
  std::string out;
  ASSERT_EQ(RunCommand("'" + fScript + "' kill '" + fDir.fPath.string() + "' 2 2>&1", out), 0) << out;
  const std::vector<int> before = RequestsPerInstance(boat);
  for (int i = 0; i < 6; ++i) {
    TNameValueAnswer a = report(lat - 0.0005 * (i + 1), lon);
    ASSERT_TRUE(a.IsOk()) << a.Value("emsg");
    EXPECT_EQ(a.Value("hitland"), "0") << i << ": " << a.Value("msg");
  }
  const std::vector<int> after = RequestsPerInstance(boat);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[0] + after[2], before[0] + before[2] + 6);
  TNameValueAnswer relogin(Send(BuildLoginRequest(fSettings, boat, "secret1", NewClientToken())));
  ASSERT_TRUE(relogin.IsOk());
  EXPECT_EQ(relogin.Value("coins"), std::to_string(value));
  EXPECT_EQ(relogin.Value("race"), enrol.Value("race"));
  EXPECT_NEAR(relogin.FloatValue("lat", 0), lat - 0.003, 1e-4);

  // Password guesses for one boat, spread over the instances by nginx: five in all, not five
  // on each.
  int checked = 0;
  for (int i = 0; i < 12; ++i) {
    TNameValueAnswer a(Send(BuildLoginRequest(fSettings, boat, "guess" + std::to_string(i),
                                              NewClientToken())));
    checked += a.Value("errorid") == "5";
  }
  EXPECT_EQ(checked, 5);

  // The ranking reads the same on every instance once their one-second caches have expired:
  // asked (four times a second, within nginx's rate for one address) until three answers in a
  // row from the instances still running agree, for at most 10 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::string> last;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!last.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    last.push_back(Send(BuildGetRankingRequest(fSettings, enrol.Value("race"))));
    if (last.size() > 3) last.erase(last.begin());
    if (last.size() == 3 && last[0] == last[1] && last[1] == last[2]) break;
  }
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0], last[1]);
  EXPECT_EQ(last[1], last[2]);
}

}  // namespace
