#include "server/rotating_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "util/errors.h"

std::string CutLine(const std::string& line, size_t maxBytes) {
  if (line.size() <= maxBytes) return line;
  return line.substr(0, maxBytes > 3 ? maxBytes - 3 : 0) + "...";
}

TRotatingLog::TRotatingLog(const std::string& path, const TLogLimits& limits)
    : fPath(path), fLimits(limits) {
  Open();
}

TRotatingLog::~TRotatingLog() {
  if (fFd >= 0) ::close(fFd);
}

void TRotatingLog::Open() {
  fFd = ::open(fPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fFd < 0) throw EInOutError("cannot open the log " + fPath);
  struct stat st {};
  fSize = ::fstat(fFd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

void TRotatingLog::Rotate() {
  ::close(fFd);
  fFd = -1;
  for (int k = fLimits.fKeep; k >= 1; --k) {
    const std::string from = k == 1 ? fPath : fPath + "." + std::to_string(k - 1);
    std::rename(from.c_str(), (fPath + "." + std::to_string(k)).c_str());
  }
  if (fLimits.fKeep < 1) ::unlink(fPath.c_str());
  Open();
}

void TRotatingLog::Write(const std::string& line) {
  const std::string text = CutLine(line, fLimits.fMaxLineBytes) + "\n";
  std::lock_guard<std::mutex> lock(fMutex);
  if (fSize > 0 && fSize + text.size() > fLimits.fMaxBytes) {
    try {
      Rotate();
    } catch (const EInOutError&) {
      return;  // the disk refuses: the line is lost, the server goes on
    }
  }
  if (fFd < 0) return;
  const ssize_t n = ::write(fFd, text.data(), text.size());
  if (n > 0) fSize += static_cast<size_t>(n);
}
