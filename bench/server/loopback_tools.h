#pragma once
// Small helpers the server's load benchmarks and its deployment tests share: loopback ports,
// a shell command's output, and a percentile of latencies.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A loopback port free now (0: let the kernel pick one), or -1.
inline int FreePort(int port = 0) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  int got = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    socklen_t len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    got = ntohs(a.sin_port);
  }
  close(s);
  return got;
}

// True when something accepts connections on the loopback port.
inline bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(s);
  return ok;
}

// Runs a command through the shell; its exit code and what it printed.
inline int RunCommand(const std::string& cmd, std::string& out) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The p-quantile (0..1) of the values, 0 for none.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = static_cast<size_t>(p * (v.size() - 1));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

// The processor time a process has used so far (user and kernel seconds, from /proc), both 0
// when it cannot be read.
struct TCpuTime {
  double fUser = 0, fKernel = 0;
};
inline TCpuTime CpuTimeOf(pid_t pid) {
  TCpuTime t;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return t;
  char buf[2048];
  const size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // After the name in parentheses: state is field 3, utime 14 and stime 15.
  const char* p = std::strrchr(buf, ')');
  unsigned long long utime = 0, stime = 0;
  if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                       &stime) == 2) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    t.fUser = utime / tick;
    t.fKernel = stime / tick;
  }
  return t;
}

// "processor per report: U us user + K us kernel" over the reports answered between two readings.
inline void PrintCpuPerReport(const char* what, const TCpuTime& a, const TCpuTime& b,
                              long long reports) {
  if (reports <= 0 || (b.fUser == 0 && b.fKernel == 0)) return;
  std::printf("  %s processor per report: %.1f us user + %.1f us kernel\n", what,
              (b.fUser - a.fUser) * 1e6 / reports, (b.fKernel - a.fKernel) * 1e6 / reports);
}

