#include "date_time.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "errors.h"

namespace {

const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

// Constant expressions, so that a date encoded while another file's globals are set up (before
// this file's own dynamic start-up has run) comes out right too.
constexpr bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr int daysInMonth(int y, int m) { return m == 2 && isLeap(y) ? 29 : kDaysInMonth[m - 1]; }

// Days from 0001-01-01 to the given date (proleptic Gregorian).
constexpr long long dayNumber(int y, int m, int d) {
  const int py = y - 1;
  long long n = static_cast<long long>(py) * 365 + py / 4 - py / 100 + py / 400;
  for (int i = 1; i < m; ++i) n += daysInMonth(y, i);
  return n + d - 1;
}

constexpr long long kEpochDayNumber = dayNumber(1899, 12, 30);
static_assert(kEpochDayNumber == 693593);

void civilFromDays(long long z, int& y, int& m, int& d) {
  // Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr long long kDaysFrom1970To1899 = -25569;  // 1899-12-30 relative to 1970-01-01

// A token of a pattern: either a run of one pattern letter or literal text.
struct PatternToken {
  char letter = 0;  // 'y','m','d','h','n','s','z', or 0 for literal
  int count = 0;
  std::string literal;
  bool minutes = false;  // an 'm' run that stands for minutes
};

std::vector<PatternToken> tokenize(const std::string& pattern) {
  std::vector<PatternToken> out;
  size_t i = 0;
  bool lastWasHour = false;
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\'' || c == '"') {
      const size_t end = pattern.find(c, i + 1);
      PatternToken t;
      t.literal = pattern.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      out.push_back(t);
      i = end == std::string::npos ? pattern.size() : end + 1;
      continue;
    }
    if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's' || lc == 'z') {
      size_t j = i;
      while (j < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[j])) == lc) ++j;
      PatternToken t;
      t.letter = lc;
      t.count = static_cast<int>(j - i);
      t.minutes = lc == 'm' && lastWasHour && t.count <= 2;
      lastWasHour = lc == 'h';
      out.push_back(t);
      i = j;
      continue;
    }
    PatternToken t;
    t.literal = std::string(1, c);
    if (!out.empty() && out.back().letter == 0)
      out.back().literal += c;
    else
      out.push_back(t);
    ++i;
  }
  return out;
}

std::string pad(int v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

bool readInt(const std::string& s, size_t& pos, int minDigits, int maxDigits, int& v) {
  size_t start = pos;
  v = 0;
  while (pos < s.size() && pos - start < static_cast<size_t>(maxDigits) &&
         std::isdigit(static_cast<unsigned char>(s[pos]))) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  return pos - start >= static_cast<size_t>(minDigits);
}

bool readMonthName(const std::string& s, size_t& pos, bool longName, int& month) {
  for (int i = 0; i < 12; ++i) {
    const std::string name = longName ? kLongMonths[i] : kShortMonths[i];
    if (s.size() - pos >= name.size()) {
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k)
        same = std::tolower(static_cast<unsigned char>(s[pos + k])) ==
               std::tolower(static_cast<unsigned char>(name[k]));
      if (same) {
        pos += name.size();
        month = i + 1;
        return true;
      }
    }
  }
  return false;
}

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(dayNumber(year, month, day) - kEpochDayNumber);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    throw EConvertError("Invalid argument to time encode");
  return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, minute, second, millisecond);
  return d >= 0 ? d + t : d - t;
}

TDateTimeFields DecodeDateTime(TDateTime t) {
  TDateTimeFields f;
  // Work in whole milliseconds, rounded, so that 0.5 s steps never decode to 59.999.
  const double ms = std::round(std::fabs(t - std::trunc(t)) * 86400000.0);
  long long days = static_cast<long long>(std::trunc(t));
  long long msOfDay = static_cast<long long>(ms);
  if (msOfDay >= 86400000LL) {
    msOfDay -= 86400000LL;
    days += t >= 0 ? 1 : -1;
  }
  civilFromDays(days + kDaysFrom1970To1899, f.year, f.month, f.day);
  f.hour = static_cast<int>(msOfDay / 3600000);
  f.minute = static_cast<int>(msOfDay / 60000 % 60);
  f.second = static_cast<int>(msOfDay / 1000 % 60);
  f.millisecond = static_cast<int>(msOfDay % 1000);
  return f;
}

int DayOfWeek(TDateTime t) {
  // 1899-12-30 was a Saturday.
  long long d = static_cast<long long>(std::floor(t));
  int w = static_cast<int>(((d % 7) + 7 + 6) % 7);  // 0 = Sunday
  return w + 1;
}

TDateTime UnixToDateTime(double unixSeconds) { return unixSeconds / 86400.0 + 25569.0; }
double DateTimeToUnix(TDateTime t) { return (t - 25569.0) * 86400.0; }

std::string FormatDateTime(const std::string& pattern, TDateTime t) {
  const TDateTimeFields f = DecodeDateTime(t);
  std::string out;
  for (const PatternToken& tok : tokenize(pattern)) {
    switch (tok.letter) {
      case 0:
        out += tok.literal;
        break;
      case 'y':
        out += tok.count <= 2 ? pad(f.year % 100, 2) : pad(f.year, 4);
        break;
      case 'm':
        if (tok.minutes)
          out += tok.count == 1 ? std::to_string(f.minute) : pad(f.minute, 2);
        else if (tok.count >= 4)
          out += kLongMonths[f.month - 1];
        else if (tok.count == 3)
          out += kShortMonths[f.month - 1];
        else
          out += tok.count == 1 ? std::to_string(f.month) : pad(f.month, 2);
        break;
      case 'd':
        out += tok.count == 1 ? std::to_string(f.day) : pad(f.day, 2);
        break;
      case 'h':
        out += tok.count == 1 ? std::to_string(f.hour) : pad(f.hour, 2);
        break;
      case 'n':
        out += tok.count == 1 ? std::to_string(f.minute) : pad(f.minute, 2);
        break;
      case 's':
        out += tok.count == 1 ? std::to_string(f.second) : pad(f.second, 2);
        break;
      case 'z':
        out += tok.count == 1 ? std::to_string(f.millisecond) : pad(f.millisecond, 3);
        break;
    }
  }
  return out;
}

bool TryParseDateTime(const std::string& rawText, const std::string& pattern, TDateTime& out) {
  const std::string text = trimmed(rawText);
  TDateTimeFields f;
  f.year = 1899;
  f.month = 12;
  f.day = 30;
  bool haveDate = false;
  size_t pos = 0;
  for (const PatternToken& tok : tokenize(pattern)) {
    int v = 0;
    switch (tok.letter) {
      case 0:
        for (char c : tok.literal) {
          if (pos >= text.size() || text[pos] != c) return false;
          ++pos;
        }
        break;
      case 'y':
        if (tok.count <= 2) {
          if (!readInt(text, pos, 2, 2, v)) return false;
          f.year = v < 50 ? 2000 + v : 1900 + v;
        } else {
          if (!readInt(text, pos, 4, 4, v)) return false;
          f.year = v;
        }
        haveDate = true;
        break;
      case 'm':
        if (tok.minutes) {
          if (!readInt(text, pos, 1, 2, f.minute)) return false;
        } else if (tok.count >= 3) {
          if (!readMonthName(text, pos, tok.count >= 4, f.month)) return false;
          haveDate = true;
        } else {
          if (!readInt(text, pos, 1, 2, f.month)) return false;
          haveDate = true;
        }
        break;
      case 'd':
        if (!readInt(text, pos, 1, 2, f.day)) return false;
        haveDate = true;
        break;
      case 'h':
        if (!readInt(text, pos, 1, 2, f.hour)) return false;
        break;
      case 'n':
        if (!readInt(text, pos, 1, 2, f.minute)) return false;
        break;
      case 's':
        if (!readInt(text, pos, 1, 2, f.second)) return false;
        break;
      case 'z':
        if (!readInt(text, pos, 1, 3, f.millisecond)) return false;
        break;
    }
  }
  if (pos != text.size()) return false;
  if (f.hour > 23 || f.minute > 59 || f.second > 59) return false;
  if (!IsValidDate(f.year, f.month, f.day)) return false;
  const TDateTime time = EncodeTime(f.hour, f.minute, f.second, f.millisecond);
  out = haveDate ? EncodeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond)
                 : time;
  return true;
}

TDateSettings& DateSettings() {
  static TDateSettings settings;
  return settings;
}

bool TryStrToDate(const std::string& text, TDateTime& out) {
  return TryParseDateTime(text, DateSettings().shortDateFormat, out);
}

bool TryStrToDateTime(const std::string& text, TDateTime& out) {
  const TDateSettings& s = DateSettings();
  const std::string t = trimmed(text);
  if (TryParseDateTime(t, s.shortDateFormat + " " + s.longTimeFormat, out)) return true;
  if (TryParseDateTime(t, s.shortDateFormat + "'T'" + s.longTimeFormat, out)) return true;
  if (TryParseDateTime(t, s.shortDateFormat + " hh:nn", out)) return true;
  if (TryParseDateTime(t, s.shortDateFormat, out)) return true;
  return TryParseDateTime(t, s.longTimeFormat, out);
}

std::string DateTimeToStr(TDateTime t) {
  const TDateSettings& s = DateSettings();
  return FormatDateTime(s.shortDateFormat + " " + s.longTimeFormat, t);
}
