// The regatta window's own rules, against a scripted server that answers what each case needs
// and records the request targets exactly as they arrived.
#include <httplib.h>

#include <QFile>
#include <chrono>
#include <map>
#include <optional>
#include <mutex>
#include <thread>

#include "regatta_ui_fixture.h"

namespace {
class TScriptedServer {
 public:
  TScriptedServer() {
    fServer.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(fMutex);
      fTargets.push_back(req.target);
      const std::string path = req.path;
      auto it = fBodies.find(path);
      res.status = fStatus;
      res.set_content(it == fBodies.end() ? std::string() : it->second, "text/plain");
    });
    fPort = fServer.bind_to_any_port("127.0.0.1");
    fThread = std::thread([this] { fServer.listen_after_bind(); });
    while (!fServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TScriptedServer() {
    fServer.stop();
    fThread.join();
  }
  void Answer(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(fMutex);
    fBodies[path] = body;
  }
  std::vector<std::string> Targets() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fTargets;
  }
  int fPort = 0;
  int fStatus = 200;

 private:
  httplib::Server fServer;
  std::thread fThread;
  std::mutex fMutex;
  std::map<std::string, std::string> fBodies;
  std::vector<std::string> fTargets;
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}
}  // namespace

class RegattaRulesTest : public RegattaWindowTest {
 protected:
  void SetUp() override {
    RegattaWindowTest::SetUp();
    fScripted.emplace();
    fScriptedSettings = fSettings;
    fScriptedSettings.fHttpPort = fScripted->fPort;
    w = NewWindow();
    w->SetRegattaSettings(fScriptedSettings);
    w->edLoginBoatname->setText("Boat");
    w->edLoginPW->setText("secret1");
  }
  void TearDown() override {
    if (w) WaitIdle(*w);
    w.reset();
    SharedHttpClient().ForgetKeptConnections();  // the scripted server stops without waiting
    fScripted.reset();
    RegattaWindowTest::TearDown();
  }
  // A login answer for the token "TOKEN1": signed token, optional whole-answer signature.
  std::string LoginAnswer(bool withSs, bool goodSs, int coins = 7) {
    const TTARVSecretAgent agent = TTARVSecretAgent::CreateServer(sKey);
    std::vector<std::string> lines = {"st=ok",
                                      "lat=-23.5",
                                      "lon=45.1",
                                      "ws=10",
                                      "wd=120",
                                      "tok=TOKEN1",
                                      "ts=" + SignToken(fScriptedSettings, agent, "TOKEN1"),
                                      "coins=" + std::to_string(coins),
                                      "race="};
    if (withSs) {
      std::string ss = SignWholeAnswer(fScriptedSettings, agent, lines);
      if (!goodSs) ss = SignWholeAnswer(fScriptedSettings, agent, {"st=ok"});
      lines.push_back("ss=" + ss);
    }
    return Lines(lines);
  }
  void Login() {
    w->DoLogin();
    ASSERT_TRUE(WaitIdle(*w));
  }
  std::string SkLine() {
    const TTARVSecretAgent agent = TTARVSecretAgent::CreateServer(sKey);
    return "sk:" + SignLine(fScriptedSettings, agent, "TOKEN1");
  }

  std::optional<TScriptedServer> fScripted;
  TRegattaSettings fScriptedSettings;
  std::unique_ptr<TFormTARVAccount> w;
};

TEST_F(RegattaRulesTest, LoginQueryIsUrlEncodedAsAWhole) {
  fScripted->Answer("/tarv/login.txt", "st=error\nemsg=no\n");
  w->edLoginPW->setText("my pw=1&2");
  Login();
  const auto targets = fScripted->Targets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].rfind("/tarv/login.txt?b%3DBoat%26p%3Dmy+pw%3D1%262%26ct%3D", 0), 0u)
      << targets[0];
  EXPECT_EQ(w->CurrentTab(), TFormTARVAccount::tabMessages);
}

TEST_F(RegattaRulesTest, LoginAnswerSignatures) {
  struct Case {
    const char* name;
    bool withSs, goodSs;
    bool logged;
    int coins;  // -1: no coin count shown
  } cases[] = {
      {"no whole-answer signature: auth error, not logged in", false, false, false, -1},
      {"wrong whole-answer signature: logged in without coins", true, false, true, -1},
      {"both signatures right", true, true, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w = NewWindow();
    w->SetRegattaSettings(fScriptedSettings);
    w->edLoginBoatname->setText("Boat");
    w->edLoginPW->setText("secret1");
    fHost = TRecordingHost();
    fScripted->Answer("/tarv/login.txt", LoginAnswer(c.withSs, c.goodSs));
    Login();
    EXPECT_EQ(w->getIsLogged(), c.logged) << LogText(*w).toStdString();
    EXPECT_EQ(fHost.coinsCount, c.coins);
    EXPECT_EQ(LogText(*w).contains("auth error"), !c.withSs);
    EXPECT_EQ(LogText(*w).contains("lat, lon or key empty"), !c.logged);
    if (c.logged) {
      float tws = 0, twd = 0;
      EXPECT_TRUE(w->getCurrentWind(tws, twd)) << "the login's constant wind";
      EXPECT_FLOAT_EQ(tws, 10);
      EXPECT_FLOAT_EQ(twd, 120);
      EXPECT_EQ(fHost.windUpdates, 1);
    }
  }
}

TEST_F(RegattaRulesTest, AnswersWithinFiveSecondsOfTheLastAreDropped) {
  auto loginWith = [&](const char* emsg) {
    fScripted->Answer("/tarv/login.txt", std::string("st=error\nemsg=") + emsg + "\n");
    Login();
  };
  loginWith("first answer");
  fClock.AdvanceSeconds(4.9);
  loginWith("second answer");
  fClock.AdvanceSeconds(5.1);
  loginWith("third answer");
  const QString log = LogText(*w);
  EXPECT_TRUE(log.contains("first answer"));
  EXPECT_FALSE(log.contains("second answer"));
  EXPECT_TRUE(log.contains("third answer"));
  EXPECT_FALSE(w->fRequestGetLogin) << "a dropped answer still ends its request";
}

TEST_F(RegattaRulesTest, FailedRequestTexts) {
  fScripted->Answer("/tarv/login.txt", "");
  Login();
  EXPECT_TRUE(fHost.board.contains("Empty http response l")) << LogText(*w).toStdString();

  fClock.AdvanceSeconds(6);
  fScripted->fStatus = 404;
  Login();
  EXPECT_TRUE(fHost.board.contains("http error 404"));

  // Nothing listens there: the client's text names the host, which the player sees as not found.
  fClock.AdvanceSeconds(6);
  TRegattaSettings gone = fScriptedSettings;
  gone.fHttpPort = FreeLoopbackPort();
  w->SetRegattaSettings(gone);
  Login();
  EXPECT_TRUE(fHost.board.contains("TARV host not found")) << LogText(*w).toStdString();
  EXPECT_EQ(w->labLoginStatus->text(), "login to TARV");
}

TEST_F(RegattaRulesTest, ServerWindSamples) {
  struct Case {
    const char* name;
    std::vector<std::string> samples;
    bool ok;
  } cases[] = {
      {"five samples in order", {"0;10;90", "1;11;95", "2;12;100", "3;13;105", "4;14;110"}, true},
      {"sample 0 on line 2", {"1;11;95", "0;10;90", "2;12;100", "3;13;105", "4;14;110"}, false},
      {"four samples", {"0;10;90", "1;11;95", "2;12;100", "3;13;105"}, false},
  };
  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  ASSERT_TRUE(w->getIsLogged());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {SkLine()};
    lines.insert(lines.end(), c.samples.begin(), c.samples.end());
    fScripted->Answer("/tarv/getwinds.cgi", Lines(lines));
    w->memoMessages->clear();
    ASSERT_TRUE(w->RequestWinds());
    ASSERT_TRUE(WaitIdle(*w));
    float tws = 0, twd = 0;
    EXPECT_EQ(w->getCurrentWind(tws, twd), c.ok);
    EXPECT_EQ(LogText(*w).contains("winds ok!"), c.ok) << LogText(*w).toStdString();
    EXPECT_EQ(LogText(*w).contains("wind download error!"), !c.ok);
    if (c.ok) {
      EXPECT_FLOAT_EQ(tws, 10);
    }
  }
}

TEST_F(RegattaRulesTest, RacesWithoutAValidSignatureLeaveTheListsEmpty) {
  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  const std::string venue = "V;Ilhabela;Around the island;b.png;6;F;12.5;-23.8;45.3;90;8";
  fScripted->Answer("/tarv/getraces.cgi", Lines({SkLine(), venue}));
  w->RequestRacesAndVenues();
  ASSERT_TRUE(WaitIdle(*w));
  ASSERT_EQ(w->lbVenues->count(), 1);
  EXPECT_EQ(w->lbVenues->item(0)->text(), "Ilhabela\n12.5 NM - 6 gates wind:8 kn from E");

  fScripted->Answer("/tarv/getraces.cgi", Lines({"sk:bm90IGEgc2lnbmF0dXJl", venue}));
  w->memoMessages->clear();
  w->RequestRacesAndVenues();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_EQ(w->lbVenues->count(), 0);
  EXPECT_TRUE(w->fRegattaVenues.empty());
  EXPECT_TRUE(LogText(*w).contains("races received"));
}

TEST_F(RegattaRulesTest, GatesGoToTheSceneNumberedInAnswerOrder) {
  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  fScripted->Answer("/tarv/getgates.cgi",
                    Lines({SkLine(), "-23.1;45.1;5;tk5;0", "-23.2;45.2;10001;tkA;1;Start;90;300",
                           "-23.3;45.3;20000;tkB;1;Mark", "-23.4;45.4;7;tk7;0"}));
  ASSERT_TRUE(w->RequestGates());
  ASSERT_TRUE(WaitIdle(*w));
  ASSERT_EQ(fHost.gates.size(), 4u);
  const int seqs[] = {0, 1, 2, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fHost.gates[i].fGateSeq, seqs[i]) << i;
  EXPECT_EQ(fHost.gates[0].fOrientation, -1);
  EXPECT_EQ(fHost.gates[0].fLineLen, 100);
  EXPECT_EQ(fHost.gates[1].fLineLen, 300);
  EXPECT_EQ(fHost.gateBodies, 1);
  // Only one gate-crossed request at a time: the second crossing is not sent.
  fScripted->Answer("/tarv/gx.cgi", Lines({SkLine(), "coin;5;3;10;sig"}));
  w->DoGetGateCrossed(5, "tk5");
  w->DoGetGateCrossed(7, "tk7");
  ASSERT_TRUE(WaitIdle(*w));
  int gx = 0;
  for (const std::string& t : fScripted->Targets()) gx += t.rfind("/tarv/gx.cgi?", 0) == 0;
  EXPECT_EQ(gx, 1);
  ASSERT_EQ(fHost.coins.size(), 1u);
  EXPECT_EQ(fHost.coins[0].first, 3);
}

TEST_F(RegattaRulesTest, HitlandNeedsNonZeroPosition) {
  // A position answer signed for this session (the scripted server plays the server's part).
  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  ASSERT_TRUE(w->getIsLogged());
  const TTARVSecretAgent agent = TTARVSecretAgent::CreateServer(sKey);
  auto answer = [&](const std::string& hlat) {
    std::vector<std::string> lines = {"st=ok", "hitland=1", "hlat=" + hlat, "hlon=45.2", "clas=3",
                                      "b1=Ze;-23.1;45.1;5;90;0;0;0", "b2=Lu;-23.2;45.1;5;90;0;0;0",
                                      "b4=Mo;-23.3;45.1;5;90;0;0;0"};
    std::string rest;
    for (const std::string& l : lines) rest += l;
    lines.push_back("sk=" + SignPositionReportAnswer(fScriptedSettings, agent, w->fSession, rest));
    return Lines(lines);
  };
  fScripted->Answer("/tarv/putpt.txt", answer("0"));
  w->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_TRUE(LogText(*w).contains("point saved")) << LogText(*w).toStdString();
  EXPECT_EQ(fHost.resets, 0) << "hlat 0 resets nothing";
  EXPECT_EQ(w->fRegattaClassif(), 3);
  EXPECT_EQ(fHost.friends.size(), 2u) << "b3 missing: the list stops there";

  fScripted->Answer("/tarv/putpt.txt", answer("-23.25"));
  w->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_EQ(fHost.resets, 1);
  EXPECT_NEAR(fHost.jumps.back().first, -23.25, 1e-5);

  // A report whose key does not check is ignored whole.
  fScripted->Answer("/tarv/putpt.txt", "st=ok\nhitland=1\nhlat=-20\nhlon=40\nclas=9\nsk=00\n");
  w->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_TRUE(fHost.board.contains("bad key"));
  EXPECT_EQ(fHost.resets, 1);
  EXPECT_EQ(w->fRegattaClassif(), 3);
}

TEST_F(RegattaRulesTest, PausedSimulationSendsNoReportsButStillFetchesWindsAndGates) {
  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  fHost.paused = true;
  auto count = [&](const char* path) {
    int n = 0;
    for (const std::string& t : fScripted->Targets()) n += t.rfind(path, 0) == 0;
    return n;
  };
  for (int i = 0; i < 601; ++i) {
    fClock.AdvanceSeconds(1);
    w->PlayTimerTick();
    WaitIdle(*w);
  }
  EXPECT_EQ(count("/tarv/putpt.txt"), 0);
  EXPECT_EQ(count("/tarv/getwinds.cgi"), 3) << "at the first tick, after 300 s and after 600 s";
  EXPECT_EQ(count("/tarv/getgates.cgi"), 3);
  EXPECT_TRUE(w->getIsLogged());
}

TEST_F(RegattaRulesTest, SoundsAtMostOnceAMinuteAndLogTimes) {
  QFile coin(fDir.path() + "/coin.wav");
  ASSERT_TRUE(coin.open(QIODevice::WriteOnly));
  coin.close();
  QStringList played;
  w->fSoundPlayer = [&](const QString& f) {
    played << f;
    return true;
  };
  w->playCoinSound();
  fClock.AdvanceSeconds(60);
  w->playCoinSound();  // exactly 60 s later: still ignored
  fClock.AdvanceSeconds(0.5);
  w->playCoinSound();
  ASSERT_EQ(played.size(), 2);
  EXPECT_TRUE(played[0].endsWith("/coin.wav"));
  fHost.sounds = false;
  fClock.AdvanceSeconds(61);
  w->playCoinSound();
  EXPECT_EQ(played.size(), 2) << "the Sounds option off";

  w->memoMessages->clear();
  w->LogMessage("one", false);
  w->LogMessage("two", true);
  const QStringList lines = LogText(*w).split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(": one"));
  EXPECT_EQ(lines[1], "two") << "same second: no time";
  EXPECT_EQ(fHost.board, QStringList{"two"});
}

TEST_F(RegattaRulesTest, RegistrationChecks) {
  struct Case {
    const char* name;
    std::function<void(TFormTARVAccount&)> change;
    const char* error;  // nullptr: sent
  } cases[] = {
      {"not agreed", [](TFormTARVAccount& f) { f.cbAgree->setChecked(false); },
       "You must agree to conditions to register"},
      {"port not chosen", [](TFormTARVAccount& f) { f.comboPort->setCurrentIndex(0); },
       "choose port"},
      {"no e-mail", [](TFormTARVAccount& f) { f.edEmail->clear(); }, "e-mail empty"},
      {"confirmation differs", [](TFormTARVAccount& f) { f.edConfirmPW->setText("Secret1"); },
       "password and confimation different"},
      {"boat name starting with 1", [](TFormTARVAccount& f) { f.edBoatname->setText("1boat"); },
       "boatname with invalid chars"},
      {"boat name starting with 0", [](TFormTARVAccount& f) { f.edBoatname->setText("0boat"); },
       nullptr},
      {"boat name starting with _", [](TFormTARVAccount& f) { f.edBoatname->setText("_boat"); },
       nullptr},
      {"first name with e acute", [](TFormTARVAccount& f) { f.edFirstName->setText("Jos\u00e9"); },
       nullptr},
      {"first name with the euro sign",
       [](TFormTARVAccount& f) { f.edFirstName->setText("Jo\u20ac"); },
       "first name with invalid chars"},
      {"five-character password after trimming",
       [](TFormTARVAccount& f) {
         f.edPassword->setText(" abcde ");
         f.edConfirmPW->setText("abcde");
       },
       "password must have at least 6 chars"},
  };
  fScripted->Answer("/tarv/regboat.txt", "st=error\nemsg=boat Boat already exists\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w = NewWindow();
    w->SetRegattaSettings(fScriptedSettings);
    FillRegistration(*w, "Boat");
    c.change(*w);
    fClock.AdvanceSeconds(6);
    if (c.error) {
      try {
        w->RegisterBoat();
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      EXPECT_FALSE(w->fRequestRegBoat);
    } else {
      EXPECT_NO_THROW(w->RegisterBoat());
      ASSERT_TRUE(WaitIdle(*w));
      EXPECT_TRUE(w->memoRegistration->toPlainText().contains("boat Boat registered"));
    }
  }
  // A boat that exists already fills the empty login fields and opens the Login tab.
  EXPECT_EQ(w->edLoginBoatname->text(), "Boat");
  EXPECT_EQ(w->CurrentTab(), TFormTARVAccount::tabLogin);
}

TEST_F(RegattaRulesTest, PortChooserHoldsThePortList) {
  EXPECT_EQ(w->comboPort->itemText(0), "choose port..");
  EXPECT_EQ(w->comboPort->count(), 178);
  EXPECT_EQ(w->comboPort->itemText(1), "Alexandria");
  EXPECT_EQ(w->comboPort->itemText(177), "Yokohama");
  const auto ports = ParseTarvPorts("A; 1.5;-2\nB;0;0\nC;x;y\nD;1;2;3\n E ;-3; 4 \n");
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[1].Name, "E");
  EXPECT_DOUBLE_EQ(ports[1].lon, 4);
}

TEST_F(RegattaRulesTest, VenueButtonsNeedASelectionAndTheRankingARace) {
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { w->ClickEnroll(); }), "select a regatta venue");
  EXPECT_EQ(message([&] { w->OpenVenuePage(); }), "select a regatta venue");
  EXPECT_EQ(message([&] { w->ClickTrophy(); }), "You need to enroll in a race to see the ranking");

  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  fScripted->Answer("/tarv/getraces.cgi",
                    Lines({SkLine(), "V;Ilhabela;Around;b.png;6;F;12.5;-23.8;45.3;90;0"}));
  w->RequestRacesAndVenues();
  ASSERT_TRUE(WaitIdle(*w));
  w->lbVenues->setCurrentRow(0);
  EXPECT_EQ(w->lbVenues->item(0)->text(), "Ilhabela\n12.5 NM - 6 gates") << "no wind given";
  QString opened;
  w->fOpenUrl = [&](const QString& u) { opened = u; };
  w->OpenVenuePage();
  EXPECT_EQ(opened, "http://127.0.0.1/nav/tarv/venues/venuesIlhabela.htm");
}

TEST_F(RegattaRulesTest, EnrolmentAnswerMustBeSigned) {
  fScripted->Answer("/tarv/login.txt", LoginAnswer(true, true));
  Login();
  ASSERT_TRUE(w->getIsLogged());
  const TTARVSecretAgent agent = TTARVSecretAgent::CreateServer(sKey);
  const std::vector<std::string> lines = {"st=ok", "race=R1", "tlat=-10.5", "tlon=30.25",
                                          "tstart=2023-03-15 12:10:00",
                                          "tclose=2023-03-15 15:10:00"};
  struct Case {
    const char* name;
    std::string ss;
    bool applied;
  } cases[] = {
      {"no signature", "", false},
      {"signature of another text", SignWholeAnswer(fScriptedSettings, agent, {"st=ok"}), false},
      {"signed", SignWholeAnswer(fScriptedSettings, agent, lines), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> answer = lines;
    if (!c.ss.empty()) answer.push_back("ss=" + c.ss);
    fScripted->Answer("/tarv/enroll.txt", Lines(answer));
    fHost.jumps.clear();
    fHost.board.clear();
    w->SendEnrollment("Ilhabela");
    ASSERT_TRUE(WaitIdle(*w));
    EXPECT_EQ(w->fIsInRace(), c.applied);
    EXPECT_EQ(fHost.jumps.empty(), !c.applied) << "transported only by a signed answer";
    EXPECT_EQ(fHost.board.contains("auth error"), !c.applied);
  }
  EXPECT_EQ(w->fRegattaName(), "R1");
  EXPECT_NEAR(fHost.jumps.back().first, -10.5, 1e-5);
  EXPECT_EQ(w->labRaceName->text(), "R1");
}
