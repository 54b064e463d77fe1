// Position reports: stored once answered, refused when faster than any boat, put back at sea
// when they cross a coastline; coin gates pay once and only near the boat's track.

#include <arpa/inet.h>

#include <fstream>

#include "regatta/gate.h"
#include "server_fixture.h"

namespace {

// A GSHHS release-2 file holding one square island, corners in degrees (east-positive).
void WriteIsland(const std::string& path, double south, double north, double westE, double eastE) {
  auto micro = [](double d) { return static_cast<int32_t>(std::lround(d * 1e6)); };
  std::vector<int32_t> words = {
      0, 5, 1, micro(westE), micro(eastE), micro(south), micro(north), 1000000, 1000000, -1, -1};
  const double pts[5][2] = {
      {westE, south}, {eastE, south}, {eastE, north}, {westE, north}, {westE, south}};
  for (const auto& p : pts) {
    words.push_back(micro(p[0]));
    words.push_back(micro(p[1]));
  }
  std::ofstream out(path, std::ios::binary);
  for (int32_t w : words) {
    const uint32_t be = htonl(static_cast<uint32_t>(w));
    out.write(reinterpret_cast<const char*>(&be), 4);
  }
}

}  // namespace

class PositionTest : public ServerTest {
 protected:
  void SetUp() override {
    fClockScope = std::make_unique<TScopedClock>(fClock);
    // An island two miles north of the Alexandria start point (31.4148 N, 29.5413 E).
    WriteIsland((fDir.fPath / "gshhs_h.b").string(), 31.44, 31.46, 29.50, 29.60);
    StartServer(fDir.fPath.string());
    if (IsSkipped()) return;
    fSession = NewBoat("Albatross", "Alexandria");
  }
  TTARVSession fSession;
};

TEST_F(PositionTest, ReportsAcrossLandAreStoppedAtSea) {
  ASSERT_TRUE(fLand->Loaded());
  fClock.AdvanceSeconds(600);
  TNameValueAnswer south = PutPoint(fSession, "Albatross", 31.43, -29.54);
  ASSERT_TRUE(south.IsOk()) << south.Value("emsg");
  EXPECT_EQ(south.Value("hitland"), "0");
  fClock.AdvanceSeconds(600);
  TNameValueAnswer across = PutPoint(fSession, "Albatross", 31.48, -29.54);
  ASSERT_TRUE(across.IsOk());
  EXPECT_EQ(across.Value("hitland"), "1");
  const double hlat = across.FloatValue("hlat", 0), hlon = across.FloatValue("hlon", 0);
  EXPECT_GT(hlat, 31.43);
  EXPECT_LT(hlat, 31.44);
  EXPECT_NEAR(hlon, -29.54, 1e-4);
  EXPECT_FALSE(across.Value("msg").empty());
  // The report is kept, the boat stays where it was last at sea.
  EXPECT_EQ(fStore->CountReports(), 2);
  EXPECT_NEAR(fStore->FindBoat("Albatross")->fLat, 31.43, 1e-6);
  // Sailing round the island is fine.
  fClock.AdvanceSeconds(600);
  EXPECT_EQ(PutPoint(fSession, "Albatross", 31.43, -29.45).Value("hitland"), "0");
}

TEST_F(PositionTest, JumpsFasterThanAnyBoatAreRefused) {
  fClock.AdvanceSeconds(60);
  // 60 nautical miles in a minute.
  TNameValueAnswer jump = PutPoint(fSession, "Albatross", 32.4148, -29.5413);
  ASSERT_TRUE(jump.IsOk());
  EXPECT_EQ(jump.Value("hitland"), "1");
  EXPECT_NEAR(jump.FloatValue("hlat", 0), 31.414833, 1e-5);
  EXPECT_NE(jump.Value("msg").find("faster than any boat"), std::string::npos);
  EXPECT_NEAR(fStore->FindBoat("Albatross")->fLat, 31.414833, 1e-6);
  // Ten knots for an hour is sailing.
  fClock.AdvanceSeconds(3600);
  EXPECT_EQ(PutPoint(fSession, "Albatross", 31.414833 - 10.0 / 60, -29.5413).Value("hitland"), "0");
}

TEST_F(PositionTest, AnsweredReportsSurviveARestart) {
  for (int i = 1; i <= 20; ++i) {
    fClock.AdvanceSeconds(60);
    ASSERT_TRUE(PutPoint(fSession, "Albatross", 31.414833 - i * 0.002, -29.5413).IsOk());
  }
  StopServer();
  StartServer();
  EXPECT_EQ(fStore->CountReports(), 20);
  EXPECT_NEAR(fStore->FindBoat("Albatross")->fLat, 31.414833 - 20 * 0.002, 1e-5);
  // The session survives the restart too.
  fClock.AdvanceSeconds(60);
  EXPECT_TRUE(PutPoint(fSession, "Albatross", 31.37, -29.5413).IsOk());
}

TEST_F(PositionTest, CoinGatesPayOnceNearTheTrack) {
  const double lat = 31.414833, lon = -29.5413;
  std::vector<TGate> gates =
      ReadGatesAnswer(sSettings, fSession.fSrvToken,
                      Send(BuildGetGatesRequest(sSettings, fSession, "Albatross", lat, lon)).fBody);
  ASSERT_FALSE(gates.empty());
  const TGate g = gates[0];
  EXPECT_LT(g.fGateID, 10000);
  auto cross = [&](int id, const std::string& token) {
    return ReadGateCrossedAnswer(
        sSettings, fSession.fSrvToken,
        Send(BuildGateCrossedRequest(sSettings, fSession, "Albatross", id, token)).fBody);
  };
  // Claimed from where the boat is: it cannot have sailed there.
  EXPECT_EQ(cross(g.fGateID, g.fGateToken).fMessages,
            std::vector<std::string>{"gate too far from your track"});
  // A token of another gate, or none known.
  EXPECT_EQ(cross(g.fGateID, "WRONGTOKEN").fMessages, std::vector<std::string>{"unknown gate"});
  fClock.AdvanceSeconds(1800);
  ASSERT_TRUE(PutPoint(fSession, "Albatross", g.fLat, g.fLon).IsOk());
  TGateCrossedAnswer paid = cross(g.fGateID, g.fGateToken);
  ASSERT_EQ(paid.fCoins.size(), 1u);
  const int value = paid.fCoins[0].fFaceValue;
  EXPECT_GE(value, 1);
  EXPECT_EQ(paid.fCoins[0].fField3, value);  // the boat's coin total
  EXPECT_TRUE(cross(g.fGateID, g.fGateToken).fCoins.empty());
  EXPECT_EQ(fStore->FindBoat("Albatross")->fCoins, value);
  // The same gates come back to the next request near them; no new ones pile up.
  std::vector<TGate> again = ReadGatesAnswer(
      sSettings, fSession.fSrvToken,
      Send(BuildGetGatesRequest(sSettings, fSession, "Albatross", g.fLat, g.fLon)).fBody);
  EXPECT_LE(again.size(), gates.size() + 3);
  bool found = false;
  for (const TGate& x : again) found |= x.fGateToken == g.fGateToken;
  EXPECT_TRUE(found);
}
