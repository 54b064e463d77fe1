#pragma once
// One HTTP GET on its own worker thread, the body handed back as text on the user-interface
// thread. The owner creates the thread, sets fURL (and fUserAgent), assigns OnDownloadFinished,
// keeps the pointer as its "request in flight" marker and calls start(). The completion runs on
// the user-interface thread while the worker waits; the thread object deletes itself after it
// (free on terminate), so the owner clears its marker inside the callback and never touches the
// object afterwards.
//
// Time-outs: 30000 ms for the connection and for the answer. Redirects are followed, cookies
// accepted. HTTPS verifies the server's certificate against the system's store plus the PEM file
// in fCACertFile (the local server's own certificate); certificate errors are never ignored.

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QThread>
#include <functional>

#include "util/date_time.h"

class QNetworkReply;

// The request settings both thread kinds apply: both time-outs, redirects, user agent, and the
// TLS trust of caCertFile (empty: the system's store only).
void ApplyTarvRequestSettings(QNetworkRequest& req, const QString& userAgent,
                              const QString& caCertFile);
// The reply's HTTP status, 0 when no HTTP answer arrived.
int ReplyStatus(QNetworkReply* reply);
// Runs the GET of req on the calling thread (its own network manager and event loop) until the
// reply is finished; the reply is handed to onFinished before it is freed.
void RunBlockingGet(const QNetworkRequest& req, const std::function<void(QNetworkReply*)>& onFinished);

inline constexpr int kTarvHttpTimeoutMs = 30000;

class TThreadGetIdHttp : public QThread {
 public:
  using TNotifyEvent = std::function<void(TThreadGetIdHttp* Sender)>;
  TThreadGetIdHttp();

  // Completion callback (on the user-interface thread); none: the thread ends silently.
  TNotifyEvent OnDownloadFinished;
  TDateTime fTimeStart = 0;  // clock time the GET began; 0 = not begun
  QString fURL;
  QString fUserAgent = "Tolvar SK/1.0";
  QString fContentType = "text/html";  // carried for the caller, not sent
  QString fCharset = "iso-8859-1";     // carried for the caller, not sent
  int fTag = 0;
  bool fIsSecure = false;  // carried; the scheme comes from fURL
  QString fCACertFile;     // extra trusted certificate (PEM) for https
  QString fResponse;       // the body; empty unless the status was 200
  int fStatus = 0;         // 0 when no answer arrived
  QString fErrorMessage;   // "ok", "http error <status>" or "get exception: <URL>"

  // True when the GET began more than 30 seconds ago (exactly 30 s is not yet a time-out).
  bool DownloadDidTimeout() const;

 protected:
  void run() override;
};
