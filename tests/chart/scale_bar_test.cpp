// The scale bar: the longest 1, 2 or 5 times a power of ten miles that fits, and its text.
#include <gtest/gtest.h>

#include "chart/scale_bar.h"

using namespace chart;

TEST(ScaleBar, TheLongestRoundLengthThatFits) {
  struct TCase {
    double pxPerNM, maxPx;
    double nm;
    const char* text;
  } cases[] = {
      {1.0, 120, 100, "100 NM"},     // 120 NM fit: 100
      {10.0, 120, 10, "10 NM"},      // 12 NM fit: 10
      {0.5, 120, 200, "200 NM"},     // 240 NM fit: 200
      {0.2, 120, 500, "500 NM"},     // 600 NM fit: 500
      {100.0, 120, 1, "1 NM"},       // 1.2 NM
      {400.0, 120, 0.2, "0.2 NM"},   // 0.3 NM
      {24.0, 120, 5, "5 NM"},        // exactly 5 NM
      {0.0, 120, 0, "0 NM"},         // no scale yet
  };
  for (const TCase& c : cases) {
    const TScaleBar b = ScaleBarFor(c.pxPerNM, c.maxPx);
    EXPECT_DOUBLE_EQ(b.nm, c.nm) << c.pxPerNM;
    EXPECT_LE(b.px, c.maxPx) << c.pxPerNM;
    EXPECT_DOUBLE_EQ(b.px, c.nm * c.pxPerNM) << c.pxPerNM;
    EXPECT_EQ(ScaleBarText(b), c.text) << c.pxPerNM;
  }
}
