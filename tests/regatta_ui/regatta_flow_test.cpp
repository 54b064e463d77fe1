// A new boat's whole online life against the regatta server on loopback: registration, the
// automatic login at the next start, server winds, gates and coins, position reports on their
// schedule, a grounding reset, enrolment, competitors, rank and ranking, and the two ways a
// session ends.
#include <QFile>

#include "regatta_ui_fixture.h"
#include "util/state_box.h"

namespace {
int Count(const QString& text, const QString& what) { return text.count(what); }

}  // namespace

TEST_F(RegattaWindowTest, NewBoatRegistersThenLogsInAutomaticallyAndPlays) {
  {
    auto w = NewWindow();
    w->goToInitialLogin();
    ASSERT_TRUE(w->fRegistrationTimer->isActive()) << "no stored login: registration opens";
    w->fRegistrationTimer->start(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CurrentTab(), TFormTARVAccount::tabRegistration);
    EXPECT_EQ(w->fAutoLoginState, 0);

    FillRegistration(*w, "Tarvik", "secret 1");
    w->RegisterBoat();
    ASSERT_TRUE(WaitIdle(*w));
    const QString memo = w->memoRegistration->toPlainText();
    EXPECT_TRUE(memo.contains("Registration ok")) << memo.toStdString();
    EXPECT_TRUE(memo.contains("Boat moved to ")) << memo.toStdString();
    EXPECT_EQ(w->edLoginBoatname->text(), "Tarvik");
    ASSERT_FALSE(fHost.jumps.empty());
    EXPECT_NEAR(fHost.jumps.back().first, -23.98, 0.3) << "the boat starts at its port, Santos";
    // The new boat is logged in by the registration: it has a session, the wind of the login
    // answer and its name on the main window, without pressing Login.
    ASSERT_TRUE(WaitIdle(*w));
    EXPECT_TRUE(w->getIsLogged()) << LogText(*w).toStdString();
    EXPECT_EQ(w->CurrentTab(), TFormTARVAccount::tabMessages);
    EXPECT_TRUE(fHost.board.contains("You're logged in"));
    EXPECT_EQ(fHost.boatLabel, "Tarvik");
    EXPECT_FALSE(fHost.paused);
    // Pressing Login as well, out of habit, keeps that session.
    w->DoLogin();
    ASSERT_TRUE(WaitIdle(*w));
    Tick(*w);
    float tws = 0, twd = 0;
    EXPECT_TRUE(w->getCurrentWind(tws, twd)) << LogText(*w).toStdString();
  }  // closing the window writes its state

  QFile state(fDir.path() + "/state.ini");
  ASSERT_TRUE(state.open(QIODevice::ReadOnly));
  EXPECT_FALSE(state.readAll().contains("secret 1")) << "the stored password is protected";

  fClock.AdvanceSeconds(10);
  auto w = NewWindow();
  EXPECT_EQ(w->edLoginBoatname->text(), "Tarvik");
  EXPECT_EQ(w->edLoginPW->text(), "secret 1");
  w->goToInitialLogin();
  EXPECT_EQ(w->fAutoLoginState, 1);
  Tick(*w);
  EXPECT_EQ(w->fAutoLoginState, 3) << LogText(*w).toStdString();
  ASSERT_TRUE(w->getIsLogged()) << LogText(*w).toStdString();
  EXPECT_EQ(w->labLoginStatus->text(), "you are logged in");
  EXPECT_EQ(fHost.boatLabel, "Tarvik");
  EXPECT_EQ(fHost.coinsCount, 0) << "a verified login answer gives the coin count";
  EXPECT_TRUE(LogText(*w).contains("Hello Tarvik"));
  EXPECT_TRUE(fHost.board.contains("You're logged in"));
  EXPECT_FALSE(fHost.paused) << "logging in lets the simulation run";

  // The first tick after the login fetches the server winds and the gates.
  Tick(*w);
  EXPECT_EQ(w->fAutoLoginState, 0);
  EXPECT_TRUE(LogText(*w).contains("winds ok!")) << LogText(*w).toStdString();
  EXPECT_TRUE(LogText(*w).contains("gates received"));
  float tws = 0, twd = 0;
  EXPECT_TRUE(w->getCurrentWind(tws, twd));
  EXPECT_GT(tws, 0);
  EXPECT_NEAR((w->fWindCalculator.fTimes[4] - w->fWindCalculator.fTimes[0]) * 24, 3.0, 1e-6);
  ASSERT_GE(fHost.gates.size(), 1u) << "coin gates around the boat";
  EXPECT_EQ(fHost.gateBodies, 2) << "once for each session";

  // Outside a race a position goes every 300 s counted from the login.
  EXPECT_EQ(Count(LogText(*w), "point saved"), 0);
  Tick(*w, 298);
  EXPECT_EQ(Count(LogText(*w), "point saved"), 0);
  Tick(*w, 1);
  EXPECT_EQ(Count(LogText(*w), "point saved"), 1) << LogText(*w).toStdString();

  // Sailing to a coin gate and crossing it pays its coins once.
  const TGate coin = fHost.gates.front();
  fClock.AdvanceSeconds(600);
  fHost.lat = coin.fLat;
  fHost.lon = coin.fLon;
  w->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_EQ(fHost.resets, 0) << LogText(*w).toStdString();
  w->DoGetGateCrossed(coin.fGateID, QString::fromStdString(coin.fGateToken));
  ASSERT_TRUE(WaitIdle(*w));
  ASSERT_EQ(fHost.coins.size(), 1u) << LogText(*w).toStdString();
  EXPECT_GE(fHost.coins[0].first, 1);
  EXPECT_FALSE(fHost.coins[0].second.isEmpty()) << "a coin carries the server's signature";
  EXPECT_TRUE(LogText(*w).contains(QString::number(fHost.coins[0].first) + " coins received"));
  w->DoGetGateCrossed(coin.fGateID, QString::fromStdString(coin.fGateToken));
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_EQ(fHost.coins.size(), 1u);
  EXPECT_TRUE(fHost.board.contains("gate already crossed"));

  // A jump no boat can sail is refused and the boat is put back where the server last saw it.
  // The sound files are read from the data folder, ".mp3" names as ".wav".
  QFile crash(fDir.path() + "/crashBoat.wav");
  ASSERT_TRUE(crash.open(QIODevice::WriteOnly));
  crash.close();
  const int soundsBefore = w->fSoundsPlayed;
  fClock.AdvanceSeconds(5);
  fHost.lat = coin.fLat + 3;
  w->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_EQ(fHost.resets, 1) << LogText(*w).toStdString();
  EXPECT_NEAR(fHost.jumps.back().first, coin.fLat, 1e-3);
  EXPECT_NEAR(fHost.jumps.back().second, coin.fLon, 1e-3);
  EXPECT_TRUE(LogText(*w).contains("Boat reset "));
  EXPECT_EQ(w->fSoundsPlayed, soundsBefore + 1) << "the crash sound";

  // Races and venues, then enrolment: the boat is transported to the race area.
  w->RequestRacesAndVenues();
  ASSERT_TRUE(WaitIdle(*w));
  ASSERT_GT(w->lbVenues->count(), 0) << LogText(*w).toStdString();
  EXPECT_EQ(w->lbVenues->count(), static_cast<int>(w->fRegattaVenues.size()));
  w->lbVenues->setCurrentRow(0);
  EXPECT_TRUE(w->labVenueDescription->text().startsWith(
      QString::fromStdString(w->fRegattaVenues[0].fName)));
  QString asked;
  w->fConfirm = [&](const QString& q) {
    asked = q;
    return true;
  };
  const TRegattaVenue venue = w->fRegattaVenues[0];
  w->ClickEnroll();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_EQ(asked, "Enroll in next race at " + QString::fromStdString(venue.fName) + " ?");
  ASSERT_TRUE(w->fIsInRace()) << LogText(*w).toStdString();
  EXPECT_NEAR(fHost.jumps.back().first, venue.fLat, 0.5);
  EXPECT_NEAR(fHost.jumps.back().second, venue.fLon, 0.5);
  EXPECT_EQ(w->labRaceName->text(), w->fRegattaName());
  EXPECT_TRUE(w->labStarts->text().endsWith(" L"));
  EXPECT_TRUE(w->labResult->text().startsWith("You are enrolled in race "));
  EXPECT_GT(fHost.gates.size(), 0u);

  // A rival in the same race.
  TTARVSession rival = OtherBoat("Rival");
  ASSERT_FALSE(rival.fSrvToken.empty());
  Get(BuildEnrollRequest(fSettings, "Rival", venue.fName));
  TBoatReport r;
  r.fLat = static_cast<float>(fHost.lat + 0.01);
  r.fLon = static_cast<float>(fHost.lon);
  r.fSOG = 6;
  Get(BuildPutPointRequest(fSettings, rival, "Rival", r));

  // In a race the reports go every 60 s; they bring the competitors and the rank.
  fHost.lat += 0.001;
  Tick(*w, 1);  // more than a minute since the last scheduled report: one goes now
  const int reports = Count(LogText(*w), "point saved");
  Tick(*w, 59);
  EXPECT_EQ(Count(LogText(*w), "point saved"), reports);
  Tick(*w, 1);
  EXPECT_EQ(Count(LogText(*w), "point saved"), reports + 1) << LogText(*w).toStdString();
  ASSERT_EQ(fHost.friends.size(), 1u);
  EXPECT_EQ(fHost.friends[0], "Rival");
  EXPECT_GT(w->fRegattaClassif(), 0);
  EXPECT_EQ(w->labRank->text(), QString::number(w->fRegattaClassif()));

  w->ClickTrophy();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_FALSE(w->calloutRanking->isHidden());
  EXPECT_EQ(w->labRankingHeader->text(), "Rank " + w->fRegattaName());
  EXPECT_EQ(w->lbRanking->count(), 2);

  // Enrolling again while racing asks before changing race; "No" sends nothing.
  w->fConfirm = [&](const QString& q) {
    asked = q;
    return false;
  };
  w->ClickEnroll();
  EXPECT_EQ(asked, "You are already racing " + w->fRegattaName() + ". Change to " +
                       QString::fromStdString(venue.fName) + " ?");
  EXPECT_FALSE(w->fRequestEnrollInRace);

  // The clock going back ends the session.
  fClock.SetNowUTC(fClock.NowUTC() - 120 * kOneSecond);
  w->PlayTimerTick();
  EXPECT_FALSE(w->getIsLogged());
  EXPECT_EQ(w->labLoginStatus->text(), "login again");
  EXPECT_TRUE(w->fSession.fSrvToken.empty());
  EXPECT_THROW(w->SendPositionReport(), Exception);
}

TEST_F(RegattaWindowTest, ServerAnsweringInvalidKeyEndsTheSession) {
  OtherBoat("Maresia");
  auto w = NewWindow();
  w->edLoginBoatname->setText("Maresia");
  w->edLoginPW->setText("secret1");
  w->DoLogin();
  ASSERT_TRUE(WaitIdle(*w));
  ASSERT_TRUE(w->getIsLogged()) << LogText(*w).toStdString();
  // The same boat logs in elsewhere: this window's keys no longer match the server's.
  fClock.AdvanceSeconds(6);
  OtherBoat("Maresia");
  w->SendPositionReport();
  ASSERT_TRUE(WaitIdle(*w));
  EXPECT_FALSE(w->getIsLogged());
  EXPECT_EQ(w->labLoginStatus->text(), "login invalid");
  EXPECT_TRUE(fHost.board.contains("click account and login again"));
  EXPECT_TRUE(w->fSession.fSrvToken.empty());
  EXPECT_TRUE(w->fSession.fClientToken.empty());
  EXPECT_TRUE(LogText(*w).contains("invalid key"));
}
