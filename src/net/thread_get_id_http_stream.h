#pragma once
// One HTTP GET on its own worker thread, the body handed back as bytes with the answer's content
// type (the wind-grid download). Life cycle, time-outs and TLS trust as TThreadGetIdHttp. The
// bytes are freed with the thread: the completion callback copies or parses them during the call.

#include <QByteArray>
#include <QString>
#include <QThread>
#include <functional>

class TThreadGetIdHttpStream : public QThread {
 public:
  using TNotifyEvent = std::function<void(TThreadGetIdHttpStream* Sender)>;
  TThreadGetIdHttpStream();

  TNotifyEvent OnDownloadFinished;
  QString fURL;
  QString fUserAgent = "Tolvar SK/1.0";
  // Sent as the request's content type; replaced by the answer's "content-type" header.
  QString fContentType;
  QString fCharset = "iso-8859-1";  // sent as the accepted character set
  int fTag = 0;
  bool fIsSecure = false;
  QString fCACertFile;
  QByteArray fResponseStream;  // the body
  int fStatus = 0;             // 0 when no answer arrived
  QString fErrorMessage;       // "ok", "error <status>", or empty when no answer arrived

 protected:
  void run() override;
};
