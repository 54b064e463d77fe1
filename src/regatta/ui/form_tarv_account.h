#pragma once
// TFormTARVAccount: the regatta window. Registers a boat with the regatta server, logs it in (by
// hand or at start-up), keeps the session (server and client tokens), shows the message log and
// plays the online game: races and enrolment, the one-second play timer with its position
// reports, gates, coins and server winds.
//
// Every byte on the wire comes from the protocol library (regatta/tarv_requests.h and
// tarv_answers.h); each request goes through the program's HTTP client, one request of a kind
// at a time, and its answer is handled here on the user-interface thread. The server address and
// keys are read from "regatta.ini" in the data folder (written by the local server's set-up).
//
// The main window is reached through IRegattaHost (SetHost); without a host the window still
// logs in and keeps its session, it only moves no boat.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "net/http_client.h"
#include "regatta/gate.h"
#include "regatta/regatta.h"
#include "regatta/regatta_settings.h"
#include "regatta/regatta_venue.h"
#include "regatta/tarv_requests.h"
#include "regatta/ui/regatta_host.h"
#include "regatta/ui/regatta_window_interface.h"
#include "regatta/ui/tarv_port.h"
#include "regatta/wind_calculator.h"
#include "util/date_time.h"

class TfmxStateBox;
class TSwitch;
class TCalloutPanel;
class TSoundPlayer;

class TFormTARVAccount : public QWidget, public IRegattaWindow {
 public:
  // Tab order of the tab control (its strip hidden; the toolbar switches).
  enum TTab { tabRegistration = 0, tabLogin, tabMessages, tabRegattas, tabAbout };

  explicit TFormTARVAccount(QWidget* parent = nullptr);
  ~TFormTARVAccount() override;

  void SetHost(IRegattaHost* host) { fHost = host; }
  // Reads "regatta.ini" of the data folder again (the window does it at creation); false with a
  // log line when it is missing or unreadable.
  bool LoadRegattaSettings();
  // Replaces the deployment settings (tests).
  void SetRegattaSettings(const TRegattaSettings& s) {
    fSettings = s;
    fHaveSettings = true;
  }
  const TRegattaSettings& RegattaSettings() const { return fSettings; }

  // --- IRegattaWindow (what the main window asks)
  void goToInitialLogin() override;
  QString getBoatname() const override;
  bool getCurrentWind(float& aTWS, float& aTWD) override;
  bool getIsLogged() const override { return fIsLogged; }
  void setBoatLatLon() override;
  void gotoTARVmessages() override;
  void gotoRegattas() override;
  void goToAboutBox() override;
  void playCrashSound() override;
  void playHornSound() override;
  void playCoinSound() override;
  bool fIsInRace() const override { return fIsInRaceFlag; }
  QString fRegattaName() const override { return fRegattaNameText; }
  TDateTime fRegattaStart() const override { return fRegattaStartTime; }
  int fRegattaClassif() const override { return fRegattaClassifValue; }
  void SaveState() override;
  void DoGetGateCrossed(int aGateID, const QString& aGateToken) override;
  void playSound(const QString& aFilename) override { myPlaySound(aFilename); }

  // --- Account (the operations throw Exception with the message the error box shows)
  void RegisterBoat();
  void DoLogin();
  void LogMessage(const QString& aMsg, bool toMainWindow);
  // Plays the data folder's sound of that name (".mp3" read as ".wav") unless sounds are off or
  // another sound of this window is still playing.
  void myPlaySound(const QString& aFilename);
  void SelectTab(TTab tab);
  TTab CurrentTab() const { return static_cast<TTab>(TabControl1->currentIndex()); }

  // --- Races (the Regattas tab)
  void RequestRacesAndVenues();
  void VenueClicked(int index);
  void ClickEnroll();
  void SendEnrollment(const QString& venueName);
  void ClickTrophy();
  void OpenVenuePage();
  void UpdateRaceLabels();

  // --- Play
  void PlayTimerTick();
  // The requests of the play timer; false (and a log line) when they cannot be sent. The
  // position report throws "Not logged in" / "boatname empty".
  void SendPositionReport();
  bool RequestWinds();
  bool RequestGates();
  void CurrentWindClick();
  void ShowGatesClick();

  // Hooks the tests replace: the confirmation question (true = "Yes"), the error box, the sound
  // player (true when it started a sound) and the browser.
  std::function<bool(const QString& question)> fConfirm;
  std::function<void(const QString& message)> fShowError;
  std::function<bool(const QString& file)> fSoundPlayer;
  std::function<void(const QString& url)> fOpenUrl;

  // --- State (names as the regatta protocol knows them)
  bool fRequestGetFutureWinds = false;
  bool fRequestGetGates = false;
  bool fRequestGetGateCrossed = false;
  bool fRequestGetLogin = false;
  bool fRequestPutPoint = false;
  bool fRequestRegBoat = false;
  bool fRequestGetRaces = false;
  bool fRequestEnrollInRace = false;
  bool fRequestGetRanking = false;
  TDateTime fLastLoginResponse = 0, fLastRegBoatResponse = 0;
  TDateTime fLastPutPt = 0, fLastTimerTick = 0, fLastWindDL = 0, fLastGatesDL = 0;
  TDateTime fLastPlayCrash = 0, fLastPlayHorn = 0, fLastPlayCoin = 0;
  int fAutoLoginState = 0;  // 0 idle, 1 pending, 2 sent, 3 succeeded
  QString fTimePrevLogMsg;
  bool fIsLogged = false;
  std::vector<TRegattaVenue> fRegattaVenues;
  std::vector<TRegatta> fRegattas;
  TWindCalculator fWindCalculator;
  float fLat = 0, fLon = 0;  // degrees, longitude west-positive
  float fSOG = 0, fCap = 0, fTWS = 0, fTWD = 0, fTWA = 0;
  int fSailNumber = 1;
  TTARVSession fSession;  // fSrvToken and fClientToken
  QString fRegattaNameText;
  TDateTime fRegattaStartTime = 0, fRegattaCloseTime = 0;  // UTC
  int fRegattaClassifValue = 0;
  bool fIsInRaceFlag = false;
  std::vector<TGate> fGates;  // the last gates answer, for "ShGates"
  int fSoundsPlayed = 0;      // sounds handed to the player

  // --- Widgets (object names as the window state knows them)
  QStackedWidget* TabControl1;
  QToolButton *btnSignIn, *btnLogin, *btnMsgs, *btnRaces, *btnAbout, *btnClose;
  // Registration
  QLineEdit *edFirstName, *edLastName, *edEmail, *edBoatname, *edPassword, *edConfirmPW;
  QComboBox* comboPort;
  QCheckBox* cbAgree;
  QPushButton *btnRegister, *btnServiceConditions;
  QPlainTextEdit* memoRegistration;
  // Login
  QLineEdit *edLoginBoatname, *edLoginPW;
  QPushButton* btnDoLogin;
  QPushButton* imgNotRegistered;
  TSwitch* swUseHttps;
  QLabel* labUseHttps;
  QPushButton* btnSailOffline;
  // Messages
  QPlainTextEdit* memoMessages;
  QPushButton* labLoginStatus;
  QPushButton *btnCurrentWind, *btnClearMsgs, *btnReturnToBoat;
  QPushButton *btnWinds, *btnPoint, *btnGates, *btnShGates;
  // Regattas
  QLabel *labRaceName, *labRank, *labStarts, *labClose, *labResult, *labVenueDescription;
  QPushButton *btnEnroll, *btnGetRaces, *btnVenuePage, *btnTrophy;
  QListWidget* lbVenues;
  TCalloutPanel* calloutRanking;
  QLabel* labRankingHeader;
  QListWidget* lbRanking;
  QPushButton* btnCloseRanking;
  // About
  QLabel *labVersion, *labCredits;
  QPlainTextEdit* memoCredits;

  QTimer* fPlayTimer;
  // A change of the kept fields (names, e-mail, boat, login) is written this long after it.
  static constexpr int kStateSaveDelayMs = 2000;
  QTimer* fStateSaveTimer = nullptr;
  QTimer* fRegistrationTimer;
  TfmxStateBox* StateBox = nullptr;
  std::vector<TTarvPort> fPorts;  // one per port chooser entry after "choose port.."

 protected:
  // The hardware back key goes to the previous tab.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BuildWidgets();
  QWidget* BuildRegistrationTab();
  QWidget* BuildLoginTab();
  QWidget* BuildMessagesTab();
  QWidget* BuildRegattasTab();
  QWidget* BuildAboutTab();
  void FillPortChooser();
  // Runs a click's work; an Exception goes to the error box.
  void Guarded(const std::function<void()>& work);
  // A page of the service's web site: scheme + web host + path.
  QString WebPage(const QString& path) const;
  // Starts a request of one kind; nothing when one of that kind is in flight.
  bool StartRequest(bool& inFlight, const std::string& url,
                    void (TFormTARVAccount::*handler)(const TTextAnswer*));
  // The failed-request text: the thread's error, "TARV host not found" when it names the server,
  // "Empty http response <tag>" when the body was empty.
  QString FailedRequestText(const TTextAnswer* t, const QString& tag) const;
  static bool RequestFailed(const TTextAnswer* t);
  void UpdateLoginStatusLabel();
  void ImportBoatVars();
  QString BoatPositionText() const;
  void EndSession(const QString& status);
  // The failed-request and "st" not "ok" paths of the login and enrolment answers (logged, the
  // automatic login given up, the status label updated); true when the answer is to be applied.
  bool SessionAnswerOk(const TTextAnswer* t, const QString& tag, class TNameValueAnswer& a);
  // A login or enrolment that succeeded: the boat jumps there, the answer's constant wind (when
  // given), logged in, the main window shows the boat name.
  void ApplySessionStart(double lat, double lon, double ws, double wd);
  bool ReadCompetitorsFrom(const class TNameValueAnswer& a);
  void PlayMinuteSound(TDateTime& last, const char* file);

  void RegBoatAnswer(const TTextAnswer* t);
  void LoginAnswer(const TTextAnswer* t);
  void RacesAnswer(const TTextAnswer* t);
  void EnrollAnswer(const TTextAnswer* t);
  void RankingAnswer(const TTextAnswer* t);
  void PutPointAnswer(const TTextAnswer* t);
  void GatesAnswer(const TTextAnswer* t);
  void GateCrossedAnswer(const TTextAnswer* t);
  void WindsAnswer(const TTextAnswer* t);

  IRegattaHost* fHost = nullptr;
  TRegattaSettings fSettings;
  bool fHaveSettings = false;
  std::unique_ptr<TSoundPlayer> fSound;
};
