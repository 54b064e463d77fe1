#include "util/str_token.h"

#include <gtest/gtest.h>

#include "util/number_format.h"

TEST(Tokenizer, SplitsIntoOneMoreTokenThanDelimiters) {
  const struct {
    const char* text;
    const char* delim;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a;b;", ";", {"a", "b", ""}},    {"", ";", {""}},      {"a;;b", ";", {"a", "", "b"}},
      {"a;b,c", ";,", {"a", "b", "c"}}, {"a;b", "", {"a;b"}},
  };
  for (const auto& c : cases) {
    TStringTokenizer t(c.text, c.delim);
    EXPECT_EQ(t.Tokens(), c.tokens) << c.text;
    EXPECT_EQ(t.Count(), static_cast<int>(c.tokens.size()));
  }
}

TEST(Tokenizer, KindsOfTokens) {
  TStringTokenizer t("1;2.5; x;;2026-01-02 03:04:05", ";");
  EXPECT_EQ(t.GetKind(0), tkInteger);
  EXPECT_EQ(t.GetKind(1), tkFloat);
  EXPECT_EQ(t.GetKind(2), tkString);
  EXPECT_EQ(t.GetKind(3), tkNone);
  EXPECT_EQ(t.GetKind(4), tkDatetime);
  EXPECT_EQ(t.GetKind(-1), tkNone);
  EXPECT_EQ(t.GetKind(5), tkNone);
  EXPECT_EQ(t.GetAsInteger(0), 1);
  EXPECT_DOUBLE_EQ(t.GetAsFloat(1), 2.5);
  EXPECT_NEAR(t.GetAsDateTime(4), EncodeDateTime(2026, 1, 2, 3, 4, 5), 1e-9);
}

TEST(Tokenizer, ConversionsTrimAndReportTheToken) {
  TStringTokenizer t(" 12 ;12a;3,75;x;2026-02-30", ";");
  EXPECT_EQ(t.GetAsInteger(0), 12);
  try {
    t.GetAsInteger(1);
    FAIL();
  } catch (const ETokenizerConvertException& e) {
    EXPECT_STREQ(e.what(), "Invalid integer value:12a");
  }
  try {
    t.GetAsFloat(2);
    FAIL();
  } catch (const ETokenizerConvertException& e) {
    EXPECT_STREQ(e.what(), "Invalid number format: 3,75");
  }
  t.fIgnoreDecimalSeparator = true;
  EXPECT_DOUBLE_EQ(t.GetAsFloat(2), 3.75);
  try {
    t.GetAsDate(4);
    FAIL();
  } catch (const ETokenizerConvertException& e) {
    EXPECT_STREQ(e.what(), "Invalid date format: 2026-02-30");
  }
  try {
    t.GetAsDateTime(3);
    FAIL();
  } catch (const ETokenizerConvertException& e) {
    EXPECT_STREQ(e.what(), "Invalid date/time format: x");
  }
}

TEST(Tokenizer, IndexErrorsComeBeforeConversion) {
  TStringTokenizer t("a", ";");
  for (int i : {-1, 1}) {
    try {
      t.GetAsFloat(i);
      FAIL();
    } catch (const ETokenizerIndexException& e) {
      EXPECT_STREQ(e.what(), "Invalid index");
    }
  }
  EXPECT_THROW(t.GetItem(-1), ETokenizerIndexException);
  t.SetCount(5);  // cannot reach past the tokens there are
  EXPECT_EQ(t.Count(), 1);
  EXPECT_THROW(t.GetItem(1), ETokenizerIndexException);
}

TEST(Tokenizer, PurgeAndResplit) {
  TStringTokenizer t("a;;b; ", ";");
  t.PurgaTokensNulos();
  EXPECT_EQ(t.Tokens(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.Count(), 2);
  t.SetStr("x|y");
  EXPECT_EQ(t.Count(), 1);
  t.SetDelim("|");
  EXPECT_EQ(t.GetItem(1), "y");
}

TEST(NumberFormat, StrictConversionsAndFixedDecimals) {
  double d = 0;
  for (const char* bad : {"", " ", "1,5", "nan", "inf", "0x10", "1.2.3", "1 2", "--1"})
    EXPECT_FALSE(TryStrToFloat(bad, d)) << bad;
  for (const auto& [text, value] : {std::pair{" 1.5 ", 1.5}, {"-2e3", -2000.0}, {"+.5", 0.5}}) {
    ASSERT_TRUE(TryStrToFloat(text, d)) << text;
    EXPECT_DOUBLE_EQ(d, value);
  }
  int i = 0;
  EXPECT_FALSE(TryStrToInt("99999999999", i));
  EXPECT_FALSE(TryStrToInt("1.0", i));
  EXPECT_EQ(FormatFloat(3.14159, 2), "3.14");
  EXPECT_EQ(FormatFloat(-0.001, 2), "0.00");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(12), "12");
}
