#pragma once
// The server's log file, rotated and capped: past fMaxBytes the file becomes FILE.1 (FILE.1
// becomes FILE.2 ... the oldest of fKeep goes), so the log never takes more than about
// (fKeep + 1) x fMaxBytes of disk however fast clients make it write. Each line is cut to
// fMaxLineBytes first.

#include <cstddef>
#include <mutex>
#include <string>

struct TLogLimits {
  size_t fMaxBytes = 20u << 20;  // one file
  int fKeep = 4;                 // rotated files kept beside it
  size_t fMaxLineBytes = 1024;
};

class TRotatingLog {
 public:
  // EInOutError when the file cannot be opened.
  TRotatingLog(const std::string& path, const TLogLimits& limits = {});
  ~TRotatingLog();
  TRotatingLog(const TRotatingLog&) = delete;
  TRotatingLog& operator=(const TRotatingLog&) = delete;

  // Appends one line (a line break is added).
  void Write(const std::string& line);

 private:
  void Open();
  void Rotate();
  std::string fPath;
  TLogLimits fLimits;
  std::mutex fMutex;
  int fFd = -1;
  size_t fSize = 0;
};

// A line cut to at most maxBytes, "..." marking the cut.
std::string CutLine(const std::string& line, size_t maxBytes);
