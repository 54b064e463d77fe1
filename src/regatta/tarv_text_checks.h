#pragma once
// Character checks of the registration form, shared so that the client's form and the server's
// validation of "regboat.txt" apply the same rules. Texts are UTF-8. An empty text passes every
// check (emptiness is tested on its own, before).

#include <string>

// An ASCII letter, an ASCII digit, "-", "." or "_".
bool IsNameSafeChar(char c);
// First character an ASCII letter, "-", ".", "_" or the digit "0" (not "1" to "9"); every further
// character name-safe.
bool IsValidBoatName(const std::string& text);
// Every character name-safe or a Latin-1 letter (codes 192-214, 216-246, 248-255).
bool IsValidPersonName(const std::string& text);
// First character as for a boat name; every further character name-safe or "@". No structure
// check.
bool IsValidEmail(const std::string& text);
