// A cheating or hostile player, end to end through the HTTP front with the client's own request
// builders: nobody moves another's boat, coins cannot be drained or claimed from afar, a report
// must be sailable, clock steps and replays gain nothing, and the throttles hold across
// instances.

#include <cmath>
#include <set>

#include "polars/boat_polars_database.h"
#include "regatta/gate.h"
#include "server/polar_limit.h"
#include "server_fixture.h"
#include "util/great_circle.h"

namespace {

double MilesBetween(double lat1, double lon1, double lat2, double lon2) {
  double course, distance;
  bool undefined;
  GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, distance, undefined);
  return distance;
}

// A point `nm` miles due north (latitude only: the tests sail north).
double North(double lat, double nm) { return lat + nm / 60.0; }

}  // namespace

class HostileTest : public ServerTest {
 protected:
  TTARVSession LoginFrom(const std::string& address, const std::string& boat) {
    const std::string ct = NewClientToken();
    TNameValueAnswer a(SendFrom(address, BuildLoginRequest(sSettings, boat, "secret1", ct)).fBody);
    EXPECT_TRUE(a.IsOk()) << a.Value("emsg");
    return TTARVSession{a.Value("tok"), ct};
  }
  TNameValueAnswer EnrolFrom(const std::string& address, const std::string& boat,
                             const std::string& venue) {
    return TNameValueAnswer(SendFrom(address, BuildEnrollRequest(sSettings, boat, venue)).fBody);
  }
  std::vector<TGate> Gates(const TTARVSession& s, const std::string& boat, double lat, double lon) {
    return ReadGatesAnswer(sSettings, s.fSrvToken,
                           Send(BuildGetGatesRequest(sSettings, s, boat, lat, lon)).fBody);
  }
  static std::vector<TGate> Coins(const std::vector<TGate>& gates) {
    std::vector<TGate> out;
    for (const TGate& g : gates) {
      if (g.fGateID < 10000) out.push_back(g);
    }
    return out;
  }
  TGateCrossedAnswer Cross(const TTARVSession& s, const std::string& boat, const TGate& g) {
    return ReadGateCrossedAnswer(
        sSettings, s.fSrvToken,
        Send(BuildGateCrossedRequest(sSettings, s, boat, g.fGateID, g.fGateToken)).fBody);
  }
  struct TLegs {
    int fRefused = 0;
    double fMadeGoodNm = 0;
  };
  // Reports every 10 s, each `knots(boat)` x 10 s north of the boat's last accepted position.
  template <class TKnots>
  TLegs Sail(const TTARVSession& s, const std::string& boat, TKnots knots, int reports) {
    TLegs legs;
    const double lat0 = fStore->FindBoat(boat)->fLat;
    for (int i = 0; i < reports; ++i) {
      const TBoatRecord b = *fStore->FindBoat(boat);
      const double kn = knots(b);
      fClock.AdvanceSeconds(10);
      TNameValueAnswer a =
          PutPoint(s, boat, North(b.fLat, kn * 10 / 3600), b.fLon, static_cast<float>(kn), 0);
      EXPECT_TRUE(a.IsOk()) << a.Value("emsg");
      legs.fRefused += a.Value("hitland") != "0";
    }
    legs.fMadeGoodNm = (fStore->FindBoat(boat)->fLat - lat0) * 60;
    return legs;
  }
  int SailNorth(const TTARVSession& s, const std::string& boat, double knots, int reports) {
    return Sail(s, boat, [knots](const TBoatRecord&) { return knots; }, reports).fRefused;
  }
};

TEST_F(HostileTest, EnrolmentIsTheLoggedInAddresssAndNeverDropsARacingBoat) {
  TrustLoopbackProxy();
  ASSERT_TRUE(Register("Petrel").IsOk());
  LoginFrom("198.51.100.10", "Petrel");
  // Everything the client sends, from another address and without a login: refused.
  TNameValueAnswer foreign = EnrolFrom("203.0.113.5", "Petrel", "Guanabara");
  EXPECT_EQ(foreign.Value("errorid"), std::to_string(eiNotLoggedIn));
  EXPECT_EQ(fStore->FindBoat("Petrel")->fRaceId, 0);
  TNameValueAnswer own = EnrolFrom("198.51.100.10", "Petrel", "Guanabara");
  ASSERT_TRUE(own.IsOk()) << own.Value("emsg");

  fClock.AdvanceSeconds(11 * 60);  // the gun
  const TBoatRecord racing = *fStore->FindBoat("Petrel");
  // Started, the race keeps the boat: no enrolment moves it, from anywhere.
  for (const char* address : {"203.0.113.5", "198.51.100.10"}) {
    TNameValueAnswer a = EnrolFrom(address, "Petrel", "Buzios");
    EXPECT_FALSE(a.IsOk()) << address;
  }
  const TBoatRecord after = *fStore->FindBoat("Petrel");
  EXPECT_EQ(after.fRaceId, racing.fRaceId);
  EXPECT_EQ(after.fLat, racing.fLat);
  EXPECT_EQ(after.fLon, racing.fLon);
  EXPECT_NE(Send(BuildGetRankingRequest(sSettings, own.Value("race"))).fBody.find("Petrel;"),
            std::string::npos);
}

TEST_F(HostileTest, CoinGatesLieAroundTheBoatAndAreCappedPerAreaAndBoat) {
  TTARVSession s = NewBoat("Gannet", "Lisbon");
  std::set<int> ids;
  auto collect = [&](int requests) {
    const TBoatRecord b = *fStore->FindBoat("Gannet");
    for (int i = 0; i < requests; ++i) {
      // Asked over a grid of the world, the coins still lie where the boat is.
      for (const TGate& g : Coins(Gates(s, "Gannet", -60 + 7 * i, 170 - 19 * i))) {
        EXPECT_LT(MilesBetween(b.fLat, b.fLon, g.fLat, g.fLon), 5.0);
        ids.insert(g.fGateID);
      }
    }
  };
  collect(20);
  EXPECT_EQ(ids.size(), 3u);  // the area's share
  // Two more areas 25 nm apart (30 minutes at the top speed each): the boat's own share is 6.
  for (int leg = 0; leg < 2; ++leg) {
    fClock.AdvanceSeconds(1800);
    const TBoatRecord b = *fStore->FindBoat("Gannet");
    ASSERT_EQ(PutPoint(s, "Gannet", North(b.fLat, 25), b.fLon).Value("hitland"), "0");
    collect(5);
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(fStore->CountCoinGatesOf(fStore->FindBoat("Gannet")->fId, NowUTC()), 6);
  // A new boat elsewhere finds its own coins.
  TTARVSession other = NewBoat("Shag", "Santos");
  EXPECT_EQ(Coins(Gates(other, "Shag", 0, 0)).size(), 3u);
}

TEST_F(HostileTest, AGateIsPaidOnlyWhereTheReportsReachIt) {
  TTARVSession s = NewBoat("Skimmer", "Lisbon");
  const std::vector<TGate> coins = Coins(Gates(s, "Skimmer", 0, 0));
  ASSERT_FALSE(coins.empty());
  const TGate g = coins[0];
  // Logged in, never reported, waited: the gate is 1 to 4 nm off and nothing reached it.
  fClock.AdvanceSeconds(155);
  TGateCrossedAnswer early = Cross(s, "Skimmer", g);
  EXPECT_TRUE(early.fCoins.empty());
  EXPECT_EQ(early.fMessages, std::vector<std::string>{"gate too far from your track"});
  EXPECT_EQ(fStore->FindBoat("Skimmer")->fCoins, 0);
  // Reported there, it pays.
  fClock.AdvanceSeconds(600);
  ASSERT_EQ(PutPoint(s, "Skimmer", g.fLat, g.fLon).Value("hitland"), "0");
  TGateCrossedAnswer paid = Cross(s, "Skimmer", g);
  ASSERT_EQ(paid.fCoins.size(), 1u);
  EXPECT_GT(fStore->FindBoat("Skimmer")->fCoins, 0);
}

TEST_F(HostileTest, BeforeTheGunBoatsStayInTheStartArea) {
  TTARVSession s = NewBoat("Booby", "Santos");
  TNameValueAnswer e(Send(BuildEnrollRequest(sSettings, "Booby", "Guanabara")).fBody);
  ASSERT_TRUE(e.IsOk()) << e.Value("emsg");
  const double lat = e.FloatValue("tlat", 0), lon = e.FloatValue("tlon", 0);
  fClock.AdvanceSeconds(240);
  TNameValueAnswer away = PutPoint(s, "Booby", North(lat, 2), lon);
  EXPECT_EQ(away.Value("hitland"), "1");
  EXPECT_NE(away.Value("msg").find("start area"), std::string::npos);
  EXPECT_EQ(PutPoint(s, "Booby", North(lat, 0.3), lon).Value("hitland"), "0");
  fClock.AdvanceSeconds(600);  // past the gun
  EXPECT_EQ(PutPoint(s, "Booby", North(lat, 2), lon).Value("hitland"), "0");
}

TEST_F(HostileTest, AClockStepCostsAtMostTheStep) {
  TTARVSession s = NewBoat("Tern", "Lisbon");
  EXPECT_EQ(SailNorth(s, "Tern", 10, 6), 0);
  // Set back an hour: the next reports are taken at once, not an hour later.
  fClock.SetNowUTC(fClock.NowUTC() - 1.0 / 24);
  EXPECT_EQ(SailNorth(s, "Tern", 10, 6), 0);
  // A day forward grants no day of sailing.
  fClock.SetNowUTC(fClock.NowUTC() + 1.0);
  EXPECT_EQ(SailNorth(s, "Tern", 10, 3), 0);
  fClock.AdvanceSeconds(10);
  const TBoatRecord b = *fStore->FindBoat("Tern");
  EXPECT_EQ(PutPoint(s, "Tern", North(b.fLat, 30), b.fLon).Value("hitland"), "1");
  // A race scheduled under the clock a day ahead takes no enrolment once the clock is back.
  TTARVSession early = NewBoat("Noddy", "Santos");
  TNameValueAnswer tomorrow(Send(BuildEnrollRequest(sSettings, "Noddy", "Guanabara")).fBody);
  ASSERT_TRUE(tomorrow.IsOk());
  fClock.SetNowUTC(fClock.NowUTC() - 1.0);
  EXPECT_EQ(SailNorth(s, "Tern", 10, 6), 0);  // not frozen
  TTARVSession late = NewBoat("Sooty", "Santos");
  TNameValueAnswer today(Send(BuildEnrollRequest(sSettings, "Sooty", "Guanabara")).fBody);
  ASSERT_TRUE(today.IsOk());
  EXPECT_NE(today.Value("race"), tomorrow.Value("race"));
  const double slot = 10.0 / 1440.0;
  EXPECT_EQ(today.Value("tstart"), AnswerDateTime((std::floor(NowUTC() / slot + 1e-9) + 1) * slot));
}

TEST_F(HostileTest, ACapturedReportCannotBeSentAgain) {
  TTARVSession s = NewBoat("Frigate", "Lisbon");
  const TBoatRecord start = *fStore->FindBoat("Frigate");
  auto report = [&](double lat) {
    TBoatReport r;
    r.fLat = static_cast<float>(lat);
    r.fLon = static_cast<float>(start.fLon);
    r.fSOG = 6;
    r.fNumber = ++s.fReportsSent;
    return BuildPutPointRequest(sSettings, s, "Frigate", r);
  };
  const TRegattaRequest captured = report(North(start.fLat, 0.02));
  fClock.AdvanceSeconds(10);
  ASSERT_EQ(TNameValueAnswer(Send(captured).fBody).Value("hitland"), "0");
  fClock.AdvanceSeconds(10);
  ASSERT_EQ(TNameValueAnswer(Send(report(North(start.fLat, 0.04))).fBody).Value("hitland"), "0");
  fClock.AdvanceSeconds(10);
  TNameValueAnswer replay(Send(captured).fBody);
  EXPECT_FALSE(replay.IsOk());
  EXPECT_EQ(replay.Value("emsg"), "report already received");
  EXPECT_NEAR(fStore->FindBoat("Frigate")->fLat, North(start.fLat, 0.04), 1e-5);
  EXPECT_EQ(fStore->CountReports(), 2);
  // A client that numbers nothing is still read; a new session counts afresh.
  fClock.AdvanceSeconds(10);
  EXPECT_EQ(PutPoint(s, "Frigate", North(start.fLat, 0.06), start.fLon).Value("hitland"), "0");
  s = Login("Frigate");
  s.fReportsSent = 0;
  fClock.AdvanceSeconds(10);
  EXPECT_EQ(TNameValueAnswer(Send(report(North(start.fLat, 0.08))).fBody).Value("hitland"), "0");
}

TEST_F(HostileTest, BoatNamesNeedALetter) {
  for (const char* name : {".", "-", "0", "_", "-.-", "00", "0_0"}) {
    TNameValueAnswer a = Register(name);
    EXPECT_FALSE(a.IsOk()) << name;
    EXPECT_EQ(a.Value("emsg"), "boatname needs a letter") << name;
  }
  for (const char* name : {"a", "0rca", "-X-"}) EXPECT_TRUE(Register(name).IsOk()) << name;
}

TEST_F(HostileTest, ALongPathIsLoggedOnceAndCut) {
  const std::string path = "/tarv/" + std::string(8000, 'x') + ".txt";
  EXPECT_EQ(Get(path).fStatus, 404);
  std::lock_guard<std::mutex> lock(fLogMutex);
  ASSERT_FALSE(fLogLines.empty());
  EXPECT_LT(fLogLines.back().size(), 400u) << fLogLines.back().substr(0, 100);
  EXPECT_NE(fLogLines.back().find("/tarv/xxxxxxxxxx"), std::string::npos);
}

// The service's own throttles (the other tests run without them).
class HostileThrottleTest : public HostileTest {
 protected:
  void SetUp() override {
    const TServiceConfig defaults;
    fConfig.fLoginFailuresPerBoat = defaults.fLoginFailuresPerBoat;
    fConfig.fAuthPerAddress = defaults.fAuthPerAddress;
    fConfig.fEnrolPerAddress = defaults.fEnrolPerAddress;
    fConfig.fEnrolPerBoat = defaults.fEnrolPerBoat;
    fConfig.fGateListsPerBoat = defaults.fGateListsPerBoat;
    HostileTest::SetUp();
  }
};

TEST_F(HostileThrottleTest, EnrolmentsAndGateListsAreThrottled) {
  TrustLoopbackProxy();
  ASSERT_TRUE(Register("Kittiwake").IsOk());
  // Bogus enrolment hashes from one address: turned away before the unsealing once its share
  // is spent (each would cost an RSA private operation).
  TRegattaRequest bogus = BuildEnrollRequest(sSettings, "Kittiwake", "Guanabara");
  bogus.fURL = bogus.fURL.substr(0, bogus.fURL.find("%26h%3D")) + "%26h%3D123456789";
  int throttled = 0;
  for (int i = 0; i < 30; ++i) {
    TNameValueAnswer a(SendFrom("198.51.100.77", bogus).fBody);
    EXPECT_FALSE(a.IsOk());
    throttled += a.Value("errorid") == std::to_string(eiThrottled);
  }
  EXPECT_GE(throttled, 20);
  // Gate lists of one boat: a burst, then it waits.
  TTARVSession s = LoginFrom("198.51.100.78", "Kittiwake");
  int lists = 0;
  for (int i = 0; i < 20; ++i) {
    const THttpResult r = Send(BuildGetGatesRequest(sSettings, s, "Kittiwake", 0, 0));
    lists += TNameValueAnswer(r.fBody).Value("errorid") != std::to_string(eiThrottled);
  }
  EXPECT_EQ(lists, static_cast<int>(TServiceConfig{}.fGateListsPerBoat.fBurst));
}

TEST_F(HostileThrottleTest, ThrottlesHoldAcrossInstancesOnOneStore) {
  ASSERT_TRUE(Register("Gull").IsOk());
  ASSERT_TRUE(Register("Skua").IsOk());
  // A second instance: its own store connection, service and front.
  std::unique_ptr<IRegattaStore> store2 = fStoreSpace->Open();
  TRegattaService service2(sSettings, sKey, *store2, fWind, nullptr, fConfig);
  service2.LoadPorts(std::string(SAIL_DATA_DIR) + "/ports.txt");
  TFrontConfig front;
  front.fThreads = 8;
  front.fTrustedProxies = {"127.0.0.1"};
  THttpFront front2(service2, front);
  const int port2 = front2.StartHttp("127.0.0.1", 0);
  ASSERT_GT(port2, 0);
  TrustLoopbackProxy();
  auto loginAt = [&](int instance, const std::string& address, const std::string& password,
                     const std::string& boat = "Gull") {
    httplib::Client cli("127.0.0.1", instance == 0 ? fPort : port2);
    cli.set_url_encode(false);
    auto res = cli.Get(PathOf(BuildLoginRequest(sSettings, boat, password, NewClientToken())),
                       {{"X-Real-IP", address}});
    return TNameValueAnswer(res ? res->body : "");
  };
  // Wrong passwords for one boat, alternating between the instances: five in all, not each.
  int checked = 0;
  for (int i = 0; i < 12; ++i) {
    checked += loginAt(i % 2, "198.51.100." + std::to_string(i), "guess" + std::to_string(i))
                   .Value("errorid") == std::to_string(eiLogin);
  }
  EXPECT_EQ(checked, 5);
  // Logins from one IPv6 /64, alternating between the instances and the addresses in it: the
  // prefix's share of 20 in all; another /64 is not held back.
  int answered = 0;
  for (int i = 0; i < 30; ++i) {
    const std::string address = i % 3 ? "2001:db8:1:2::" + std::to_string(i) : "2001:db8:1:2:ab::1";
    answered +=
        loginAt(i % 2, address, "secret1", "Skua").Value("errorid") != std::to_string(eiThrottled);
  }
  EXPECT_EQ(answered, 20);
  EXPECT_TRUE(loginAt(1, "2001:db8:1:3::1", "secret1", "Skua").IsOk());

  // The speed budget too: reports at 100 knots every 10 s, alternating between the instances,
  // make good no more than the top speed allows (and the mile of slack once).
  TTARVSession s = Login("Skua");
  const double lat0 = fStore->FindBoat("Skua")->fLat;
  for (int i = 0; i < 60; ++i) {
    const TBoatRecord b = *fStore->FindBoat("Skua");
    fClock.AdvanceSeconds(10);
    TBoatReport r;
    r.fLat = static_cast<float>(North(b.fLat, 100.0 * 10 / 3600));
    r.fLon = static_cast<float>(b.fLon);
    httplib::Client cli("127.0.0.1", i % 2 ? fPort : port2);
    cli.set_url_encode(false);
    ASSERT_TRUE(cli.Get(PathOf(BuildPutPointRequest(sSettings, s, "Skua", r))));
  }
  EXPECT_LT((fStore->FindBoat("Skua")->fLat - lat0) * 60, 1.0 + 60.0 * 600 / 3600 + 0.01);
  front2.Stop();
}

// Reports against the polars of our boat in the server's wind.
class PolarTest : public HostileTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fPolars.LoadFromXML(std::string(SAIL_DATA_DIR) + "/polars.xml"));
    fConfig.fPolarLimit = std::make_shared<TPolarLimit>(fPolars);
    HostileTest::SetUp();
  }
  // The best speed of the polars in the server's wind where the boat is.
  double PolarSpeedKn(const TBoatRecord& b) {
    TWindSample w;
    EXPECT_TRUE(fWind.WindAt(b.fLat, b.fLon, NowUTC(), w));
    double best = 0;
    for (int angle = 0; angle <= 180; ++angle) {
      bool zigzag = false;
      int32_t sail = 0;
      best = std::max(best, fPolars.CalcBoatSpeed(angle, w.fSpeedKn, zigzag, sail));
    }
    return best;
  }
  TBoatPolarsDatabase fPolars;
};

TEST_F(PolarTest, OnlyWhatThePolarsCouldSailIsAccepted) {
  TTARVSession s = NewBoat("Fulmar", "Lisbon");
  auto atPolars = [this](double factor) {
    return [this, factor](const TBoatRecord& b) { return factor * PolarSpeedKn(b); };
  };
  // Sailing its polars, a report every 10 s for an hour: never refused.
  EXPECT_EQ(Sail(s, "Fulmar", atPolars(1.0), 360).fRefused, 0);
  // Claiming twice its polars for an hour: held to them (the margin and the mile of slack).
  const double polarNm = PolarSpeedKn(*fStore->FindBoat("Fulmar"));
  const TLegs cheat = Sail(s, "Fulmar", atPolars(2.0), 360);
  EXPECT_GT(cheat.fRefused, 100);
  EXPECT_LT(cheat.fMadeGoodNm, 1.0 + 1.4 * polarNm);
  // 59 knots over ten minutes: refused at once.
  fClock.AdvanceSeconds(600);
  const TBoatRecord b = *fStore->FindBoat("Fulmar");
  TNameValueAnswer fast = PutPoint(s, "Fulmar", North(b.fLat, 59.0 / 6), b.fLon, 59);
  EXPECT_EQ(fast.Value("hitland"), "1");
}

// A fast boat's polars in a steady 20-knot wind: 20 knots is what it sails.
class FastBoatTest : public HostileTest {
 protected:
  struct TSteadyWind : IWindSource {
    bool WindAt(double, double, TDateTime, TWindSample& out) const override {
      out = TWindSample{20.0, 270.0};
      return true;
    }
    TDateTime ForecastBase(TDateTime utc) const override { return utc; }
    std::string Describe() const override { return "steady 20 kn"; }
  };
  void SetUp() override {
    TBoatPolarsDatabase polars;
    ASSERT_TRUE(polars.SetXMLText(
        "<polars boatname=\"Skiff\"><sails><sail name=\"Jib\" id=\"1\">\n"
        "0;10;20;30;\n45;10;16;18;\n90;14;20;22;\n135;12;18;20;\n180;10;15;17;\n"
        "</sail></sails></polars>\n"))
        << polars.LastError();
    fConfig.fPolarLimit = std::make_shared<TPolarLimit>(polars);
    fWindSource = &fWindSteady;
    HostileTest::SetUp();
  }
  TSteadyWind fWindSteady;
};

TEST_F(FastBoatTest, AnHonestBoatAt20KnotsReportingEvery10sIsNeverRefused) {
  TTARVSession s = NewBoat("Skiff", "Lisbon");
  EXPECT_EQ(SailNorth(s, "Skiff", 20, 360), 0);
  // 40 knots for ten minutes makes good what the polars allow (22 knots and the margin).
  const TLegs cheat = Sail(s, "Skiff", [](const TBoatRecord&) { return 40.0; }, 60);
  EXPECT_GT(cheat.fRefused, 10);
  EXPECT_LT(cheat.fMadeGoodNm, 1.0 + 22 * 1.3 / 6);
}
