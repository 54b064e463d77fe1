#pragma once
// Texts of the main window's instrument labels.

#include <QString>

#include "util/date_time.h"

// printf-style with one number, "." as the decimal separator, blanks trimmed ("%5.1f" of 3.14
// gives "3.1").
QString FormatLabel(const char* format, double value);
// "fps: " + the rate "%4.0f", trimmed.
QString FormatFPS(double fps);
// The race clock: now minus the start (UTC). Beyond one day "<days> hh:nn", from one hour
// "hh:nn", below "hh:nn:ss"; a leading "-" while the start is ahead.
QString FormatRegattaTimer(TDateTime nowUTC, TDateTime startUTC);
// The message board's line: "hh:nn:ss: message" when the second differs from the previous
// line's (then prevStamp is updated), else the message alone.
QString MessageBoardLine(TDateTime now, const QString& message, QString& prevStamp);
