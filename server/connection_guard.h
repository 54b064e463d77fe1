#pragma once
// Slow clients cannot starve the others. Every worker thread of the HTTP library serves one
// connection, and its read timeout restarts with every byte: a client that trickles a header
// byte now and then holds a worker for as long as it likes. The guard looks at the listeners'
// open connections a few times a second and shuts down
//   - a connection whose request head is not complete `headTimeout` seconds after it opened or
//     after its last answer went out (a deadline for the whole head, not per byte), and
//   - the newest connections of an address beyond `maxPerAddress` (proxies we trust are exempt:
//     behind nginx every connection comes from it).
// The library still owns and closes each socket; the guard only shuts it down, which ends the
// worker's wait at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct TConnectionGuardConfig {
  double fHeadTimeoutSeconds = 10;  // 0: no deadline
  int fMaxPerAddress = 16;          // 0: no cap
  std::vector<std::string> fExempt;
  std::chrono::milliseconds fInterval{250};
};

class TConnectionGuard {
 public:
  explicit TConnectionGuard(const TConnectionGuardConfig& config);
  ~TConnectionGuard();
  TConnectionGuard(const TConnectionGuard&) = delete;
  TConnectionGuard& operator=(const TConnectionGuard&) = delete;

  // Connections accepted on this local port are watched; the first call starts the guard.
  void Watch(int localPort);
  void Stop();
  // The library read a request head (and body) from this peer / wrote its answer.
  void HeadReceived(const std::string& address, int port);
  void Answered(const std::string& address, int port);
  // Connections shut down so far.
  int64_t ShutDownCount() const { return fShutDown.load(); }

 private:
  using TClock = std::chrono::steady_clock;
  struct TConnection {
    int fFd = -1;
    TClock::time_point fSince;  // opened, or its last answer went out
    bool fBusy = false;         // between a complete head and its answer
    bool fSeen = false;         // found in the last sweep
  };
  void Loop();
  void Sweep();

  TConnectionGuardConfig fConfig;
  std::mutex fMutex;
  std::condition_variable fWake;
  bool fStopping = false;
  std::set<int> fPorts;
  std::map<std::string, TConnection> fConnections;  // by "address|port" of the peer
  std::thread fThread;
  std::atomic<int64_t> fShutDown{0};
};
