#pragma once
// Date-time values: days since 1899-12-30 as a double, the fraction being the time of day.
//
// Format patterns use the letters of the program's date texts: yyyy yy (year), mmmm mmm mm m
// (month name, short name, two-digit, number), dd d (day), hh h (hour), nn n (minute), ss s
// (second), zzz (milliseconds). "mm" or "m" right after an hour stands for minutes. Text in
// single or double quotes is copied; any other character stands for itself.

#include <cstdint>
#include <string>

#include "util/units.h"

using TDateTime = double;

inline constexpr double kOneSecond = 1.0 / 86400.0;
inline constexpr double kOneMinute = 1.0 / 1440.0;
inline constexpr double kOneHour = 1.0 / 24.0;

struct TDateTimeFields {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

bool IsValidDate(int year, int month, int day);
// Throws EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond = 0);
TDateTimeFields DecodeDateTime(TDateTime t);
int DayOfWeek(TDateTime t);  // 1 = Sunday .. 7 = Saturday

// Converts between date-time values and Unix seconds (UTC).
TDateTime UnixToDateTime(double unixSeconds);
double DateTimeToUnix(TDateTime t);

std::string FormatDateTime(const std::string& pattern, TDateTime t);
// Reads `text` laid out as `pattern` (surrounding blanks ignored). Names of months are English.
bool TryParseDateTime(const std::string& text, const std::string& pattern, TDateTime& out);

// The program's date settings: the formats the tokenizer and the user-facing texts use.
struct TDateSettings {
  std::string shortDateFormat = "yyyy-mm-dd";
  std::string longTimeFormat = "hh:nn:ss";
};
TDateSettings& DateSettings();

// Date or date-time in the program's date settings; a date-time may also be given as date
// alone, and the ISO form with a "T" between date and time is accepted too.
bool TryStrToDate(const std::string& text, TDateTime& out);
bool TryStrToDateTime(const std::string& text, TDateTime& out);
std::string DateTimeToStr(TDateTime t);
