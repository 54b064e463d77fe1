#include "util/move_aside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

std::string MoveAsideWithDatedName(const std::string& aPath, TDateTime aWhen, int& aErrno) {
  const std::string base = aPath + ".unreadable-" + FormatDateTime("yyyymmdd-hhnnss", aWhen);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    // Never over another kept file: the rename fails when the name is taken.
    if (::renameat2(AT_FDCWD, aPath.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
      return name;
    if (errno != EEXIST) break;
  }
  aErrno = errno;
  return "";
}
