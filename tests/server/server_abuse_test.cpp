// Abuse a public game server gets, end to end through the HTTP front: each is refused, stores
// nothing, and leaves the log one line per request.

#include "server_fixture.h"

class AbuseTest : public ServerTest {
 protected:
  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> lock(fLogMutex);
    return fLogLines;
  }
};

TEST_F(AbuseTest, LineBreaksInEchoedValuesForgeNoAnswerOrLogLines) {
  NewBoat("Skua");
  const THttpResult res =
      Send(BuildEnrollRequest(sSettings, "Skua", "Guanabara\r\nrace=Forged\r\nst=ok"));
  TNameValueAnswer a(res.fBody);
  EXPECT_FALSE(a.IsOk());
  EXPECT_EQ(a.Value("race"), "");
  EXPECT_EQ(SplitAnswerLines(res.fBody).size(), 3u) << res.fBody;
  EXPECT_NE(a.Value("emsg").find("Guanabara\\r\\nrace=Forged"), std::string::npos);
  EXPECT_EQ(fStore->FindBoat("Skua")->fRaceId, 0);
  // A decoded line break in the path matches no route at all.
  EXPECT_EQ(Get("/tarv/x%0D%0A2030-01-01%2000:00:00Z%20127.0.0.1%20GET%20/tarv/login.txt").fStatus, 404);

  const std::vector<std::string> log = LogLines();
  int escaped = 0;
  for (const std::string& line : log) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    if (line.find("\\r\\n") != std::string::npos) ++escaped;
  }
  EXPECT_EQ(escaped, 1) << ::testing::PrintToString(log);
}

TEST_F(AbuseTest, SpeedLimitIsABudgetOverTimeNotPerReport) {
  TTARVSession s = NewBoat("Fulmar", "Lisbon");
  auto boat = fStore->FindBoat("Fulmar");
  const double lat0 = boat->fLat, lon0 = boat->fLon;
  fClock.AdvanceSeconds(600);
  ASSERT_EQ(PutPoint(s, "Fulmar", lat0, lon0).Value("hitland"), "0");  // sailing, at rest
  // 30 steps of 0.9 nm north, back to back within two seconds: 27 nm if each had its own slack.
  int accepted = 0;
  for (int i = 1; i <= 30; ++i) {
    fClock.AdvanceSeconds(2.0 / 30);
    const double lat = std::min(lat0 + 0.9 * (accepted + 1) / 60.0, 89.0);
    TNameValueAnswer a = PutPoint(s, "Fulmar", lat, lon0);
    ASSERT_TRUE(a.IsOk()) << a.Value("emsg");
    if (a.Value("hitland") == "0") ++accepted;
  }
  EXPECT_EQ(accepted, 1);
  boat = fStore->FindBoat("Fulmar");
  EXPECT_LE((boat->fLat - lat0) * 60.0, 1.0 + 60.0 * 2.0 / 3600.0);
  EXPECT_EQ(fStore->CountReports(), 31);

  // Sailing at 20 knots, a report every 10 s for ten minutes, is never refused.
  fClock.AdvanceSeconds(60);
  double lat = boat->fLat;
  for (int i = 0; i < 60; ++i) {
    fClock.AdvanceSeconds(10);
    lat += 20.0 * 10 / 3600.0 / 60.0;
    ASSERT_EQ(PutPoint(s, "Fulmar", lat, lon0).Value("hitland"), "0") << i;
  }
}

// The server's own throttles, the rest of the settings as the other tests have them.
class ThrottleTest : public AbuseTest {
 protected:
  void SetUp() override {
    fClockScope = std::make_unique<TScopedClock>(fClock);
    const TServiceConfig defaults;
    fConfig.fLoginFailuresPerBoat = defaults.fLoginFailuresPerBoat;
    fConfig.fAuthPerAddress = defaults.fAuthPerAddress;
    fConfig.fWindGridsPerAddress = defaults.fWindGridsPerAddress;
    StartServer();
  }
  THttpResult GetFrom(const std::string& realIp, const std::string& pathAndQuery) {
    httplib::Client cli("127.0.0.1", fPort);
    cli.set_url_encode(false);
    auto res = cli.Get(pathAndQuery.c_str(), {{"X-Real-IP", realIp}});
    THttpResult r;
    if (res) r = {res->status, res->body, res->get_header_value("Retry-After")};
    return r;
  }
};

TEST_F(ThrottleTest, PasswordGuessingMeetsAShortBackOffNotALockout) {
  ASSERT_TRUE(Register("Gull").IsOk());
  int wrong = 0, throttled = 0;
  for (int i = 0; i < 20; ++i) {
    TNameValueAnswer a;
    Login("Gull", "guess" + std::to_string(i), &a);
    ASSERT_FALSE(a.IsOk());
    if (a.Value("errorid") == std::to_string(eiThrottled)) {
      ++throttled;
      EXPECT_NE(a.Value("emsg").find("try again in"), std::string::npos);
    } else {
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 5);
  EXPECT_EQ(throttled, 15);
  // The right password, right after the guesses, is not even checked.
  TNameValueAnswer a;
  EXPECT_TRUE(Login("Gull", "secret1", &a).fSrvToken.empty());
  EXPECT_EQ(a.Value("errorid"), std::to_string(eiThrottled));
  EXPECT_TRUE(fStore->FindSession(fStore->FindBoat("Gull")->fId)->fClientToken.empty());
  // Ten seconds later the owner logs in.
  fClock.AdvanceSeconds(10);
  EXPECT_FALSE(Login("Gull", "secret1").fSrvToken.empty());
}

TEST_F(ThrottleTest, RegistrationsAndLoginsPerAddressAndWindGridsAreThrottled) {
  // Registrations from one address: the 21st is refused before any work, and stores nothing.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Register("Tern" + std::to_string(i)).IsOk()) << i;
  TNameValueAnswer refused = Register("Tern20");
  EXPECT_EQ(refused.Value("errorid"), std::to_string(eiThrottled));
  EXPECT_FALSE(fStore->FindBoat("Tern20"));
  // A login from the same address waits too; another address does not.
  TNameValueAnswer a;
  Login("Tern1", "secret1", &a);
  EXPECT_EQ(a.Value("errorid"), std::to_string(eiThrottled));
  const std::string ct = NewClientToken();
  EXPECT_TRUE(TNameValueAnswer(fService
                                   ->Handle("/tarv/login.txt",
                                            PathOf(BuildLoginRequest(sSettings, "Tern1",
                                                                     "secret1", ct))
                                                .substr(std::string("/tarv/login.txt?").size()),
                                            "203.0.113.7")
                                   .fBody)
                  .IsOk());

  // Wind grids: ten at once from an address, then it says when to come back.
  const std::string grid = "/getwindgrid.cgi?lat=10.000&lon=-30.000";
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Get(grid).fStatus, 200) << i;
  const THttpResult late = Get(grid);
  EXPECT_EQ(late.fStatus, 429);
  EXPECT_NE(late.fBody.find("try again in"), std::string::npos);
  EXPECT_EQ(fService->Handle("/getwindgrid.cgi", "lat=10.000&lon=-30.000", "203.0.113.7").fStatus,
            200);
}

TEST_F(ThrottleTest, BehindATrustedProxyTheRealAddressCounts) {
  // The front above trusts no proxy: X-Real-IP is ignored and 127.0.0.1 runs out.
  for (int i = 0; i < 10; ++i) {
    GetFrom("198.51.100." + std::to_string(i), "/getwindgrid.cgi?lat=1&lon=1");
  }
  EXPECT_EQ(GetFrom("198.51.100.99", "/getwindgrid.cgi?lat=1&lon=1").fStatus, 429);
  // Trusting the loopback proxy, each real address has its own grids.
  TFrontConfig front;
  front.fThreads = 8;
  front.fTrustedProxies = {"127.0.0.1"};
  RestartFront(front);
  EXPECT_EQ(GetFrom("198.51.100.1", "/getwindgrid.cgi?lat=1&lon=1").fStatus, 200);
  for (int i = 0; i < 10; ++i) GetFrom("198.51.100.2", "/getwindgrid.cgi?lat=1&lon=1");
  const THttpResult late = GetFrom("198.51.100.2", "/getwindgrid.cgi?lat=1&lon=1");
  EXPECT_EQ(late.fStatus, 429);
  EXPECT_FALSE(late.fContentType.empty());  // Retry-After
}
