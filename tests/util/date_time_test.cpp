#include "util/date_time.h"

#include <gtest/gtest.h>

#include "util/clock.h"
#include "util/errors.h"

namespace {
// Encoded while this file's globals are set up, which happens before the date code's own file
// has run its start-up: the date must not depend on that order.
const TDateTime kEncodedAtStartUp = EncodeDateTime(2000, 1, 1, 12, 0, 0);
}  // namespace

TEST(DateTime, DateEncodedByAnotherFilesGlobalIsRight) {
  EXPECT_EQ(kEncodedAtStartUp, 36526.5);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", kEncodedAtStartUp), "2000-01-01 12:00");
}

TEST(DateTime, EpochAndKnownDates) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 18)), 6);  // a Friday
}

TEST(DateTime, DecodeRoundsToTheMillisecond) {
  const TDateTime t = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  const TDateTimeFields f = DecodeDateTime(t);
  EXPECT_EQ(f.year, 2024);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.hour, 23);
  EXPECT_EQ(f.second, 59);
  EXPECT_EQ(f.millisecond, 999);
  // Ten seconds added as fractions of a day land on a whole second.
  TDateTime s = EncodeDateTime(2024, 1, 1, 12, 0, 0);
  for (int i = 0; i < 10; ++i) s += kOneSecond;
  EXPECT_EQ(FormatDateTime("hh:nn:ss", s), "12:00:10");
}

TEST(DateTime, FormatPatterns) {
  const TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 4, 12);
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2026-03-07 09:05:04"},
      {"hh:nn:ss", "09:05:04"},
      {"dd/mmm hh:nn:ss", "07/Mar 09:05:04"},
      {"dd-mmm-yy hh:nn", "07-Mar-26 09:05"},
      {"d/m/yyyy h:mm", "7/3/2026 9:05"},  // mm after an hour is minutes
      {"hh:nn:ss.zzz", "09:05:04.012"},
      {"'day' d", "day 7"},
      {"mmmm", "March"},
  };
  for (const auto& [pattern, expected] : cases)
    EXPECT_EQ(FormatDateTime(pattern, t), expected) << pattern;
}

TEST(DateTime, ParseWhatIsFormatted) {
  const TDateTime t = EncodeDateTime(2026, 11, 30, 17, 45, 30);
  for (const char* pattern :
       {"yyyy-mm-dd hh:nn:ss", "dd/mmm hh:nn:ss", "dd-mmm-yy hh:nn:ss", "yyyymmddhhnnss"}) {
    TDateTime back = 0;
    ASSERT_TRUE(TryParseDateTime(FormatDateTime(pattern, t), pattern, back)) << pattern;
    if (std::string(pattern).find("yy") != std::string::npos) {
      EXPECT_NEAR(back, t, 1e-9) << pattern;
    }
  }
  TDateTime out = 0;
  EXPECT_FALSE(TryParseDateTime("2026-13-01 00:00:00", "yyyy-mm-dd hh:nn:ss", out));
  EXPECT_FALSE(TryParseDateTime("2026-01-01 00:00:00x", "yyyy-mm-dd hh:nn:ss", out));
  EXPECT_FALSE(TryParseDateTime("2026-01-01 24:00:00", "yyyy-mm-dd hh:nn:ss", out));
  EXPECT_TRUE(TryStrToDateTime("2026-01-01T10:00:00", out));
  EXPECT_NEAR(out, EncodeDateTime(2026, 1, 1, 10, 0, 0), 1e-9);
}

TEST(Clock, ManualClockReplacesTheSystemClock) {
  TManualClock manual(EncodeDateTime(2026, 6, 1, 12, 0, 0), 2.0);
  {
    TScopedClock scope(manual);
    EXPECT_EQ(NowUTC(), EncodeDateTime(2026, 6, 1, 12, 0, 0));
    EXPECT_NEAR(Now(), EncodeDateTime(2026, 6, 1, 14, 0, 0), 1e-9);
    const double before = Clock().Milliseconds();
    manual.AdvanceSeconds(60);
    EXPECT_DOUBLE_EQ(Clock().Milliseconds() - before, 60000);
    EXPECT_EQ(FormatDateTime("hh:nn", NowUTC()), "12:01");
  }
  // The system clock is back: today, not June 2026.
  EXPECT_GT(NowUTC(), EncodeDate(2026, 6, 2));
}
