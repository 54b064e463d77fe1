// The registration form's character rules.

#include "regatta/tarv_text_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(TextChecks, BoatNames) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},   {"Zeus", true}, {"0range", true}, {"_boat", true},      {"1boat", false},
      {"9", false}, {"a b", false}, {"boat!", false}, {"J\xC3\xA9", false}, {"a-b.c_d", true},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(IsValidBoatName(name), ok) << name;
}

TEST(TextChecks, PersonNamesAllowLatin1LettersOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"Jos\xC3\xA9", true},        // e acute, 233
      {"\xC3\x80ngela", true},      // 192
      {"\xC3\x97", false},          // multiplication sign, 215
      {"\xC3\xB7", false},          // division sign, 247
      {"\xC3\xBF", true},           // 255
      {"Euro\xE2\x82\xAC", false},  // 8364
      {"\xC2\xA9", false},          // copyright sign, 169
      {"1st", true},                // digits may lead a person name
      {"O'Neil", false},
      {"bad\xC3", false},  // broken UTF-8
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(IsValidPersonName(name), ok) << name;
}

TEST(TextChecks, EmailAllowsAtSignAfterTheFirstCharacter) {
  EXPECT_TRUE(IsValidEmail("js@regatta.test"));
  EXPECT_TRUE(IsValidEmail("js@@"));  // no structure check
  EXPECT_FALSE(IsValidEmail("@js"));
  EXPECT_FALSE(IsValidEmail("1js@x"));
  EXPECT_FALSE(IsValidEmail("j s@x"));
  EXPECT_TRUE(IsValidEmail(""));
}

}  // namespace
