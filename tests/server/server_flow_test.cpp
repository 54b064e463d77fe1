// The whole online game against a real server on loopback, spoken by the protocol library.

#include <cmath>

#include "regatta/gate.h"
#include "regatta/wind_calculator.h"
#include "server/venue_catalog.h"
#include "server/wind_grid.h"
#include "server_fixture.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

namespace {

std::vector<TGate> Gates(const TRegattaSettings& settings, const TTARVSession& s,
                         const std::string& body) {
  return ReadGatesAnswer(settings, s.fSrvToken, body);
}

}  // namespace

TEST_F(ServerTest, RegisterLoginEnrolRaceAndRank) {
  // Registration puts the boat at its port and opens a session.
  TNameValueAnswer reg = Register("Boreas", "Santos");
  ASSERT_TRUE(reg.IsOk()) << reg.Value("emsg");
  EXPECT_NEAR(reg.FloatValue("lat", 0), -24.10, 1e-6);
  EXPECT_NEAR(reg.FloatValue("lon", 0), 46.30, 1e-6);
  EXPECT_FALSE(reg.Value("token").empty());

  // Login: signed token, signed whole answer, last known position, wind there, coins.
  TNameValueAnswer login;
  TTARVSession boreas = Login("Boreas", "secret1", &login);
  ASSERT_FALSE(boreas.fSrvToken.empty()) << login.Value("emsg");
  EXPECT_TRUE(CheckWholeAnswer(sSettings, login.Lines(), login.Value("ss")));
  EXPECT_NEAR(login.FloatValue("lat", 0), -24.10, 1e-6);
  EXPECT_GE(login.FloatValue("ws", -1), 1.0);
  EXPECT_GE(login.FloatValue("wd", -1), 0.0);
  EXPECT_EQ(login.Value("coins"), "0");
  EXPECT_EQ(login.Value("race"), "");

  // Races and venues: every venue, no race yet.
  std::vector<TRegattaVenue> venues;
  std::vector<TRegatta> races;
  ReadRacesAnswer(sSettings, boreas.fSrvToken,
                  Send(BuildGetRacesRequest(sSettings, boreas, "Boreas")).fBody, venues, races);
  ASSERT_EQ(venues.size(), VenueCatalog().size());
  EXPECT_EQ(venues[0].fName, "Guanabara");
  EXPECT_EQ(venues[0].fGateCount, 4);
  EXPECT_GT(venues[0].fLength, 10.0f);
  EXPECT_GT(venues[0].fWindSpeed, 0.0f);
  EXPECT_TRUE(races.empty());

  // Enrolment schedules a race at the next 10-minute boundary and moves the boat to the start.
  TNameValueAnswer enrol(Send(BuildEnrollRequest(sSettings, "Boreas", "Guanabara")).fBody);
  ASSERT_TRUE(enrol.IsOk()) << enrol.Value("emsg");
  EXPECT_TRUE(CheckWholeAnswer(sSettings, enrol.Lines(), enrol.Value("ss")));
  const std::string raceName = enrol.Value("race");
  ASSERT_FALSE(raceName.empty());
  const TDateTime start = ReadAnswerDateTime(enrol.Value("tstart"));
  const TDateTime now = NowUTC();
  EXPECT_GT(start, now);
  EXPECT_LE(start - now, 10 * kOneMinute + kOneSecond);
  EXPECT_EQ(DecodeDateTime(start).minute % 10, 0);
  EXPECT_GT(ReadAnswerDateTime(enrol.Value("tclose")), start);
  EXPECT_NEAR(enrol.FloatValue("tlat", 0), -23.07, 0.01);
  EXPECT_NEAR(enrol.FloatValue("tlon", 0), 43.15, 0.01);
  EXPECT_TRUE(ReadCompetitors(enrol).empty());

  // A second boat joins the same race and sees the first as a competitor.
  TTARVSession zephyr = NewBoat("Zephyr", "Rio de Janeiro");
  TNameValueAnswer enrol2(Send(BuildEnrollRequest(sSettings, "Zephyr", "Guanabara")).fBody);
  ASSERT_TRUE(enrol2.IsOk());
  EXPECT_EQ(enrol2.Value("race"), raceName);
  std::vector<TBoatLine> rivals = ReadCompetitors(enrol2);
  ASSERT_EQ(rivals.size(), 1u);
  EXPECT_EQ(rivals[0].fName, "Boreas");
  ReadRacesAnswer(sSettings, zephyr.fSrvToken,
                  Send(BuildGetRacesRequest(sSettings, zephyr, "Zephyr")).fBody, venues, races);
  ASSERT_EQ(races.size(), 1u);
  EXPECT_EQ(races[0].fName, raceName);
  EXPECT_EQ(races[0].fBoatCount, 2);

  // Gates: the race gates 10000.. in sequence, and coin gates near the boat.
  const double lat0 = enrol.FloatValue("tlat", 0), lon0 = enrol.FloatValue("tlon", 0);
  std::vector<TGate> gates = Gates(
      sSettings, boreas, Send(BuildGetGatesRequest(sSettings, boreas, "Boreas", lat0, lon0)).fBody);
  std::vector<TGate> raceGates, coinGates;
  for (const TGate& g : gates) (g.fGateID >= 10000 ? raceGates : coinGates).push_back(g);
  ASSERT_EQ(raceGates.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(raceGates[i].fGateID, 10000 + i);
    EXPECT_EQ(raceGates[i].fGateSeq, i + 1);
  }
  EXPECT_FALSE(coinGates.empty());
  for (const TGate& g : coinGates) EXPECT_LT(g.fGateID, 10000);

  auto cross = [&](const TGate& g) {
    return ReadGateCrossedAnswer(
        sSettings, boreas.fSrvToken,
        Send(BuildGateCrossedRequest(sSettings, boreas, "Boreas", g.fGateID, g.fGateToken)).fBody);
  };
  // Nothing counts before the start.
  TGateCrossedAnswer early = cross(raceGates[0]);
  EXPECT_TRUE(early.fCoins.empty());
  ASSERT_EQ(early.fMessages.size(), 1u);
  EXPECT_EQ(early.fMessages[0], "race not started");

  // The race starts; Boreas sails to the first gate and crosses it: coins, once.
  fClock.SetNowUTC(start + kOneMinute);
  EXPECT_TRUE(PutPoint(boreas, "Boreas", lat0, lon0).IsOk());
  fClock.AdvanceSeconds(3600);
  TNameValueAnswer atGate = PutPoint(boreas, "Boreas", raceGates[0].fLat, raceGates[0].fLon);
  ASSERT_TRUE(atGate.IsOk()) << atGate.Value("emsg");
  EXPECT_EQ(atGate.Value("hitland"), "0");
  TGateCrossedAnswer first = cross(raceGates[0]);
  ASSERT_EQ(first.fCoins.size(), 1u);
  EXPECT_EQ(first.fCoins[0].fFaceValue, 10);
  EXPECT_FALSE(first.fCoins[0].fSignature.empty());
  TGateCrossedAnswer again = cross(raceGates[0]);
  EXPECT_TRUE(again.fCoins.empty());
  EXPECT_EQ(again.fMessages, std::vector<std::string>{"gate already crossed"});
  TGateCrossedAnswer skip = cross(raceGates[2]);
  EXPECT_TRUE(skip.fCoins.empty());
  EXPECT_EQ(skip.fMessages, std::vector<std::string>{"gate out of sequence"});

  // Zephyr reports from the start: Boreas ranks first, and Zephyr's report lists it.
  TNameValueAnswer zrep = PutPoint(zephyr, "Zephyr", lat0, lon0);
  ASSERT_TRUE(zrep.IsOk());
  EXPECT_EQ(zrep.Value("clas"), "2");
  rivals = ReadCompetitors(zrep);
  ASSERT_EQ(rivals.size(), 1u);
  EXPECT_EQ(rivals[0].fName, "Boreas");
  EXPECT_NEAR(rivals[0].fLat, raceGates[0].fLat, 1e-4);

  // Boreas sails the rest of the course and finishes.
  for (size_t i = 1; i < raceGates.size(); ++i) {
    fClock.AdvanceSeconds(3600);
    ASSERT_TRUE(PutPoint(boreas, "Boreas", raceGates[i].fLat, raceGates[i].fLon).IsOk());
    ASSERT_EQ(cross(raceGates[i]).fCoins.size(), 1u) << "gate " << i;
  }
  const THttpResult ranking = Send(BuildGetRankingRequest(sSettings, raceName));
  std::vector<std::string> items = ReadRankingAnswer(ranking.fBody, 0.0);
  ASSERT_EQ(items.size(), 2u) << ranking.fBody;
  EXPECT_EQ(items[0].rfind("1- Boreas Finished", 0), 0u) << items[0];
  EXPECT_EQ(items[1].rfind("2- Zephyr", 0), 0u) << items[1];
  TBoatLine leader;
  ASSERT_TRUE(ReadBoatLine(SplitAnswerLines(ranking.fBody)[0], leader));
  EXPECT_EQ(leader.fFinished, "T");

  // Once the race has closed its gates count no more.
  fClock.SetNowUTC(ReadAnswerDateTime(enrol.Value("tclose")) + kOneMinute);
  EXPECT_EQ(cross(raceGates[0]).fMessages, std::vector<std::string>{"race closed"});
  fClock.SetNowUTC(start + 5 * kOneHour);

  // Coins survive into the next login.
  TNameValueAnswer relogin;
  Login("Boreas", "secret1", &relogin);
  EXPECT_EQ(relogin.Value("coins"), "40");
  EXPECT_EQ(relogin.Value("race"), raceName);
}

TEST_F(ServerTest, WindsAnswerFillsTheWindStore) {
  TTARVSession s = NewBoat("Notos");
  const THttpResult res =
      Send(BuildGetWindsRequest(sSettings, s, "Notos", -24.1, 46.3, 6.0, 180.0));
  TWindCalculator winds;
  const TDateTime t0 = NowUTC();
  ASSERT_TRUE(ReadWindsAnswer(sSettings, s.fSrvToken, res.fBody, t0, winds)) << res.fBody;
  TWindSample expected;
  ASSERT_TRUE(fWind.WindAt(-24.1, 46.3, t0, expected));
  EXPECT_NEAR(winds.fTWSs[0], expected.fSpeedKn, 0.051);
  EXPECT_NEAR(winds.fTWDs[0], std::round(expected.fFromDeg), 1.0);
  // The last sample is the forecast for three hours on, at the same place.
  ASSERT_TRUE(fWind.WindAt(-24.1, 46.3, t0 + 3 * kOneHour, expected));
  EXPECT_NEAR(winds.fTWSs[4], expected.fSpeedKn, 0.051);
  float twd, tws;
  EXPECT_TRUE(winds.getWind(t0 + 2.5 * kOneHour, twd, tws));
}

TEST_F(ServerTest, WindGridReadsBackAsACube) {
  // The chart asks east-positive: 43 W is lon=-43.000.
  const THttpResult res = Send(BuildWindGridRequest(sSettings, -23.0, 43.0));
  ASSERT_EQ(res.fStatus, 200);
  EXPECT_EQ(res.fContentType, "application/zlib");
  std::vector<std::string> lines = SplitAnswerLines(ZlibInflate(res.fBody));
  std::unique_ptr<TWindCube> cube = TWindCube::WindCubeFromSL(lines);
  ASSERT_TRUE(cube) << lines[0];
  EXPECT_EQ(cube->NumCols(), 31);
  EXPECT_EQ(cube->NumRows(), 31);
  EXPECT_EQ(cube->NumForecasts(), 15);
  EXPECT_FLOAT_EQ(cube->fLatMin, -38.0f);
  EXPECT_FLOAT_EQ(cube->fLonMin, 28.0f);
  EXPECT_GE(cube->upToForecast(), 144);
  // On a node the cube gives the model's wind, as the direction it blows towards.
  cube->fSpaceInterpolationMethod = imBilinear;
  int32_t twd;
  float tws;
  ASSERT_TRUE(cube->getWindForecastSample(-23.0, 43.0, 12.0, twd, tws));
  TWindSample w;
  ASSERT_TRUE(fWind.WindAt(-23.0, 43.0, cube->fTimestamp + 0.5, w));
  EXPECT_NEAR(tws, w.fSpeedKn, 0.051);
  EXPECT_NEAR(std::remainder(twd - (w.fFromDeg + 180.0), 360.0), 0.0, 1.0);
}

TEST_F(ServerTest, HttpsServesTheSameRequestsUnderItsPrefix) {
  const auto [cert, key] = MakeCertificate();
  const int port = fFront->StartHttps("127.0.0.1", 0, cert, key);
  ASSERT_GT(port, 0);
  TTARVSession s = NewBoat("Euros");

  httplib::SSLClient cli("localhost", port);
  cli.set_ca_cert_path(cert.c_str());
  cli.enable_server_certificate_verification(true);
  cli.set_url_encode(false);
  const TRegattaRequest races = BuildGetRacesRequest(sSettings, s, "Euros");
  auto res = cli.Get(
      (std::string(kTarvGatePrefix) + races.fURL.substr(sSettings.BaseURL().size())).c_str());
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  std::vector<TRegattaVenue> venues;
  std::vector<TRegatta> list;
  ReadRacesAnswer(sSettings, s.fSrvToken, res->body, venues, list);
  EXPECT_EQ(venues.size(), VenueCatalog().size());
  auto grid =
      cli.Get((std::string(kTarvGatePrefix) + "/getwindgrid.cgi?lat=10.000&lon=-30.000").c_str());
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->get_header_value("Content-Type"), "application/zlib");
  EXPECT_TRUE(TWindCube::WindCubeFromSL(SplitAnswerLines(ZlibInflate(grid->body))));
  // The pages the client links to.
  auto rules = cli.Get("/nav/tarv/tarvRules.htm");
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->status, 200);
}
