#include "regatta/url_encoding.h"

namespace {

bool IsKept(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '@':
      return true;
    default:
      return false;
  }
}

std::string BareKey(const std::string& marker) {
  size_t b = marker.empty() || marker.front() != '&' ? 0 : 1;
  size_t e = marker.size();
  if (e > b && marker[e - 1] == '=') --e;
  return marker.substr(b, e - b);
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string URLEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (IsKept(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool URLDecode(const std::string& text, QueryForm form, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && form == QueryForm::Encoded) {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return false;
      const int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

std::string TDecodedQuery::Value(const std::string& key) const {
  for (size_t i = 0; i < fMarkers.size() && i < fValues.size(); ++i)
    if (BareKey(fMarkers[i]) == key) return fValues[i];
  return "";
}

bool DecodeQuery(const std::string& rawQuery, QueryForm form,
                 const std::vector<std::string>& markers, int freeIndex, TDecodedQuery& out) {
  out = TDecodedQuery();
  std::string text;
  if (markers.empty() || !URLDecode(rawQuery, form, text)) return false;
  const int count = static_cast<int>(markers.size());
  if (freeIndex < 0 || freeIndex >= count) freeIndex = count - 1;
  if (text.compare(0, markers[0].size(), markers[0]) != 0) return false;

  std::vector<size_t> pos(count, 0);
  // Markers up to the free value are found from the left: the values before it are the shortest.
  for (int i = 1; i <= freeIndex; ++i) {
    pos[i] = text.find(markers[i], pos[i - 1] + markers[i - 1].size());
    if (pos[i] == std::string::npos) return false;
  }
  // Markers after it are found from the right: the values after it are the shortest.
  const size_t freeStart = pos[freeIndex] + markers[freeIndex].size();
  size_t limit = text.size();
  for (int i = count - 1; i > freeIndex; --i) {
    if (limit < freeStart + markers[i].size()) return false;
    const size_t p = text.rfind(markers[i], limit - markers[i].size());
    if (p == std::string::npos || p < freeStart) return false;
    pos[i] = p;
    limit = p;
  }

  out.fMarkers = markers;
  for (int i = 0; i < count; ++i) {
    const size_t start = pos[i] + markers[i].size();
    const size_t end = i + 1 < count ? pos[i + 1] : text.size();
    out.fValues.push_back(text.substr(start, end - start));
  }
  const std::string& last = markers.back();
  if (last.size() >= 3 && last.compare(last.size() - 3, 3, "sk=") == 0)
    out.fDigestQuery = text.substr(0, pos[count - 1] + last.size() - 3);
  else
    out.fDigestQuery = text;
  return true;
}

const std::vector<std::string> kRegBoatMarkers = {"f=", "&l=", "&e=", "&p=", "&b=", "&po=", "&h="};
const std::vector<std::string> kLoginMarkers = {"b=", "&p=", "&ct="};
const std::vector<std::string> kEnrollMarkers = {"b=", "&v=", "&h="};
const std::vector<std::string> kPutPointMarkers = {
    "b=", "&lat=", "&lon=", "&ws=", "&wd=", "&wa=", "&bs=", "&bc=", "&sn=", "sk="};
const std::vector<std::string> kPutPointNumberedMarkers = {
    "b=", "&lat=", "&lon=", "&ws=", "&wd=", "&wa=", "&bs=", "&bc=", "&sn=", "&n=", "sk="};
const std::vector<std::string> kGetRacesMarkers = {"b=", "&sk="};
const std::vector<std::string> kGetGatesMarkers = {"b=", "&lat=", "&lon=", "&sk="};
const std::vector<std::string> kGateCrossedMarkers = {"b=", "&gi=", "&gt=", "&sk="};
const std::vector<std::string> kGetWindsMarkers = {"b=", "&lat=", "&lon=", "&bs=", "&cap=", "&sk="};
