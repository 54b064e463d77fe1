#pragma once
// Runs a tool's command line as a user's shell would and keeps what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct TRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// aPrefix goes before the command (an environment, a time limit).
inline TRun RunTool(const std::string& command, const std::string& aPrefix = "") {
  TRun r;
  FILE* p = popen((aPrefix + command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return r;
}
