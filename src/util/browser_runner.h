#pragma once
// Opens a URL or a file with the system's default handler (the regatta window's web pages).

#include <string>

class TBrowserRunner {
 public:
  // Reports nothing: the shell's answer is ignored.
  static void Open(const std::string& sCommand);
};
