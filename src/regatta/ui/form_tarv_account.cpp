// The regatta window: construction, the tabs, the message log, sounds, registration and login.
#include "regatta/ui/form_tarv_account.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "regatta/tarv_answers.h"
#include "regatta/tarv_secret_agent.h"
#include "regatta/tarv_text_checks.h"
#include "util/browser_runner.h"
#include "util/clock.h"
#include "util/data_folder.h"
#include "util/number_format.h"
#include "util/state_box.h"
#include "util/text_forms.h"
#include "util_qt/sound_player.h"

namespace {
QString T(const char* text) { return QCoreApplication::translate("TFormTARVAccount", text); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QPushButton* Button(const QString& caption, const char* name) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  return b;
}
QLineEdit* Edit(const QString& placeholder, const char* name, bool masked = false) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setPlaceholderText(placeholder);
  if (masked) e->setEchoMode(QLineEdit::Password);
  return e;
}
// A tab page of that object name with its vertical layout.
QVBoxLayout* NewPage(const char* name, QWidget*& page) {
  page = new QWidget;
  page->setObjectName(name);
  return new QVBoxLayout(page);
}
QLabel* Title(const QString& text) {
  auto* l = new QLabel(text);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  l->setFont(f);
  return l;
}
}  // namespace

TFormTARVAccount::TFormTARVAccount(QWidget* parent) : QWidget(parent) {
  setObjectName("FormTARVAccount");
  setWindowTitle("TARV");
  resize(351, 624);
  // Every number on the wire uses "." (and "," for thousands), whatever the user's locale.
  NumberSettings().decimalSeparator = '.';
  NumberSettings().thousandSeparator = ',';

  fConfirm = [this](const QString& q) {
    return QMessageBox::question(this, "TARV", q, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  fShowError = [this](const QString& m) { QMessageBox::warning(this, "TARV", m); };
  fOpenUrl = [](const QString& url) { TBrowserRunner::Open(url.toStdString()); };
  fSoundPlayer = [this](const QString& file) {
    if (!fSound) fSound = std::make_unique<TSoundPlayer>();
    if (fSound->IsPlaying()) return false;  // never interrupt a sound
    return fSound->Play(file);
  };

  BuildWidgets();
  FillPortChooser();
  LoadRegattaSettings();

  StateBox = new TfmxStateBox(this);
  StateBox->Loaded();
  StateBox->SetCompList({"edFirstName", "edLastName", "edEmail", "edBoatname", "edLoginBoatname",
                         "edLoginPW*"});
  try {
    StateBox->ReadStateFromIni();
  } catch (const Exception&) {
    LogMessage(T("error reading window state"), false);
  }
  // The login was written only at quit: after the program was killed the window asked to
  // register again. A change is on disk a moment later (the password encrypted, as at quit).
  fStateSaveTimer = new QTimer(this);
  fStateSaveTimer->setSingleShot(true);
  fStateSaveTimer->setInterval(kStateSaveDelayMs);
  connect(fStateSaveTimer, &QTimer::timeout, this, [this] {
    try {
      SaveState();
    } catch (const Exception&) {
      // The quit's save tries again.
    }
  });
  for (QLineEdit* e : {edFirstName, edLastName, edEmail, edBoatname, edLoginBoatname, edLoginPW})
    connect(e, &QLineEdit::textChanged, fStateSaveTimer, qOverload<>(&QTimer::start));

  fPlayTimer = new QTimer(this);
  fPlayTimer->setInterval(1000);
  connect(fPlayTimer, &QTimer::timeout, this, [this] { PlayTimerTick(); });
  fPlayTimer->start();
  fRegistrationTimer = new QTimer(this);
  fRegistrationTimer->setSingleShot(true);
  fRegistrationTimer->setInterval(3000);
  connect(fRegistrationTimer, &QTimer::timeout, this, [this] {
    show();
    imgNotRegistered->show();
    SelectTab(tabRegistration);
    edFirstName->setFocus();
    fAutoLoginState = 0;
  });
}

TFormTARVAccount::~TFormTARVAccount() {
  try {
    SaveState();
  } catch (const Exception&) {
  }
}

bool TFormTARVAccount::LoadRegattaSettings() {
  const QString path = Q(RegattaSettingsPath(S(TarvDataFolder())));
  if (!QFile::exists(path)) {
    LogMessage(T("no regatta server settings (regatta.ini) in the data folder"), false);
    return false;
  }
  try {
    TRegattaSettings s;
    s.Load(S(path));
    fSettings = s;
    fHaveSettings = true;
    swUseHttps->setChecked(fSettings.fUseHttps);
    return true;
  } catch (const Exception& e) {
    LogMessage(T("cannot read regatta.ini: ") + Q(e.Message()), false);
    return false;
  }
}

// ---- Widgets

void TFormTARVAccount::BuildWidgets() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QWidget;
  bar->setObjectName("ToolBar1");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 4, 4, 4);
  auto tool = [&](const QString& caption, const char* name) {
    auto* b = new QToolButton;
    b->setText(caption);
    b->setObjectName(name);
    barLayout->addWidget(b);
    return b;
  };
  btnSignIn = tool("Sign In", "btnSignIn");
  btnLogin = tool("Login", "btnLogin");
  btnMsgs = tool("Msgs", "btnMsgs");
  btnRaces = tool("Races", "btnRaces");
  btnAbout = tool("About", "btnAbout");
  btnClose = tool("Close", "btnClose");
  outer->addWidget(bar);

  TabControl1 = new QStackedWidget;
  TabControl1->setObjectName("TabControl1");
  TabControl1->addWidget(BuildRegistrationTab());
  TabControl1->addWidget(BuildLoginTab());
  TabControl1->addWidget(BuildMessagesTab());
  TabControl1->addWidget(BuildRegattasTab());
  TabControl1->addWidget(BuildAboutTab());
  auto* scroll = new QScrollArea;
  scroll->setObjectName("VertScrollBox1");
  scroll->setWidgetResizable(true);
  // Vertical only: the content follows the window's width.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(TabControl1);
  outer->addWidget(scroll, 1);
  SelectTab(tabLogin);

  connect(btnSignIn, &QToolButton::clicked, this, [this] { SelectTab(tabRegistration); });
  connect(btnLogin, &QToolButton::clicked, this, [this] { SelectTab(tabLogin); });
  connect(btnMsgs, &QToolButton::clicked, this, [this] { SelectTab(tabMessages); });
  connect(btnRaces, &QToolButton::clicked, this, [this] {
    SelectTab(tabRegattas);
    if (fRegattaVenues.empty()) Guarded([this] { RequestRacesAndVenues(); });
  });
  connect(btnAbout, &QToolButton::clicked, this, [this] { SelectTab(tabAbout); });
  auto backToBoat = [this] {
    if (fHost) fHost->ShowMainWindow();
    hide();
  };
  connect(btnClose, &QToolButton::clicked, this, backToBoat);
  connect(btnReturnToBoat, &QPushButton::clicked, this, backToBoat);
  connect(btnSailOffline, &QPushButton::clicked, this, backToBoat);
}

QWidget* TFormTARVAccount::BuildRegistrationTab() {
  QWidget* w = nullptr;
  QVBoxLayout* l = NewPage("tabRegistration", w);
  l->addWidget(Title("Register a boat with TARV"));
  edFirstName = Edit("first name", "edFirstName");
  edLastName = Edit("last name", "edLastName");
  edEmail = Edit("email", "edEmail");
  edBoatname = Edit("boat name", "edBoatname");
  edPassword = Edit("password", "edPassword", true);
  edPassword->setToolTip("min 6 chars");
  edPassword->setPlaceholderText("password (min 6 chars)");
  edConfirmPW = Edit("confirm password", "edConfirmPW", true);
  for (QLineEdit* e : {edFirstName, edLastName, edEmail, edBoatname, edPassword, edConfirmPW})
    l->addWidget(e);
  l->addWidget(new QLabel("port"));
  comboPort = new QComboBox;
  comboPort->setObjectName("comboPort");
  l->addWidget(comboPort);
  cbAgree = new QCheckBox("I agree to registration conditions");
  cbAgree->setObjectName("cbAgree");
  l->addWidget(cbAgree);
  auto* row = new QHBoxLayout;
  btnRegister = Button("Register boat", "btnRegister");
  btnServiceConditions = Button("Service conditions..", "btnServiceConditions");
  row->addWidget(btnRegister);
  row->addWidget(btnServiceConditions);
  l->addLayout(row);
  memoRegistration = new QPlainTextEdit;
  memoRegistration->setObjectName("memoRegistration");
  memoRegistration->setReadOnly(true);
  l->addWidget(memoRegistration, 1);
  connect(btnRegister, &QPushButton::clicked, this, [this] { Guarded([this] { RegisterBoat(); }); });
  connect(btnServiceConditions, &QPushButton::clicked, this, [this] {
    fOpenUrl(WebPage("/nav/tarv/tarvRules.htm"));
  });
  return w;
}

QWidget* TFormTARVAccount::BuildLoginTab() {
  QWidget* w = nullptr;
  QVBoxLayout* l = NewPage("tabLogin", w);
  l->addWidget(Title("TARV Login"));
  edLoginBoatname = Edit("boat name", "edLoginBoatname");
  edLoginPW = Edit("password", "edLoginPW", true);
  l->addWidget(edLoginBoatname);
  l->addWidget(edLoginPW);
  btnDoLogin = Button("Login", "btnDoLogin");
  btnDoLogin->setMinimumHeight(48);
  btnDoLogin->setStyleSheet("QPushButton { background: #1f5f99; color: white; font-weight: bold;"
                            " border-radius: 8px; }");
  l->addWidget(btnDoLogin);
  for (const char* text :
       {"Log in to TARV before sailing, so that your navigation is recorded and shared with other "
        "boats.",
        "When you log, your boat will be transported to the last known position."}) {
    auto* t = new QLabel(text);
    t->setWordWrap(true);
    l->addWidget(t);
  }
  imgNotRegistered = Button("not registered yet", "imgNotRegistered");
  imgNotRegistered->setFlat(true);
  imgNotRegistered->hide();
  l->addWidget(imgNotRegistered);
  auto* row = new QHBoxLayout;
  labUseHttps = new QLabel("use https");
  swUseHttps = new TSwitch;
  swUseHttps->setObjectName("swUseHttps");
  swUseHttps->setCheckable(true);
  swUseHttps->setChecked(true);
  row->addWidget(labUseHttps);
  row->addWidget(swUseHttps);
  l->addLayout(row);
  labUseHttps->hide();
  swUseHttps->hide();
  // The scheme of every request follows the (hidden) switch; the settings file sets it.
  connect(swUseHttps, &QAbstractButton::toggled, this, [this](bool on) { fSettings.fUseHttps = on; });
  btnSailOffline = Button("Sail offline", "btnSailOffline");
  btnSailOffline->hide();
  l->addWidget(btnSailOffline);
  l->addStretch(1);
  connect(btnDoLogin, &QPushButton::clicked, this, [this] { Guarded([this] { DoLogin(); }); });
  connect(imgNotRegistered, &QPushButton::clicked, this, [this] { SelectTab(tabRegistration); });
  return w;
}

QWidget* TFormTARVAccount::BuildMessagesTab() {
  QWidget* w = nullptr;
  QVBoxLayout* l = NewPage("tabMessages", w);
  memoMessages = new QPlainTextEdit;
  memoMessages->setObjectName("memoMessages");
  memoMessages->setReadOnly(true);
  memoMessages->setPlainText("Log in before sailing");
  l->addWidget(memoMessages, 1);
  labLoginStatus = Button("you are not logged", "labLoginStatus");
  labLoginStatus->setFlat(true);
  l->addWidget(labLoginStatus);
  auto* row = new QHBoxLayout;
  btnCurrentWind = Button("Current wind", "btnCurrentWind");
  btnClearMsgs = Button("clear", "btnClearMsgs");
  btnReturnToBoat = Button("Return to Boat", "btnReturnToBoat");
  row->addWidget(btnCurrentWind);
  row->addWidget(btnClearMsgs);
  row->addWidget(btnReturnToBoat);
  l->addLayout(row);
  auto* hidden = new QHBoxLayout;
  btnWinds = Button("Winds", "btnWinds");
  btnPoint = Button("Point", "btnPoint");
  btnGates = Button("Gates", "btnGates");
  btnShGates = Button("ShGates", "btnShGates");
  for (QPushButton* b : {btnWinds, btnPoint, btnGates, btnShGates}) {
    hidden->addWidget(b);
    b->hide();
  }
  l->addLayout(hidden);
  connect(labLoginStatus, &QPushButton::clicked, this, [this] { myPlaySound("swans.mp3"); });
  connect(btnCurrentWind, &QPushButton::clicked, this, [this] { CurrentWindClick(); });
  connect(btnClearMsgs, &QPushButton::clicked, memoMessages, &QPlainTextEdit::clear);
  connect(btnWinds, &QPushButton::clicked, this, [this] { Guarded([this] { RequestWinds(); }); });
  connect(btnPoint, &QPushButton::clicked, this,
          [this] { Guarded([this] { SendPositionReport(); }); });
  connect(btnGates, &QPushButton::clicked, this, [this] { Guarded([this] { RequestGates(); }); });
  connect(btnShGates, &QPushButton::clicked, this, [this] { ShowGatesClick(); });
  return w;
}

QWidget* TFormTARVAccount::BuildAboutTab() {
  QWidget* w = nullptr;
  QVBoxLayout* l = NewPage("tabAbout", w);
  l->addWidget(Title("TARV"));
  labVersion = new QLabel("3.8.1");
  labVersion->setObjectName("labVersion");
  l->addWidget(labVersion);
  auto* legend = new QLabel(
      "Worldwide sailing simulation using physics - Under the auspices of the  <i>Tarvik Bay "
      "Sailing Club</i>  ");
  legend->setWordWrap(true);
  l->addWidget(legend);
  auto link = [&](const QString& caption, const QString& path) {
    auto* b = Button(caption, "lnk");
    b->setFlat(true);
    connect(b, &QPushButton::clicked, this, [this, path] {
      fOpenUrl(WebPage(path));
    });
    l->addWidget(b);
  };
  link("home page", "/");
  link("Privacy", "/nav/tarv/TarvPrivacy.htm");
  link("Terms of Service", "/nav/tarv/TarvRules.htm");
  link("social media", "/nav/tarv/social.htm");
  memoCredits = new QPlainTextEdit;
  memoCredits->setObjectName("memoCredits");
  memoCredits->setReadOnly(true);
  memoCredits->setPlainText(
      "Coastlines: GSHHS - Global Self-consistent, Hierarchical, High-resolution Shoreline "
      "database.\n"
      "2D physics: the Box2D rigid-body engine.\n"
      "Big integers: OpenSSL's BIGNUM arithmetic.\n"
      "Wind forecasts: NOAA GFS.\n"
      "Earth textures and 3D scene: drawn by this project.\n\n"
      "The terms of service and the privacy policy are found on the TARV web site "
      "(links above).\n"
      "By using the software, you agree to the Terms of Service.");
  l->addWidget(memoCredits, 1);
  return w;
}

void TFormTARVAccount::FillPortChooser() {
  comboPort->clear();
  fPorts.clear();
  comboPort->addItem("choose port..");
  for (const TTarvPort& p : ParseTarvPorts(BuiltInPortList())) {
    fPorts.push_back(p);
    comboPort->addItem(p.Name);
  }
}

void TFormTARVAccount::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Back && TabControl1->currentIndex() > 0) {
    TabControl1->setCurrentIndex(TabControl1->currentIndex() - 1);
    return;
  }
  QWidget::keyPressEvent(e);
}

void TFormTARVAccount::SelectTab(TTab tab) { TabControl1->setCurrentIndex(static_cast<int>(tab)); }

QString TFormTARVAccount::WebPage(const QString& path) const {
  return (fSettings.fUseHttps ? "https://" : "http://") + Q(fSettings.fWebHost) + path;
}

void TFormTARVAccount::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& e) {
    fShowError(Q(e.Message()));
  }
}

// ---- Operations the main window calls

void TFormTARVAccount::goToInitialLogin() {
  if (!edLoginBoatname->text().trimmed().isEmpty() && !edLoginPW->text().trimmed().isEmpty()) {
    SelectTab(tabLogin);
    fAutoLoginState = 1;
  } else {
    fRegistrationTimer->start();
  }
}

QString TFormTARVAccount::getBoatname() const { return edLoginBoatname->text().trimmed(); }

void TFormTARVAccount::setBoatLatLon() {
  if (fLat != 0 && fLon != 0 && fHost) fHost->setBoatLatLon(fLat, fLon);
}

void TFormTARVAccount::gotoTARVmessages() {
  SelectTab(tabMessages);
  show();
  raise();
}

void TFormTARVAccount::goToAboutBox() {
  SelectTab(tabAbout);
  show();
  raise();
}

void TFormTARVAccount::gotoRegattas() {
  show();
  raise();
  SelectTab(tabRegattas);
  if (fRegattaVenues.empty()) Guarded([this] { RequestRacesAndVenues(); });
}

void TFormTARVAccount::SaveState() {
  if (StateBox && EnsureTarvDataFolder()) StateBox->WriteStateToIni();
}

// ---- Message log and sounds

void TFormTARVAccount::LogMessage(const QString& aMsg, bool toMainWindow) {
  const QString time = Q(FormatDateTime("hh:nn:ss", Now()));
  QString entry = aMsg;
  if (time != fTimePrevLogMsg) {
    entry = time + ": " + aMsg;
    fTimePrevLogMsg = time;
  }
  memoMessages->appendPlainText(entry);
  memoMessages->verticalScrollBar()->setValue(memoMessages->verticalScrollBar()->maximum());
  if (toMainWindow && fHost) fHost->LogTARVmsgBox(aMsg);
}

void TFormTARVAccount::myPlaySound(const QString& aFilename) {
  if (fHost && !fHost->PlaySoundsEnabled()) return;
  QString name = aFilename;
  const int at = name.indexOf(".mp3");
  if (at >= 0) name.replace(at, 4, ".wav");
  QString file = TarvDataFolder() + name;
  // The program's own recording when the data folder holds none.
  if (!QFile::exists(file)) file = ":/sounds/" + name;
  if (!QFile::exists(file)) return;
  if (fSoundPlayer && fSoundPlayer(file)) ++fSoundsPlayed;
}

void TFormTARVAccount::PlayMinuteSound(TDateTime& last, const char* file) {
  const TDateTime now = Now();
  // Once a minute at most: a request 60 s or less after the last play is ignored.
  if (last != 0 && (now - last) * kSecondsPerDay <= 60.0 + 1e-6) return;
  last = now;
  myPlaySound(file);
}

void TFormTARVAccount::playCrashSound() { PlayMinuteSound(fLastPlayCrash, "crashBoat.mp3"); }
void TFormTARVAccount::playHornSound() { PlayMinuteSound(fLastPlayHorn, "horn.mp3"); }
void TFormTARVAccount::playCoinSound() { PlayMinuteSound(fLastPlayCoin, "coin.mp3"); }

// ---- Requests

bool TFormTARVAccount::StartRequest(bool& inFlight, const std::string& url,
                                    void (TFormTARVAccount::*handler)(const TTextAnswer*)) {
  if (inFlight) return false;
  THttpGet get;
  get.url = Q(url);
  get.caCertFile = Q(fSettings.fCACertFile);
  QPointer<TFormTARVAccount> self(this);
  bool* marker = &inFlight;
  inFlight = true;
  SharedHttpClient().Get(get, [self, marker, handler, url = get.url](const THttpGetAnswer& a) {
    if (!self) return;  // the window is gone: the answer has no one to go to
    *marker = false;
    const TTextAnswer text = ReadTextAnswer(a, url);
    (self.data()->*handler)(&text);
  });
  return true;
}

bool TFormTARVAccount::RequestFailed(const TTextAnswer* t) {
  return t->fStatus != 200 || t->fResponse.isEmpty();
}

QString TFormTARVAccount::FailedRequestText(const TTextAnswer* t, const QString& tag) const {
  const QString host = Q(fSettings.fHost);
  if (!host.isEmpty() && t->fErrorMessage.contains(host)) return T("TARV host not found");
  if (t->fErrorMessage == "ok") return "Empty http response " + tag;
  return t->fErrorMessage;
}

void TFormTARVAccount::UpdateLoginStatusLabel() {
  labLoginStatus->setText(fSession.fSrvToken.empty() ? T("login to TARV") : T("you are logged in"));
}

QString TFormTARVAccount::BoatPositionText() const {
  return Q(FormatLatLon(fLat, "NS")) + " " + Q(FormatLatLon(fLon, "WE"));
}

// ---- Registration

void TFormTARVAccount::RegisterBoat() {
  if (!cbAgree->isChecked()) throw Exception("You must agree to conditions to register");
  if (fRequestRegBoat) return;
  const QString first = edFirstName->text().trimmed(), last = edLastName->text().trimmed(),
                email = edEmail->text().trimmed(), pw = edPassword->text().trimmed(),
                confirm = edConfirmPW->text().trimmed(), boat = edBoatname->text().trimmed();
  if (comboPort->currentIndex() < 0) throw Exception("Invalid port selection");
  const QString port = comboPort->currentText().trimmed();
  if (port.isEmpty() || port.contains("..")) throw Exception("choose port");
  if (first.isEmpty()) throw Exception("first name empty");
  if (last.isEmpty()) throw Exception("last name empty");
  if (email.isEmpty()) throw Exception("e-mail empty");
  if (pw.isEmpty()) throw Exception("password empty");
  if (pw != confirm) throw Exception("password and confimation different");
  if (boat.isEmpty()) throw Exception("boatname empty");
  if (!IsValidPersonName(S(first))) throw Exception("first name with invalid chars");
  if (!IsValidPersonName(S(last))) throw Exception("last name with invalid chars");
  if (!IsValidEmail(S(email))) throw Exception("email address invalid");
  if (!IsValidBoatName(S(boat))) throw Exception("boatname with invalid chars");
  if (pw.size() < 6) throw Exception("password must have at least 6 chars");
  if (!fHaveSettings) throw Exception("no regatta server settings");
  const TRegattaRequest req =
      BuildRegBoatRequest(fSettings, S(first), S(last), S(email), S(pw), S(boat), S(port));
  StartRequest(fRequestRegBoat, req.fURL, &TFormTARVAccount::RegBoatAnswer);
}

void TFormTARVAccount::RegBoatAnswer(const TTextAnswer* t) {
  const TDateTime now = Now();
  if (fLastRegBoatResponse != 0 && now - fLastRegBoatResponse < 5.0 * kOneSecond) return;
  fLastRegBoatResponse = now;
  memoRegistration->appendPlainText("-------------");
  memoRegistration->appendPlainText("Register boat");
  if (RequestFailed(t)) {
    memoRegistration->appendPlainText(FailedRequestText(t, "r"));
    return;
  }
  const TNameValueAnswer a(S(t->fResponse));
  if (!a.IsOk()) {
    QString emsg = Q(a.Value("emsg"));
    const int at = emsg.indexOf("already exists");
    if (at >= 0) emsg.replace(at, 14, "registered");
    memoRegistration->appendPlainText(emsg);
    if (edLoginBoatname->text().isEmpty() && !edBoatname->text().trimmed().isEmpty()) {
      edLoginBoatname->setText(edBoatname->text().trimmed());
      edLoginPW->setText(edPassword->text().trimmed());
      SelectTab(tabLogin);
    }
    return;
  }
  const double lat = a.FloatValue("lat", 0), lon = a.FloatValue("lon", 0);
  const std::string token = a.Value("token");
  if (lat != 0 && lon != 0 && !token.empty()) {
    fLat = static_cast<float>(lat);
    fLon = static_cast<float>(lon);
    fSession.fSrvToken = token;
    setBoatLatLon();
    memoRegistration->appendPlainText("Registration ok");
    memoRegistration->appendPlainText(T("Boat moved to ") + Q(FormatLatLon(fLat, "NS")) + "  " +
                                      Q(FormatLatLon(fLon, "WE")));
    edLoginBoatname->setText(edBoatname->text().trimmed());
    edLoginPW->setText(edPassword->text().trimmed());
    SelectTab(tabLogin);
    // The new boat logs in at once: without a session it gets no wind and sends no positions.
    Guarded([this] { DoLogin(); });
  } else {
    memoRegistration->appendPlainText("lat, lon or token null");
  }
}

// ---- Login

void TFormTARVAccount::DoLogin() {
  // Logged in a moment ago (a registration logs the boat in): a second login would get a new
  // client token while its answer, inside the five seconds, is dropped, leaving the session
  // with a token pair the server no longer holds.
  const bool justLoggedIn = fIsLogged && !fSession.fSrvToken.empty() && fLastLoginResponse != 0 &&
                            Now() - fLastLoginResponse < 5.0 * kOneSecond;
  if (!fRequestGetLogin && !justLoggedIn) {
    const QString boat = edLoginBoatname->text().trimmed(), pw = edLoginPW->text().trimmed();
    if (boat.isEmpty()) throw Exception("boatname empty");
    if (pw.isEmpty()) throw Exception("password empty");
    if (!fHaveSettings) throw Exception("no regatta server settings");
    fSession.fClientToken = NewClientToken();
    const TRegattaRequest req =
        BuildLoginRequest(fSettings, S(boat), S(pw), fSession.fClientToken);
    StartRequest(fRequestGetLogin, req.fURL, &TFormTARVAccount::LoginAnswer);
  }
  SelectTab(tabMessages);
}

void TFormTARVAccount::LoginAnswer(const TTextAnswer* t) {
  const TDateTime now = Now();
  if (fLastLoginResponse != 0 && now - fLastLoginResponse < 5.0 * kOneSecond) return;
  fLastLoginResponse = now;
  TNameValueAnswer a;
  if (!SessionAnswerOk(t, "l", a)) return;
  const double lat = a.FloatValue("lat", 0), lon = a.FloatValue("lon", 0);
  const double ws = a.FloatValue("ws", -1), wd = a.FloatValue("wd", -1);
  const std::string tok = a.Value("tok"), ts = a.Value("ts"), ss = a.Value("ss");
  const int coins = a.IntValue("coins", 0);
  const QString race = Q(a.Value("race"));
  bool tokenValid = false, answerValid = false;
  if (!ts.empty() && !ss.empty()) {
    tokenValid = CheckTokenSignature(fSettings, tok, ts);
    answerValid = CheckWholeAnswer(fSettings, a.Lines(), ss);
  } else {
    LogMessage("auth error", true);
  }
  if (lat != 0 && lon != 0 && !tok.empty() && tokenValid) {
    fSession.fSrvToken = tok;
    ApplySessionStart(lat, lon, ws, wd);
    const QString boat = getBoatname();
    LogMessage("Hello " + boat, true);
    LogMessage(T("You're logged in"), true);
    LogMessage(T("Boat moved to ") + "\r\n" + BoatPositionText(), true);
    if (answerValid) {
      LogMessage(T("Coins = ") + QString::number(coins), true);
      if (fHost) fHost->SetCoinsCount(coins);
    }
    if (!race.isEmpty()) LogMessage("race=" + race, true);
    fRegattaNameText = race.trimmed();
    fIsInRaceFlag = !fRegattaNameText.isEmpty();
    if (fIsInRaceFlag) {
      fRegattaStartTime = ReadAnswerDateTime(a.Value("tstart"));
      fRegattaCloseTime = ReadAnswerDateTime(a.Value("tclose"));
    }
    if (fHost) fHost->updateRegattaLabels();
    UpdateRaceLabels();
    if (fHost) {
      fHost->SetSimulationState(false);
      fHost->addPtToCurrentTrack();
    }
    fLastPutPt = Now();
    if (fAutoLoginState == 2) fAutoLoginState = 3;
  } else {
    LogMessage("lat, lon or key empty", true);
  }
  UpdateLoginStatusLabel();
}

bool TFormTARVAccount::SessionAnswerOk(const TTextAnswer* t, const QString& tag,
                                       TNameValueAnswer& a) {
  if (RequestFailed(t)) {
    LogMessage(FailedRequestText(t, tag), true);
    UpdateLoginStatusLabel();
    return false;
  }
  a = TNameValueAnswer(S(t->fResponse));
  if (!a.IsOk()) {
    LogMessage(Q(a.Value("emsg")), true);
    if (fAutoLoginState == 2) fAutoLoginState = 0;
    UpdateLoginStatusLabel();
    return false;
  }
  return true;
}

void TFormTARVAccount::ApplySessionStart(double lat, double lon, double ws, double wd) {
  fLat = static_cast<float>(lat);
  fLon = static_cast<float>(lon);
  setBoatLatLon();
  if (ws >= 0 && wd >= 0) {
    fWindCalculator.SetConstantWindForOneHour(static_cast<float>(ws), static_cast<float>(wd));
    if (fHost) fHost->doUpdateWindFromTARV();
  }
  fIsLogged = true;
  if (fHost) fHost->SetBoatnameLabels(getBoatname());
}

void TFormTARVAccount::EndSession(const QString& status) {
  fSession.fSrvToken.clear();
  fIsLogged = false;
  labLoginStatus->setText(status);
}
