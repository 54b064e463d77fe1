/*
 * Cuts the text into tokens as soon as the text or the delimiters change, then converts single
 * tokens on request. Tokens stay stored as cut, and fCount, which SetCount can lower, bounds what
 * the getters reach. Splitting or purging again resets that limit, so SetCount comes last.
 */
#include "str_token.h"

#include "number_format.h"

TStringTokenizer::TStringTokenizer(const std::string& str, const std::string& delim)
    : fStr(str), fDelim(delim) {
  Split();
}

void TStringTokenizer::SetStr(const std::string& str) {
  fStr = str;
  Split();
}

void TStringTokenizer::SetDelim(const std::string& delim) {
  fDelim = delim;
  Split();
}

// Hides tokens without removing them, so a later call can raise the limit again: with 5 tokens, 2
// and then 4 works, and 9 gives 5.
void TStringTokenizer::SetCount(int count) {
  if (count < 0) count = 0;
  if (count > static_cast<int>(fTokens.size())) count = static_cast<int>(fTokens.size());
  fCount = count;
}

void TStringTokenizer::Split() {
  fTokens.clear();
  std::string current;
  for (char c : fStr) {
    if (fDelim.find(c) != std::string::npos) {
      fTokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last piece has no delimiter after it. "a;;b" gives "a", "" and "b", "a;" gives "a" and "",
  // and an empty text gives one empty token.
  fTokens.push_back(current);
  fCount = static_cast<int>(fTokens.size());
}

// The reference lasts only until the tokens are split or purged again.
const std::string& TStringTokenizer::GetItem(int i) const {
  if (i < 0 || i >= fCount) throw ETokenizerIndexException("Invalid index");
  return fTokens[static_cast<size_t>(i)];
}

TstrTokenKind TStringTokenizer::GetKind(int i) const {
  if (i < 0 || i >= fCount) return tkNone;
  const std::string& token = fTokens[static_cast<size_t>(i)];
  if (token.empty()) return tkNone;
  int n = 0;
  double d = 0;
  TDateTime t = 0;
  // Integer comes first because "12" would also convert as a number.
  if (TryStrToInt(token, n)) return tkInteger;
  if (TryStrToFloat(token, d)) return tkFloat;
  if (TryStrToDateTime(token, t)) return tkDatetime;
  return tkString;
}

int TStringTokenizer::GetAsInteger(int i) const {
  const std::string token = Trim(GetItem(i));
  int v = 0;
  if (!TryStrToInt(token, v)) throw ETokenizerConvertException("Invalid integer value:" + token);
  return v;
}

double TStringTokenizer::GetAsFloat(int i) const {
  std::string token = Trim(GetItem(i));
  if (fIgnoreDecimalSeparator) {
    const char sep = NumberSettings().decimalSeparator;
    const char other = sep == '.' ? ',' : '.';
    // Works on a copy, so the stored token keeps its comma. With "." as separator "3,5" reads as
    // 3.5 and "1,234" as 1.234, while "1,234.5" becomes "1.234.5" and throws.
    for (char& c : token)
      if (c == other) c = sep;
  }
  double v = 0;
  if (!TryStrToFloat(token, v)) throw ETokenizerConvertException("Invalid number format: " + token);
  return v;
}

TDateTime TStringTokenizer::GetAsDate(int i) const {
  const std::string token = Trim(GetItem(i));
  TDateTime t = 0;
  if (!TryStrToDate(token, t)) throw ETokenizerConvertException("Invalid date format: " + token);
  return t;
}

TDateTime TStringTokenizer::GetAsDateTime(int i) const {
  const std::string token = Trim(GetItem(i));
  TDateTime t = 0;
  if (!TryStrToDateTime(token, t))
    throw ETokenizerConvertException("Invalid date/time format: " + token);
  return t;
}

void TStringTokenizer::PurgaTokensNulos() {
  // Going backwards keeps the indexes still to be visited valid after an erase. Tokens hidden by
  // SetCount are examined too.
  for (int i = static_cast<int>(fTokens.size()) - 1; i >= 0; --i)
    if (Trim(fTokens[static_cast<size_t>(i)]).empty()) fTokens.erase(fTokens.begin() + i);
  fCount = static_cast<int>(fTokens.size());
}
