/*
 * Tests registration texts character by character against one shared set of name-safe characters.
 * Boat names and email addresses are compared as raw bytes, so non-ASCII text fails there, while
 * person names are first converted to Latin-1 and may hold accented letters.
 */
#include "regatta/tarv_text_checks.h"

#include "regatta/tarv_secret_agent.h"

namespace {

bool IsFirstOfBoatName(char c) { return IsNameSafeChar(c) && !(c >= '1' && c <= '9'); }

}  // namespace

bool IsNameSafeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool IsValidBoatName(const std::string& text) {
  if (text.empty()) return true;
  if (!IsFirstOfBoatName(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (!IsNameSafeChar(text[i])) return false;
  return true;
}

bool IsValidPersonName(const std::string& text) {
  // Code points above 255 (and broken UTF-8) fail the conversion and so the check.
  std::string bytes;
  if (!TextToLatin1(text, bytes)) return false;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // The gaps at 215 and 247 are the multiplication and division signs, the two codes from 192 up
    // that are not letters.
    const bool latin1Letter =
        (c >= 192 && c <= 214) || (c >= 216 && c <= 246) || (c >= 248 /* to 255 */);
    if (!IsNameSafeChar(ch) && !latin1Letter) return false;
  }
  return true;
}

bool IsValidEmail(const std::string& text) {
  if (text.empty()) return true;
  if (!IsFirstOfBoatName(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i)
    if (!IsNameSafeChar(text[i]) && text[i] != '@') return false;
  return true;
}
