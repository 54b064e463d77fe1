#include "util/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kTempMark = ".saving-";
constexpr int kMaxLinks = 40;  // as the kernel's own limit for a path's links

// Every byte written, or false with errno set (a full disk gives a short write first, then
// the error: both count as failures).
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes "<name>.saving-XXXXXX" files in the folder that no running save holds locked.
void RemoveStaleTemporaries(const std::string& aPath) {
  const std::string dir = DirOf(aPath);
  const std::string prefix = BaseOf(aPath) + kTempMark;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = dir + "/" + name;
    const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(full.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

// Makes the rename itself durable; a folder that cannot be synced costs nothing more.
void SyncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string FollowLinks(const std::string& aPath) {
  std::string path = aPath;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return path;
    const std::string t(target, size_t(n));
    path = t[0] == '/' ? t : DirOf(path) + "/" + t;
  }
  return path;  // a loop: the rename fails on it as the kernel would
}

bool ReplaceFileContents(const std::string& aLinkPath, const std::string& aText, mode_t aMode,
                         int& aErrno, TFileModeRule aRule) {
  const std::string aPath = FollowLinks(aLinkPath);
  mode_t mode = aMode;
  struct stat old {};
  if (aRule == TFileModeRule::KeepExisting && ::stat(aPath.c_str(), &old) == 0 &&
      S_ISREG(old.st_mode))
    mode = old.st_mode & 07777;
  RemoveStaleTemporaries(aPath);
  std::string tmp = aPath + kTempMark + "XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    aErrno = errno;
    return false;
  }
  // Locked while written, so another program's clean-up leaves it alone.
  bool ok = ::flock(fd, LOCK_EX) == 0 && ::fchmod(fd, mode) == 0 &&
            WriteAll(fd, aText.data(), aText.size()) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (ok && ::rename(tmp.c_str(), aPath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  ::close(fd);  // renamed whole and synced already: nothing more can be lost here
  if (!ok) {
    ::unlink(tmp.c_str());
    aErrno = err;
    return false;
  }
  SyncFolder(DirOf(aPath));
  return true;
}
