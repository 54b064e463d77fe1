// The HTTP client against a small local web server: status texts, empty bodies, unreachable
// hosts, redirects, the user agent, answers that come later on this thread, and HTTPS trusting
// only the certificate it is given.
#include <httplib.h>

#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <thread>

#include "net/http_client.h"
#include "regatta_ui_fixture.h"

namespace {
struct TResult {
  bool done = false;
  int status = -1;
  QString error, text, contentType;
  QByteArray bytes;
};

bool WaitFor(const bool& flag) {
  QElapsedTimer t;
  t.start();
  while (!flag && t.elapsed() < 40000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return flag;
}

// A GET through the program's client, read as the regatta window reads its answers.
TResult GetText(const QString& url, const QString& caFile = {}) {
  TResult r;
  THttpGet get;
  get.url = url;
  get.caCertFile = caFile;
  SharedHttpClient().Get(get, [&r, url](const THttpGetAnswer& a) {
    const TTextAnswer t = ReadTextAnswer(a, url);
    r.status = t.fStatus;
    r.error = t.fErrorMessage;
    r.text = t.fResponse;
    r.done = true;
  });
  EXPECT_TRUE(WaitFor(r.done));
  return r;
}

// The same as bytes with the answer's content type, as the wind download reads it.
TResult GetStream(const QString& url) {
  TResult r;
  SharedHttpClient().Get(THttpGet{url}, [&r](const THttpGetAnswer& a) {
    r.status = a.status;
    r.bytes = a.body;
    r.contentType = a.contentType;
    r.done = true;
  });
  EXPECT_TRUE(WaitFor(r.done));
  return r;
}

class HttpThreadsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApp(); }
  void SetUp() override {
    fServer.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    fServer.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "text/plain");
    });
    fServer.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("st=ok\nname=Jos\xE9\n", "text/plain; charset=iso-8859-1");
    });
    fServer.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/latin1");
    });
    fServer.Get("/agent", [this](const httplib::Request& req, httplib::Response& res) {
      fAgents.push_back(req.get_header_value("User-Agent"));
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    fServer.Get("/grid", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8), "application/zlib");
    });
    fPort = fServer.bind_to_any_port("127.0.0.1");
    fThread = std::thread([this] { fServer.listen_after_bind(); });
    while (!fServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    SharedHttpClient().ForgetKeptConnections();  // the server stops without waiting for them
    fServer.stop();
    fThread.join();
  }
  QString Url(const char* path) const {
    return QString("http://127.0.0.1:%1%2").arg(fPort).arg(path);
  }
  httplib::Server fServer;
  std::thread fThread;
  int fPort = 0;
  std::vector<std::string> fAgents;
};
}  // namespace

TEST_F(HttpThreadsTest, StatusAndBodyTexts) {
  const TResult missing = GetText(Url("/missing"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.error, "http error 404");
  EXPECT_TRUE(missing.text.isEmpty()) << "a body that is not 200 is dropped";

  const TResult empty = GetText(Url("/empty"));
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.error, "ok");
  EXPECT_TRUE(empty.text.isEmpty());
  const TResult emptyStream = GetStream(Url("/empty"));
  EXPECT_EQ(emptyStream.status, 200);
  EXPECT_TRUE(emptyStream.bytes.isEmpty());

  const TResult moved = GetText(Url("/moved"));
  EXPECT_EQ(moved.status, 200) << "the redirect is followed";
  EXPECT_EQ(moved.text, QString::fromUtf8("st=ok\nname=Jos\u00e9\n")) << "decoded as declared";

  const TResult grid = GetStream(Url("/grid"));
  EXPECT_EQ(grid.status, 200);
  EXPECT_EQ(grid.contentType, "application/zlib");
  EXPECT_EQ(grid.bytes.size(), 8);
}

TEST_F(HttpThreadsTest, UnreachableHost) {
  const QString url = QString("http://127.0.0.1:%1/tarv/login.txt?b%3DX").arg(FreeLoopbackPort());
  const TResult text = GetText(url);
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.error, "get exception: " + url);
  const TResult stream = GetStream(url);
  EXPECT_EQ(stream.status, 0);
  EXPECT_TRUE(stream.bytes.isEmpty());
}

TEST_F(HttpThreadsTest, TheDefaultUserAgent) {
  EXPECT_EQ(GetText(Url("/agent")).text, "Tolvar SK/1.0");
}

// The one client: answers come back on this thread after Get has returned, redirects are
// followed with the user agent given, a URL that cannot be asked or a host that does not answer
// is status 0, and a client that goes while a request runs calls nobody.
TEST_F(HttpThreadsTest, TheClientAnswersLaterOnThisThread) {
  THttpClient client;
  struct TCase {
    const char* what;
    QString url;
    int status;
    QByteArray body;
  } cases[] = {
      {"a redirect to a text", Url("/moved"), 200, "st=ok\nname=Jos\xE9\n"},
      {"a missing page", Url("/missing"), 404, {}},
      {"the user agent", Url("/agent"), 200, "Tolvar/1.0"},
      {"no server there", QString("http://127.0.0.1:%1/x").arg(FreeLoopbackPort()), 0, {}},
      {"no URL at all", "not a url", 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    bool done = false;
    THttpGetAnswer got;
    THttpGet get;
    get.url = c.url;
    get.userAgent = "Tolvar/1.0";
    client.Get(get, [&](const THttpGetAnswer& a) {
      got = a;
      done = true;
    });
    EXPECT_FALSE(done) << "never inside Get";
    ASSERT_TRUE(WaitFor(done));
    EXPECT_EQ(got.status, c.status);
    if (c.status == 200) EXPECT_EQ(got.body, c.body);
  }
  EXPECT_EQ(client.InFlight(), 0);

  bool called = false;
  {
    THttpClient leaving;
    THttpGet get;
    get.url = Url("/agent");
    leaving.Get(get, [&](const THttpGetAnswer&) { called = true; });
  }
  bool later = false;
  client.Get(THttpGet{Url("/empty")}, [&](const THttpGetAnswer&) { later = true; });
  ASSERT_TRUE(WaitFor(later));
  EXPECT_FALSE(called);
}

// HTTPS to the regatta server with the local certificate: verified when the client is told to
// trust that certificate, refused otherwise (no error is ever ignored).
TEST_F(RegattaWindowTest, HttpsTrustsTheGivenCertificateOnly) {
  QProcess cert;
  cert.start(QString(SAIL_SOURCE_DIR) + "/scripts/server-cert", {fDir.path()});
  ASSERT_TRUE(cert.waitForFinished(30000));
  ASSERT_EQ(cert.exitCode(), 0) << cert.readAllStandardError().toStdString();
  const QString pem = fDir.path() + "/server/localhost-cert.pem";
  const int port = fFront->StartHttps("127.0.0.1", 0, pem.toStdString(),
                                      (fDir.path() + "/server/localhost-key.pem").toStdString());
  ASSERT_GT(port, 0);
  const QString url = QString("https://localhost:%1/").arg(port);
  const TResult trusted = GetText(url, pem);
  EXPECT_EQ(trusted.status, 200) << trusted.error.toStdString();
  EXPECT_EQ(trusted.error, "ok");
  const TResult untrusted = GetText(url);
  EXPECT_EQ(untrusted.status, 0);
  EXPECT_EQ(untrusted.error, "get exception: " + url);
}
