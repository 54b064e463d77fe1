#pragma once
// Keeping a file the program could not read: before anything is written in its place it is
// renamed beside itself with the date and time in the name ("tarv.nav.unreadable-20270103-103500",
// then "-2", "-3" when that name is taken), so the user still has every byte of it.

#include <string>

#include "util/date_time.h"

// The new name, or "" with aErrno set when the file could not be renamed (a read-only folder).
std::string MoveAsideWithDatedName(const std::string& aPath, TDateTime aWhen, int& aErrno);
