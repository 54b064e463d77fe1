#include "util/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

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

}  // namespace

bool ReplaceFileContents(const std::string& aPath, const std::string& aText, mode_t aMode,
                         int& aErrno) {
  std::string tmp = aPath + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    aErrno = errno;
    return false;
  }
  bool ok = ::fchmod(fd, aMode) == 0 && WriteAll(fd, aText.data(), aText.size()) &&
            ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), aPath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    aErrno = err;
  }
  return ok;
}
