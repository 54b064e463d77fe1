#pragma once
// Slow clients cannot starve the others. Every worker thread of the HTTP library serves one
// connection, and its read timeout restarts with every byte: a client that trickles a header
// byte now and then holds a worker for as long as it likes. The guard looks at the listeners'
// open connections a few times a second and shuts down
//   - a connection whose request head is not complete `headTimeout` seconds after it opened or
//     after its last answer went out (a deadline for the whole head, not per byte), and
//   - the newest connections of an address beyond `maxPerAddress` (proxies we trust are exempt:
//     behind nginx every connection comes from it).
// The server tells the guard of each socket as soon as it is accepted (before it waits for a
// worker) and before its loop closes it; the guard shuts down only a socket it holds registered,
// under the lock that the closing takes, so it never touches a descriptor that was closed and
// perhaps reused meanwhile (it once found the sockets by scanning the process's descriptors,
// racing the library's own closes).

#include <atomic>
#include <chrono>
#include <cstdint>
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

  // Starts the sweeps (the first call; the port is the one served, kept for the record).
  void Watch(int localPort);
  void Stop();
  // A socket accepted on a watched port / about to be closed by its loop.
  void Opened(int fd);
  void Closing(int fd);
  // The library read a request head (and body) from this peer / wrote its answer.
  void HeadReceived(const std::string& address, int port);
  void Answered(const std::string& address, int port);
  // Connections shut down so far.
  int64_t ShutDownCount() const { return fShutDown.load(); }

 private:
  using TClock = std::chrono::steady_clock;
  struct TConnection {
    std::string fAddress, fKey;  // the peer's address, and "address|port"
    TClock::time_point fSince;   // opened, or its last answer went out
    bool fBusy = false;          // between a complete head and its answer
    bool fShut = false;          // shut down, its loop not yet closed it
  };
  void Loop();
  void Sweep();

  TConnectionGuardConfig fConfig;
  std::mutex fMutex;
  std::condition_variable fWake;
  bool fStopping = false;
  std::set<int> fPorts;
  std::map<int, TConnection> fConnections;  // by socket
  std::map<std::string, int> fByPeer;       // socket by "address|port" of the peer
  std::thread fThread;
  std::atomic<int64_t> fShutDown{0};
};
