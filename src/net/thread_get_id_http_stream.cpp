#include "net/thread_get_id_http_stream.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include "net/thread_get_id_http.h"

TThreadGetIdHttpStream::TThreadGetIdHttpStream() {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TThreadGetIdHttpStream::run() {
  fResponseStream.clear();
  QNetworkRequest req{QUrl(fURL, QUrl::StrictMode)};
  if (req.url().isValid() && !req.url().host().isEmpty()) {
    ApplyTarvRequestSettings(req, fUserAgent, fCACertFile);
    if (!fContentType.isEmpty()) req.setRawHeader("Content-Type", fContentType.toUtf8());
    if (!fCharset.isEmpty()) req.setRawHeader("Accept-Charset", fCharset.toUtf8());
    RunBlockingGet(req, [this](QNetworkReply* reply) {
      const int status = ReplyStatus(reply);
      if (status == 0) return;  // no answer: status 0, no message
      fResponseStream = reply->readAll();
      fContentType = QString::fromUtf8(reply->rawHeader("content-type"));
      fStatus = status;
      fErrorMessage = (status == 200 && !fResponseStream.isEmpty())
                          ? QString("ok")
                          : "error " + QString::number(status);
    });
  }
  if (OnDownloadFinished && QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { OnDownloadFinished(this); },
        Qt::BlockingQueuedConnection);
  }
}
