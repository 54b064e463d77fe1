#include "net/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

#include "net/thread_get_id_http.h"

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

THttpClient& SharedHttpClient() {
  static THttpClient* client = new THttpClient(QCoreApplication::instance());
  return *client;
}
