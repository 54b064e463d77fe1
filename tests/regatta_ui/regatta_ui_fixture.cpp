#include "regatta_ui_fixture.h"

#include <httplib.h>

#include <QPlainTextEdit>
#include <cstdlib>

QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "regatta_ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

int FreeLoopbackPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

bool WaitIdle(TFormTARVAccount& w) {
  QElapsedTimer t;
  t.start();
  auto busy = [&] {
    for (bool p : {w.fRequestGetFutureWinds, w.fRequestGetGates, w.fRequestGetGateCrossed,
                   w.fRequestGetLogin, w.fRequestPutPoint, w.fRequestRegBoat, w.fRequestGetRaces,
                   w.fRequestEnrollInRace, w.fRequestGetRanking}) {
      if (p) return true;
    }
    return false;
  };
  while (busy()) {
    if (t.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return true;
}

void FillRegistration(TFormTARVAccount& w, const QString& boat, const QString& password) {
  w.edFirstName->setText("Ana");
  w.edLastName->setText("Lima");
  w.edEmail->setText("ana@example.org");
  w.edBoatname->setText(boat);
  w.edPassword->setText(password);
  w.edConfirmPW->setText(password);
  w.comboPort->setCurrentIndex(w.comboPort->findText("Santos"));
  w.cbAgree->setChecked(true);
}

QString LogText(const TFormTARVAccount& w) { return w.memoMessages->toPlainText(); }

TTARVKeyPair RegattaWindowTest::sKey;

void RegattaWindowTest::SetUpTestSuite() {
  TestApp();
  if (sKey.sN.empty()) sKey = GenerateTARVKeyPair(2048);
}

void RegattaWindowTest::SetUp() {
  ASSERT_TRUE(fDir.isValid());
  setenv("TARV_DATA_DIR", fDir.path().toLocal8Bit().constData(), 1);
  fClockScope = std::make_unique<TScopedClock>(fClock);
  fStore = std::make_unique<TSqliteStore>((fDir.path() + "/tarv.db").toStdString());
  // The client's settings carry the port (its digests sign "host:port"), so the server cannot
  // simply bind port 0 and tell us later: a port free a moment ago may have been taken by another
  // test process before the server binds it, so try again on another one.
  int port = 0;
  for (int attempt = 0; attempt < 20 && port <= 0; ++attempt) port = StartServer(FreeLoopbackPort());
  ASSERT_GT(port, 0) << "no loopback port could be bound";
  fSettings.Save(RegattaSettingsPath(fDir.path().toStdString()));
}

int RegattaWindowTest::StartServer(int port) {
  if (port <= 0) return 0;
  fFront.reset();
  fService.reset();
  fSettings.NewProtocolTexts();
  fSettings.fModulus = sKey.sN;
  fSettings.fPublicExponent = sKey.sE;
  fSettings.fHost = "127.0.0.1";
  fSettings.fHttpPort = port;
  fSettings.fUseHttps = false;
  fSettings.fWebHost = "127.0.0.1";
  TServiceConfig config;
  config.fPasswordIterations = 1000;  // fast tests
  fService = std::make_unique<TRegattaService>(fSettings, sKey, *fStore, fWind, nullptr, config);
  fService->LoadPorts(std::string(SAIL_DATA_DIR) + "/ports.txt");
  TFrontConfig front;
  front.fThreads = 8;
  fFront = std::make_unique<THttpFront>(*fService, front);
  return fFront->StartHttp("127.0.0.1", port) == port ? port : 0;
}

void RegattaWindowTest::TearDown() {
  if (fFront) fFront->Stop();
  fFront.reset();
  fService.reset();
  fStore.reset();
  fClockScope.reset();
  unsetenv("TARV_DATA_DIR");
}

std::unique_ptr<TFormTARVAccount> RegattaWindowTest::NewWindow() {
  auto w = std::make_unique<TFormTARVAccount>();
  w->fPlayTimer->stop();
  w->SetHost(&fHost);
  w->fConfirm = [](const QString&) { return true; };
  w->fShowError = [](const QString& m) { ADD_FAILURE() << "error box: " << m.toStdString(); };
  w->fSoundPlayer = [](const QString&) { return true; };
  w->fOpenUrl = [](const QString&) {};
  return w;
}

void RegattaWindowTest::Tick(TFormTARVAccount& w, double seconds) {
  fClock.AdvanceSeconds(seconds);
  w.PlayTimerTick();
  ASSERT_TRUE(WaitIdle(w));
}

std::string RegattaWindowTest::Get(const TRegattaRequest& req) {
  httplib::Client cli("127.0.0.1", fSettings.fHttpPort);
  cli.set_url_encode(false);
  const std::string base = fSettings.BaseURL();
  auto res = cli.Get(req.fURL.substr(base.size()).c_str());
  return res ? res->body : std::string();
}

TTARVSession RegattaWindowTest::OtherBoat(const std::string& boat, const std::string& port) {
  Get(BuildRegBoatRequest(fSettings, "Rui", "Lopes", "rui@example.org", "secret1", boat, port));
  TTARVSession s;
  s.fClientToken = NewClientToken();
  TNameValueAnswer a(Get(BuildLoginRequest(fSettings, boat, "secret1", s.fClientToken)));
  s.fSrvToken = a.Value("tok");
  return s;
}
