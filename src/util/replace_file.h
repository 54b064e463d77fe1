#pragma once
// Replacing a file's contents so that a crash, a full disk or a reader at the wrong moment never
// sees half of it: the text goes to a private temporary file beside the target (mode 0600 from
// its creation, so secrets are never readable by others, not even for a moment), is synced, given
// its final mode and renamed over the target. On failure the temporary file is removed, the old
// file is left whole and the errno of the first failing step comes back.

#include <sys/types.h>

#include <string>

// True when aPath now holds exactly aText with mode aMode; otherwise false with aErrno set.
bool ReplaceFileContents(const std::string& aPath, const std::string& aText, mode_t aMode,
                         int& aErrno);
