#pragma once
// One HTTP client for the program: one QNetworkAccessManager (with its cookie jar) on the
// user-interface thread. A GET returns at once; the reply's finished signal hands the answer to
// the caller's completion on that same thread: no worker threads and no nested event loops.
// Time-outs, redirects and TLS trust are ApplyTarvRequestSettings's (30 s, certificate errors
// never ignored).

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkAccessManager;

struct THttpGet {
  QString url;
  QString userAgent = "Tolvar SK/1.0";
  QString caCertFile;   // extra trusted certificate (PEM) for https; empty: the system's store
  QString contentType;  // sent as the request's content type when set
  QString charset;      // sent as the accepted character set when set
};

struct THttpGetAnswer {
  int status = 0;  // 0 when no HTTP answer arrived (name, connection, TLS, time-out, bad URL)
  QString contentType;
  QByteArray body;
};

// An answer read as text, as the regatta window reads its answers: the body decoded in the
// character set the answer declares (UTF-8 when none) and kept only for status 200;
// fErrorMessage "ok", "http error <status>" or, without an HTTP answer, "get exception: <URL>".
struct TTextAnswer {
  int fStatus = 0;
  QString fResponse;
  QString fErrorMessage;
};
TTextAnswer ReadTextAnswer(const THttpGetAnswer& aAnswer, const QString& aURL);

class THttpClient {
 public:
  using TDone = std::function<void(const THttpGetAnswer& aAnswer)>;
  // aParent owns the manager (the application: it goes before the program's Qt objects do).
  explicit THttpClient(QObject* aParent = nullptr);
  ~THttpClient();
  THttpClient(const THttpClient&) = delete;
  THttpClient& operator=(const THttpClient&) = delete;

  // Starts the GET; aDone runs once with the answer, later, on this thread (also for a URL that
  // is not valid: status 0). A completion whose client is gone is not run.
  void Get(const THttpGet& aGet, TDone aDone);
  int InFlight() const { return fInFlight; }
  // Closes the kept-alive connections (a server about to stop would otherwise wait for them).
  void ForgetKeptConnections();

 private:
  QPointer<QNetworkAccessManager> fManager;
  int fInFlight = 0;
  // The extra certificate the kept HTTPS connections were verified with.
  QString fTrustOfKeptConnections;
};

// The program's client, made on first use on the user-interface thread and owned by the
// application object.
THttpClient& SharedHttpClient();
