#pragma once
// Numbers in files, URLs and labels: decimal separator "." and thousands separator ",", whatever
// the user's locale. Conversions never consult the C locale.

#include <string>

struct TNumberSettings {
  char decimalSeparator = '.';
  char thousandSeparator = ',';
};
TNumberSettings& NumberSettings();

// Strict conversions of a whole text (surrounding blanks allowed): no trailing garbage, no
// thousands separators, no hex, no inf or nan.
bool TryStrToInt(const std::string& text, int& out);
bool TryStrToInt64(const std::string& text, long long& out);
bool TryStrToFloat(const std::string& text, double& out);
// As above, but returning `fallback` when the text does not convert.
int StrToIntDef(const std::string& text, int fallback);
double StrToFloatDef(const std::string& text, double fallback);

// Fixed decimals: FormatFloat(3.14159, 2) = "3.14". Negative zero prints without its sign.
std::string FormatFloat(double value, int decimals);
// The shortest text that reads back to the same double ("0.1", "12", "1e-07").
std::string FloatToStr(double value);

// Blank handling and case.
std::string Trim(const std::string& s);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);
