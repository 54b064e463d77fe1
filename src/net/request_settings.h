#pragma once
// What every request of the program sets, and how its answer is read: one transfer time-out of
// 30 s (no connection, or no progress of the answer, for that long aborts it), redirects (no less
// safe), the user agent, and HTTPS verifying the server's certificate against the system's store
// plus caCertFile (the local server's own certificate); certificate errors are never ignored.

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

class QNetworkReply;

inline constexpr int kTarvHttpTimeoutMs = 30000;

void ApplyTarvRequestSettings(QNetworkRequest& req, const QString& userAgent,
                              const QString& caCertFile);
// The reply's HTTP status, 0 when no HTTP answer arrived.
int ReplyStatus(QNetworkReply* reply);
// The body as text in the character set contentType declares (UTF-8 when it names none).
QString DecodeHttpBody(const QByteArray& body, const QString& contentType);
