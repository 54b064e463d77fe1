#include "net/request_settings.h"

#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>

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

QString DecodeHttpBody(const QByteArray& body, const QString& contentType) {
  const int at = contentType.indexOf("charset=", 0, Qt::CaseInsensitive);
  if (at >= 0) {
    QString cs = contentType.mid(at + 8).section(';', 0, 0).trimmed().remove('"');
    QStringDecoder dec(cs.toLatin1().constData());
    if (dec.isValid()) return dec(body);
  }
  return QString::fromUtf8(body);
}
