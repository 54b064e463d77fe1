#include "server/connection_guard.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace {

std::string Key(const std::string& address, int port) {
  return address + "|" + std::to_string(port);
}

// The local port and the peer of a connected TCP socket; false for anything else.
bool Peer(int fd, int& localPort, std::string& address, int& port) {
  sockaddr_storage local{}, peer{};
  socklen_t ll = sizeof(local), pl = sizeof(peer);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) return false;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET) {
    auto* p = reinterpret_cast<sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &p->sin_addr, text, sizeof(text));
    port = ntohs(p->sin_port);
    localPort = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  } else if (peer.ss_family == AF_INET6) {
    auto* p = reinterpret_cast<sockaddr_in6*>(&peer);
    inet_ntop(AF_INET6, &p->sin6_addr, text, sizeof(text));
    port = ntohs(p->sin6_port);
    localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
  } else {
    return false;
  }
  address = text;
  return true;
}

}  // namespace

TConnectionGuard::TConnectionGuard(const TConnectionGuardConfig& config) : fConfig(config) {}

TConnectionGuard::~TConnectionGuard() { Stop(); }

void TConnectionGuard::Watch(int localPort) {
  std::lock_guard<std::mutex> lock(fMutex);
  fPorts.insert(localPort);
  if (!fThread.joinable() && !fStopping) fThread = std::thread([this] { Loop(); });
}

void TConnectionGuard::Stop() {
  {
    std::lock_guard<std::mutex> lock(fMutex);
    fStopping = true;
  }
  fWake.notify_all();
  if (fThread.joinable()) fThread.join();
}

void TConnectionGuard::Opened(int fd) {
  std::string address;
  int local = 0, port = 0;
  if (!Peer(fd, local, address, port)) return;
  std::lock_guard<std::mutex> lock(fMutex);
  const std::string key = Key(address, port);
  auto [it, fresh] = fConnections.try_emplace(fd);
  TConnection& c = it->second;
  if (fresh || c.fKey != key) c = TConnection{address, key, TClock::now()};  // else: found queued
  c.fOpened = true;
  fByPeer[key] = fd;
}

void TConnectionGuard::Closing(int fd) {
  std::lock_guard<std::mutex> lock(fMutex);
  ++fCloses[fd];
  auto it = fConnections.find(fd);
  if (it == fConnections.end()) return;
  auto peer = fByPeer.find(it->second.fKey);
  if (peer != fByPeer.end() && peer->second == fd) fByPeer.erase(peer);
  fConnections.erase(it);
}

void TConnectionGuard::HeadReceived(const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(fMutex);
  auto peer = fByPeer.find(Key(address, port));
  if (peer == fByPeer.end()) return;
  fConnections[peer->second].fBusy = true;
}

void TConnectionGuard::Answered(const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(fMutex);
  auto peer = fByPeer.find(Key(address, port));
  if (peer == fByPeer.end()) return;
  TConnection& c = fConnections[peer->second];
  c.fBusy = false;
  c.fSince = TClock::now();
}

void TConnectionGuard::Loop() {
  std::unique_lock<std::mutex> lock(fMutex);
  while (!fStopping) {
    fWake.wait_for(lock, fConfig.fInterval);
    if (fStopping) break;
    lock.unlock();
    Sweep();
    lock.lock();
  }
}

void TConnectionGuard::Sweep() {
  // The sockets of this process accepted on a watched port, each with the number of closes of
  // its descriptor before it was looked at.
  struct TFound {
    int fFd;
    uint64_t fCloses;
    std::string fAddress, fKey;
  };
  std::vector<TFound> found;
  std::set<int> ports;
  std::map<int, uint64_t> closes;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    ports = fPorts;
    closes = fCloses;
  }
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(dir)) {
      char* end = nullptr;
      const long fd = std::strtol(e->d_name, &end, 10);
      if (end == e->d_name || *end != '\0' || fd == dirfd(dir)) continue;
      struct stat st;
      if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
      int local = 0, port = 0;
      std::string address;
      if (!Peer(static_cast<int>(fd), local, address, port) || !ports.count(local)) continue;
      const auto c = closes.find(static_cast<int>(fd));
      found.push_back({static_cast<int>(fd), c == closes.end() ? 0 : c->second, address,
                       Key(address, port)});
    }
    closedir(dir);
  }

  // Under the lock Closing takes: a socket whose descriptor was not closed since it was looked at
  // is still the one found, and stays open until the lock is let go.
  std::lock_guard<std::mutex> lock(fMutex);
  const auto now = TClock::now();
  for (auto& [fd, c] : fConnections) c.fSeen = false;
  for (const TFound& f : found) {
    const auto c = fCloses.find(f.fFd);
    if ((c == fCloses.end() ? 0 : c->second) != f.fCloses) continue;  // closed since
    auto [it, fresh] = fConnections.try_emplace(f.fFd);
    if (fresh || it->second.fKey != f.fKey) it->second = TConnection{f.fAddress, f.fKey, now};
    it->second.fSeen = true;
  }
  // A queued one that is gone was served and closed between two sweeps.
  for (auto it = fConnections.begin(); it != fConnections.end();)
    it = it->second.fOpened || it->second.fSeen ? std::next(it) : fConnections.erase(it);

  std::set<int> shut;
  std::map<std::string, std::vector<std::pair<TClock::time_point, int>>> byAddress;
  for (const auto& [fd, c] : fConnections) {
    if (c.fShut) continue;
    const bool exempt = std::find(fConfig.fExempt.begin(), fConfig.fExempt.end(), c.fAddress) !=
                        fConfig.fExempt.end();
    if (fConfig.fHeadTimeoutSeconds > 0 && !c.fBusy &&
        std::chrono::duration<double>(now - c.fSince).count() > fConfig.fHeadTimeoutSeconds) {
      shut.insert(fd);
    } else if (!exempt) {
      byAddress[c.fAddress].push_back({c.fSince, fd});
    }
  }
  if (fConfig.fMaxPerAddress > 0) {
    for (auto& [address, conns] : byAddress) {
      if (static_cast<int>(conns.size()) <= fConfig.fMaxPerAddress) continue;
      std::sort(conns.begin(), conns.end());  // oldest first: the newest go
      for (size_t i = fConfig.fMaxPerAddress; i < conns.size(); ++i) shut.insert(conns[i].second);
    }
  }
  for (int fd : shut) {
    fConnections[fd].fShut = true;
    if (::shutdown(fd, SHUT_RDWR) == 0) ++fShutDown;
  }
}
