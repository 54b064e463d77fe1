/*
 * Builds label texts; the race clock works on whole unsigned seconds and puts the sign back last,
 * while the message line keeps its last stamp in the caller's string.
 */
#include "app/label_formats.h"

#include <cmath>

QString FormatLabel(const char* format, double value) {
  return QString::asprintf(format, value).trimmed();
}

QString FormatFPS(double fps) { return "fps: " + FormatLabel("%4.0f", fps); }

QString FormatRegattaTimer(TDateTime nowUTC, TDateTime startUTC) {
  const double span = nowUTC - startUTC;
  // Whole seconds, so that 01:29:59.9995 does not print as 01:29.
  const long long total = std::llround(std::abs(span) * kSecondsPerDay);
  const long long days = total / 86400;
  const int hh = static_cast<int>(total % 86400 / 3600);
  const int nn = static_cast<int>(total % 3600 / 60);
  const int ss = static_cast<int>(total % 60);
  QString text;
  // 90061 s gives "1 01:01"; exactly 86400 s is not beyond a day and gives "24:00".
  if (total > 86400)
    text = QString::asprintf("%lld %02d:%02d", days, hh, nn);
  else if (total >= 3600)
    text = QString::asprintf("%02d:%02d", static_cast<int>(total / 3600), nn);
  else
    text = QString::asprintf("%02d:%02d:%02d", hh, nn, ss);
  // A start 0.3 s ahead rounds to 0 and gets no minus sign.
  return span < 0 && total > 0 ? "-" + text : text;
}

QString MessageBoardLine(TDateTime now, const QString& message, QString& prevStamp) {
  const QString t = QString::fromStdString(FormatDateTime("hh:nn:ss", now));
  if (t == prevStamp) return message;
  prevStamp = t;
  return t + ": " + message;
}
