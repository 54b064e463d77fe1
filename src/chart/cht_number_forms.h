#pragma once
// The number and colour texts of chart documents and clipboard forms.

#include <cstdint>
#include <string>

#include "util/date_time.h"

namespace chart {

// Format("%10.6f"): six decimals right-aligned in 10 characters, "." whatever the locale.
std::string FormatCoord(double v);
// "$" + 8 upper-case hexadecimal digits.
std::string FormatColor(uint32_t c);
// An integer, "$" prefix meaning hexadecimal (colours); false when it does not convert.
bool TryAttrToInt(const std::string& s, int64_t& out);
// The attribute's Boolean: true when the first character is "t" or "T".
bool TextIsTrue(const std::string& s);
// "TRUE" / "FALSE".
inline const char* BoolText(bool b) { return b ? "TRUE" : "FALSE"; }

// Vertex times: "dd/mm/yyyy hh:nn:ss", the time left out at exactly midnight.
std::string FormatVertexTime(TDateTime t);
// 0 when the text does not convert.
TDateTime ParseVertexTime(const std::string& s);

// ScaleAlpha: a < 0 gives alpha 0; else the alpha becomes (min(a,255) x alpha) >> 8.
uint32_t ScaleAlpha(uint32_t aColor, int aAlpha);
// The alpha byte replaced by a.
inline uint32_t ReplaceAlpha(uint32_t aColor, uint8_t a) {
  return (uint32_t(a) << 24) | (aColor & 0x00FFFFFF);
}

}  // namespace chart
