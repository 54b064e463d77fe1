#include "number_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

TNumberSettings& NumberSettings() {
  static TNumberSettings settings;
  return settings;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text between surrounding blanks.
std::string_view core(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string_view(s).substr(b, e - b);
}

}  // namespace

bool TryStrToInt64(const std::string& text, long long& out) {
  std::string_view v = core(text);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 10);
  if (ec != std::errc() || ptr != v.data() + v.size()) return false;
  out = value;
  return true;
}

bool TryStrToInt(const std::string& text, int& out) {
  long long v = 0;
  if (!TryStrToInt64(text, v)) return false;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool TryStrToFloat(const std::string& text, double& out) {
  std::string_view v = core(text);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return false;
  std::string buffer(v);
  const char sep = NumberSettings().decimalSeparator;
  if (sep != '.') {
    for (char& c : buffer) {
      if (c == '.') return false;
      if (c == sep) c = '.';
    }
  }
  // Only digits, one sign, one point and an exponent: rejects "inf", "nan", hex and blanks inside.
  for (char c : buffer)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
          c == 'e' || c == 'E'))
      return false;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::general);
  if (ec != std::errc() || ptr != buffer.data() + buffer.size()) return false;
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

int StrToIntDef(const std::string& text, int fallback) {
  int v = 0;
  return TryStrToInt(text, v) ? v : fallback;
}

double StrToFloatDef(const std::string& text, double fallback) {
  double v = 0;
  return TryStrToFloat(text, v) ? v : fallback;
}

std::string FormatFloat(double value, int decimals) {
  // to_chars never consults the C locale, which Qt sets from the environment on start-up.
  char buf[400];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                       decimals < 0 ? 0 : decimals);
  std::string s(buf, ec == std::errc() ? ptr : buf);
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  const char sep = NumberSettings().decimalSeparator;
  if (sep != '.')
    for (char& c : s)
      if (c == '.') c = sep;
  return s;
}

std::string FloatToStr(double value) {
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, ec == std::errc() ? ptr : buf);
  const char sep = NumberSettings().decimalSeparator;
  if (sep != '.')
    for (char& c : s)
      if (c == '.') c = sep;
  return s;
}

std::string Trim(const std::string& s) { return std::string(core(s)); }

std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool SameText(const std::string& a, const std::string& b) { return LowerCase(a) == LowerCase(b); }
