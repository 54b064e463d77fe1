#include "net/thread_get_id_http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <cmath>

#include "util/clock.h"

void ApplyTarvRequestSettings(QNetworkRequest& req, const QString& userAgent,
                              const QString& caCertFile) {
  // One transfer time-out stands for both: no connection within 30 s, or no progress of the
  // answer for 30 s, aborts the request.
  req.setTransferTimeout(kTarvHttpTimeoutMs);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
  req.setMaximumRedirectsAllowed(10);
  req.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
  if (!caCertFile.isEmpty() && req.url().scheme() == "https") {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = ssl.caCertificates();
    cas += QSslCertificate::fromPath(caCertFile, QSsl::Pem);
    ssl.setCaCertificates(cas);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    req.setSslConfiguration(ssl);
  }
}

int ReplyStatus(QNetworkReply* reply) {
  const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return v.isValid() ? v.toInt() : 0;
}

void RunBlockingGet(const QNetworkRequest& req,
                    const std::function<void(QNetworkReply*)>& onFinished) {
  QNetworkAccessManager nam;  // owns the cookie jar: cookies of redirects are kept
  nam.setCookieJar(new QNetworkCookieJar(&nam));
  QEventLoop loop;
  QNetworkReply* reply = nam.get(req);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  onFinished(reply);
  delete reply;
}

TThreadGetIdHttp::TThreadGetIdHttp() {
  // Free on terminate: the object goes once run() has returned (after the completion call).
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool TThreadGetIdHttp::DownloadDidTimeout() const {
  if (fTimeStart == 0) return false;
  // Whole milliseconds: a day count near 45000 carries about a microsecond of rounding, which
  // must not turn exactly 30 s into a time-out.
  return std::llround((Now() - fTimeStart) * kSecondsPerDay * 1000.0) > kTarvHttpTimeoutMs;
}

namespace {
// The body as text in the character set the answer declares (UTF-8 when it names none).
QString DecodeBody(const QByteArray& body, const QString& contentType) {
  const int at = contentType.indexOf("charset=", 0, Qt::CaseInsensitive);
  if (at >= 0) {
    QString cs = contentType.mid(at + 8).section(';', 0, 0).trimmed().remove('"');
    QStringDecoder dec(cs.toLatin1().constData());
    if (dec.isValid()) return dec(body);
  }
  return QString::fromUtf8(body);
}
}  // namespace

void TThreadGetIdHttp::run() {
  fTimeStart = Now();
  QNetworkRequest req{QUrl(fURL, QUrl::StrictMode)};
  if (!req.url().isValid() || req.url().host().isEmpty()) {
    fErrorMessage = "get exception: " + fURL;
  } else {
    ApplyTarvRequestSettings(req, fUserAgent, fCACertFile);
    RunBlockingGet(req, [this](QNetworkReply* reply) {
      const int status = ReplyStatus(reply);
      if (status == 0) {
        // No HTTP answer: name resolution, connection, TLS or time-out. Only the URL is kept.
        fErrorMessage = "get exception: " + fURL;
        return;
      }
      fStatus = status;
      if (status == 200) {
        fErrorMessage = "ok";
        fResponse =
            DecodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
      } else {
        fErrorMessage = "http error " + QString::number(status);
        fResponse.clear();
      }
    });
  }
  if (OnDownloadFinished && QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { OnDownloadFinished(this); },
        Qt::BlockingQueuedConnection);
  }
}
