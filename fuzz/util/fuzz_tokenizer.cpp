// Splits arbitrary text at arbitrary delimiters and calls every getter on every token.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/str_token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t delimLength = data[0] % 4;
  if (size < 1 + delimLength) return 0;
  const std::string delim(reinterpret_cast<const char*>(data + 1), delimLength);
  const std::string text(reinterpret_cast<const char*>(data + 1 + delimLength),
                         size - 1 - delimLength);
  TStringTokenizer t(text, delim);
  t.fIgnoreDecimalSeparator = (data[0] & 0x80) != 0;
  for (int i = -1; i <= t.Count(); ++i) {
    t.GetKind(i);
    try {
      t.GetItem(i);
    } catch (const Exception&) {
    }
    try {
      t.GetAsInteger(i);
    } catch (const Exception&) {
    }
    try {
      t.GetAsFloat(i);
    } catch (const Exception&) {
    }
    try {
      t.GetAsDate(i);
    } catch (const Exception&) {
    }
    try {
      t.GetAsDateTime(i);
    } catch (const Exception&) {
    }
  }
  t.PurgaTokensNulos();
  return 0;
}
