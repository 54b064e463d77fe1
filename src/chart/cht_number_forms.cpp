#include "chart/cht_number_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "util/number_format.h"

namespace chart {

std::string FormatCoord(double v) {
  std::string s = std::isfinite(v) ? FormatFloat(v, 6) : std::string("0.000000");
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

std::string FormatColor(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(c));
  return buf;
}

bool TryAttrToInt(const std::string& text, int64_t& out) {
  const std::string s = Trim(text);
  if (!s.empty() && s[0] == '$') {
    if (s.size() < 2 || s.size() > 17) return false;
    uint64_t v = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      const char ch = s[i];
      int d;
      if (ch >= '0' && ch <= '9') d = ch - '0';
      else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
      else return false;
      v = (v << 4) | uint64_t(d);
    }
    // A 32-bit colour: "$FF0000FF" is a positive value here, as an unsigned ARGB word.
    out = static_cast<int64_t>(v & 0xFFFFFFFFull);
    return s.size() <= 9;
  }
  long long v;
  if (!TryStrToInt64(s, v)) return false;
  out = v;
  return true;
}

bool TextIsTrue(const std::string& s) { return !s.empty() && (s[0] == 't' || s[0] == 'T'); }

std::string FormatVertexTime(TDateTime t) {
  if (!std::isfinite(t)) return "";
  t = std::round(t * 86400.0) / 86400.0;  // kept to the second
  const double frac = t - std::floor(t);
  if (frac == 0) return FormatDateTime("dd/mm/yyyy", t);
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", t);
}

TDateTime ParseVertexTime(const std::string& s) {
  TDateTime t = 0;
  if (TryParseDateTime(s, "dd/mm/yyyy hh:nn:ss", t)) return t;
  if (TryParseDateTime(s, "dd/mm/yyyy", t)) return t;
  return 0;
}

uint32_t ScaleAlpha(uint32_t aColor, int aAlpha) {
  if (aAlpha < 0) return aColor & 0x00FFFFFF;
  const uint32_t a = static_cast<uint32_t>(std::min(aAlpha, 255));
  const uint32_t old = aColor >> 24;
  return (((a * old) >> 8) << 24) | (aColor & 0x00FFFFFF);
}

}  // namespace chart
