#pragma once
// The regatta window's test bench: one QApplication on the offscreen platform, a temporary data
// folder (TARV_DATA_DIR), a manual clock, a recording stand-in for the main window, and the
// regatta server on a free loopback port with the protocol settings written to the data folder
// as "regatta.ini", as the local set-up does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "regatta/ui/form_tarv_account.h"
#include "server/http_front.h"
#include "server/regatta_service.h"
#include "server/sqlite_store.h"
#include "server/synthetic_wind_model.h"
#include "util/clock.h"

QApplication& TestApp();
// A TCP port free on 127.0.0.1 at the time of the call.
int FreeLoopbackPort();
// Processes events until no request of the window is in flight (false after 20 s).
bool WaitIdle(TFormTARVAccount& w);
// Fills the registration tab (Ana Lima, port Santos, conditions agreed).
void FillRegistration(TFormTARVAccount& w, const QString& boat,
                      const QString& password = "secret1");
// The window's message log as one text.
QString LogText(const TFormTARVAccount& w);

// The main window as the regatta window sees it: the boat state it reports and every call made.
class TRecordingHost final : public IRegattaHost {
 public:
  double lat = -23.9, lon = 46.3, sog = 5, cap = 90, tws = 12, twd = 100, twa = 45;
  int sail = 2;
  bool paused = false, sounds = true;
  std::vector<std::pair<double, double>> jumps;  // setBoatLatLon
  int resets = 0, windUpdates = 0, rebuilds = 0, trackPoints = 0, gateBodies = 0;
  int coinsCount = -1;
  QString boatLabel;
  QStringList board;
  std::vector<QString> friends;
  std::vector<TGate> gates;
  std::vector<std::pair<int, QString>> coins;

  void setBoatLatLon(double aLat, double aLon) override {
    jumps.push_back({aLat, aLon});
    lat = aLat;
    lon = aLon;
  }
  bool importBoatVars(double& aLat, double& aLon, double& aSOG, double& aCap, double& aTWS,
                      double& aTWD, double& aTWA, int& aSailNumber) override {
    aLat = lat, aLon = lon, aSOG = sog, aCap = cap, aTWS = tws, aTWD = twd, aTWA = twa;
    aSailNumber = sail;
    return true;
  }
  void DoResetBoat() override { ++resets; }
  void doUpdateWindFromTARV() override { ++windUpdates; }
  void LogTARVmsgBox(const QString& aMsg) override { board << aMsg; }
  void SetBoatnameLabels(const QString& aBoatname) override { boatLabel = aBoatname; }
  void SetCoinsCount(int aCoins) override { coinsCount = aCoins; }
  void updateRegattaLabels() override {}
  void updateRegattaTimerLabel() override {}
  void updateRegattaClassifLabel() override {}
  void SetSimulationState(bool bPaused) override { paused = bPaused; }
  bool IsSimulationPaused() const override { return paused; }
  bool PlaySoundsEnabled() const override { return sounds; }
  void addPtToCurrentTrack() override { ++trackPoints; }
  void addRandomAnimatedCharacter() override {}
  void ClearFriendsBoats() override { friends.clear(); }
  void AddFriendBoat(const QString& aBoatname, float, float, float, float) override {
    friends.push_back(aBoatname);
  }
  int FriendsCount() const override { return static_cast<int>(friends.size()); }
  void AddPointToBoatTrack(const QString&, bool, TDateTime, double, double, const QString&,
                           QRgb) override {}
  void FullRebuildCarta() override { ++rebuilds; }
  void ClearGates() override { gates.clear(); }
  void AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID, int aType,
               int aGateSeq, const QString& aGateToken, const QString& aName) override {
    TGate g;
    g.fLat = aLat, g.fLon = aLon, g.fOrientation = aOrientation, g.fLineLen = aLineLen;
    g.fGateID = aGateID, g.fType = aType, g.fGateSeq = aGateSeq;
    g.fGateToken = aGateToken.toStdString();
    g.fName = aName.toStdString();
    gates.push_back(g);
  }
  void CreateGatesB2dBodies() override { ++gateBodies; }
  void AddCoin(int aFaceValue, const QString& aSig) override { coins.push_back({aFaceValue, aSig}); }
  void ShowMainWindow() override {}
};

// A data folder, a manual clock and the regatta server.
class RegattaWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  // Starts the server on `port` with the settings for it; the bound port, or 0 when it was taken.
  int StartServer(int port);

  // A window on the data folder with the host attached and its play timer stopped (the test
  // ticks it by hand with the manual clock).
  std::unique_ptr<TFormTARVAccount> NewWindow();
  // Moves the clock on and runs one play-timer tick, then waits for the answers.
  void Tick(TFormTARVAccount& w, double seconds = 1);
  // A second boat, driven through the protocol library as another client would.
  TTARVSession OtherBoat(const std::string& boat, const std::string& port = "Santos");
  std::string Get(const TRegattaRequest& req);

  static TTARVKeyPair sKey;
  QTemporaryDir fDir;
  TManualClock fClock{45000.5};
  std::unique_ptr<TScopedClock> fClockScope;
  TRegattaSettings fSettings;
  TSyntheticWindModel fWind;
  std::unique_ptr<TSqliteStore> fStore;
  std::unique_ptr<TRegattaService> fService;
  std::unique_ptr<THttpFront> fFront;
  TRecordingHost fHost;
};
