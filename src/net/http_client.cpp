#include "net/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

#include "net/request_settings.h"

THttpClient::THttpClient(QObject* aParent) : fManager(new QNetworkAccessManager(aParent)) {
  fManager->setCookieJar(new QNetworkCookieJar(fManager));  // cookies of redirects are kept
}

THttpClient::~THttpClient() {
  // The replies go with their manager, and with them the completions still waiting.
  if (fManager) delete fManager.data();
}

void THttpClient::Get(const THttpGet& aGet, TDone aDone) {
  QNetworkRequest req{QUrl(aGet.url, QUrl::StrictMode)};
  if (!fManager || !req.url().isValid() || req.url().host().isEmpty()) {
    // No request: the answer still comes later, as a finished request's would.
    QTimer::singleShot(0, fManager.data(), [done = std::move(aDone)] { done(THttpGetAnswer{}); });
    return;
  }
  // A kept connection is not verified again: one a request trusting another certificate made
  // must not carry this one.
  if (req.url().scheme() == "https" && aGet.caCertFile != fTrustOfKeptConnections) {
    fManager->clearConnectionCache();
    fTrustOfKeptConnections = aGet.caCertFile;
  }
  ApplyTarvRequestSettings(req, aGet.userAgent, aGet.caCertFile);
  if (!aGet.contentType.isEmpty()) req.setRawHeader("Content-Type", aGet.contentType.toUtf8());
  if (!aGet.charset.isEmpty()) req.setRawHeader("Accept-Charset", aGet.charset.toUtf8());
  QNetworkReply* reply = fManager->get(req);
  ++fInFlight;
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, done = std::move(aDone)] {
    --fInFlight;
    THttpGetAnswer a;
    a.status = ReplyStatus(reply);
    if (a.status != 0) {
      a.body = reply->readAll();
      a.contentType = QString::fromUtf8(reply->rawHeader("content-type"));
    }
    reply->deleteLater();
    done(a);
  });
}

void THttpClient::ForgetKeptConnections() {
  if (fManager) fManager->clearConnectionCache();
}

TTextAnswer ReadTextAnswer(const THttpGetAnswer& aAnswer, const QString& aURL) {
  TTextAnswer t;
  t.fStatus = aAnswer.status;
  if (aAnswer.status == 0) {
    // No HTTP answer: name resolution, connection, TLS or time-out. Only the URL is kept.
    t.fErrorMessage = "get exception: " + aURL;
  } else if (aAnswer.status == 200) {
    t.fErrorMessage = "ok";
    t.fResponse = DecodeHttpBody(aAnswer.body, aAnswer.contentType);
  } else {
    t.fErrorMessage = "http error " + QString::number(aAnswer.status);
  }
  return t;
}

THttpClient& SharedHttpClient() {
  static THttpClient* client = new THttpClient(QCoreApplication::instance());
  return *client;
}
