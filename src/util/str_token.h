#pragma once
// Splits one line of text at single delimiter characters and hands out the pieces as text,
// integer, number, date or date-time. Every line-oriented reader of the program uses it.
// n delimiter characters always give n + 1 tokens; there is no quoting and no escaping.

#include <string>
#include <vector>

#include "date_time.h"
#include "errors.h"

enum TstrTokenKind { tkNone, tkInteger, tkFloat, tkDatetime, tkString };

class ETokenizerIndexException : public Exception {
 public:
  using Exception::Exception;
};

class ETokenizerConvertException : public Exception {
 public:
  using Exception::Exception;
};

class TStringTokenizer {
 public:
  TStringTokenizer(const std::string& str, const std::string& delim);

  const std::string& Str() const { return fStr; }
  void SetStr(const std::string& str);
  const std::string& Delim() const { return fDelim; }
  // Each character of delim is a delimiter on its own; an empty set makes the text one token.
  void SetDelim(const std::string& delim);
  const std::vector<std::string>& Tokens() const { return fTokens; }
  int Count() const { return fCount; }
  // Limits the tokens the getters see; clamped to the tokens there are.
  void SetCount(int count);

  // Token i as stored (untrimmed); "Invalid index" when i is out of range.
  const std::string& GetItem(int i) const;
  // tkNone for an index out of range or an empty token; otherwise the first conversion of the
  // untrimmed token that succeeds: integer, number, date-time; else tkString. Never throws.
  TstrTokenKind GetKind(int i) const;
  // Conversions of the trimmed token; ETokenizerConvertException when it does not convert.
  int GetAsInteger(int i) const;
  double GetAsFloat(int i) const;
  TDateTime GetAsDate(int i) const;
  TDateTime GetAsDateTime(int i) const;
  // Removes the tokens that are empty after trimming.
  void PurgaTokensNulos();

  // When true, GetAsFloat accepts "," as well as "." for the decimal separator.
  bool fIgnoreDecimalSeparator = false;

 private:
  void Split();

  std::string fStr;
  std::string fDelim;
  std::vector<std::string> fTokens;
  int fCount = 0;
};
