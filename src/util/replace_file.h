#pragma once
// Replacing a file's contents so that a crash, a full disk or a reader at the wrong moment never
// sees half of it: the text goes to a private temporary file beside the target (mode 0600 from
// its creation, so secrets are never readable by others, not even for a moment), is synced, given
// its final mode and renamed over the target. On failure the temporary file is removed, the old
// file is left whole and the errno of the first failing step comes back.
//
// A symbolic link is written through: the file it points to is replaced and the link stays.
// The temporary file is "<target>.saving-XXXXXX", locked while it is written; a save first
// removes those of earlier saves that nobody holds (left by a killed or crashed program).

#include <sys/types.h>

#include <string>

enum class TFileModeRule {
  KeepExisting,  // an existing file keeps its mode; aMode is the mode of a new file
  Exactly,       // the file gets aMode whatever it had (keys and other secrets)
};

// True when aPath now holds exactly aText; otherwise false with aErrno set.
bool ReplaceFileContents(const std::string& aPath, const std::string& aText, mode_t aMode,
                         int& aErrno, TFileModeRule aRule = TFileModeRule::KeepExisting);

// The mode user files are created with: only their owner reads them (names, e-mail, boats,
// positions).
inline constexpr mode_t kPrivateFileMode = 0600;

// The file a path finally names after following its symbolic links (a missing target included,
// so a dangling link is written through too); the path itself when it is no link.
std::string FollowLinks(const std::string& aPath);
