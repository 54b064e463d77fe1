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
