#include "util/text_forms.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "util/cohen_sutherland_clipping.h"
#include "util/date_time.h"

TEST(TextForms, CompassPointNames) {
  const std::pair<int, const char*> cases[] = {
      {0, "N"},   {22, "N"}, {23, "NE"}, {90, "E"},  {337, "NW"}, {338, "N"}, {-22, "N"},
      {382, "N"}, {400, ""}, {-30, ""},  {180, "S"}, {247, "SW"}, {248, "W"},
  };
  for (const auto& [deg, name] : cases) EXPECT_EQ(CompassPointName(deg), name) << deg;
}

TEST(TextForms, FormatLatLon) {
  const struct {
    double v;
    const char* letters;
    const char* expected;
  } cases[] = {
      {23.5, "NS", "23\u00b030.00'N"}, {-5.25, "WE", " 5\u00b015.00'E"},
      {123, "WE", "123\u00b000.00'W"}, {0, "NS", " 0\u00b000.00'N"},
      {-0.1, "NS", " 0\u00b006.00'S"},
      // Minutes that round up to 60 carry into the degrees.
      {10.999999, "NS", "11\u00b000.00'N"}, {-179.99999, "WE", "180\u00b000.00'E"},
      {10.99991, "NS", "10\u00b059.99'N"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLatLon(c.v, c.letters), c.expected) << c.v;
  // No number and no coordinate: a mark instead of a conversion out of range.
  for (double v : {-22e9, 1e300, std::nan(""), HUGE_VAL, 360.5})
    EXPECT_EQ(FormatLatLon(v, "WE"), "?") << v;
  EXPECT_EQ(FormatLatLon(-360, "WE"), "360\u00b000.00'E");
}

TEST(TextForms, SpanOrDate) {
  EXPECT_EQ(FormatSpanOrDate(2 + 3.25 / 24), "2d 03:15:00");
  EXPECT_EQ(FormatSpanOrDate(1000), "1000d 00:00:00");
  EXPECT_EQ(FormatSpanOrDate(EncodeDateTime(2026, 12, 18, 22, 5, 0)), "18-Dec-26 22:05");
}

TEST(TextForms, NumbersIgnoreTheCLocale) {
  // Qt sets LC_NUMERIC from the environment; texts in files and on the wire must not follow it.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  EXPECT_EQ(FormatLatLon(23.5, "NS"), "23\u00b030.00'N");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Clipping, CohenSutherland) {
  SetClipWindow(0, 0, 100, 50);
  double x1 = -10, y1 = 10, x2 = -5, y2 = 40;
  EXPECT_FALSE(ClipSegment(x1, y1, x2, y2));  // both left of the window

  x1 = -50, y1 = 25, x2 = 150, y2 = 25;  // crosses the left and right edges
  ASSERT_TRUE(ClipSegment(x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(x2, 100);
  EXPECT_DOUBLE_EQ(y1, 25);

  x1 = 50, y1 = -25, x2 = 50, y2 = 75;  // bottom and top
  ASSERT_TRUE(ClipSegment(x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(y2, 50);

  x1 = 10, y1 = 10, x2 = 20, y2 = 20;  // inside: untouched
  ASSERT_TRUE(ClipSegment(x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(x2, 20);

  EXPECT_EQ(SegmentOutcode(-1, 51), 1 | 8);
  EXPECT_EQ(SegmentOutcode(101, -1), 2 | 4);
  EXPECT_EQ(SegmentOutcode(100, 50), 0);  // the edges belong to the window
  SetClipWindow(0, 0, 2000, 1000);
}
