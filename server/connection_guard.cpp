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

// The local port and the peer of an accepted TCP socket; false for anything else.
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

void TConnectionGuard::HeadReceived(const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(fMutex);
  auto [it, fresh] = fConnections.try_emplace(Key(address, port));
  if (fresh) it->second.fSince = TClock::now();
  it->second.fBusy = true;
}

void TConnectionGuard::Answered(const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(fMutex);
  auto it = fConnections.find(Key(address, port));
  if (it == fConnections.end()) return;
  it->second.fBusy = false;
  it->second.fSince = TClock::now();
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
  // The sockets of this process that were accepted on a watched port.
  struct TFound {
    int fFd;
    std::string fAddress, fKey;
  };
  std::vector<TFound> found;
  std::set<int> ports;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    ports = fPorts;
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
      found.push_back({static_cast<int>(fd), address, Key(address, port)});
    }
    closedir(dir);
  }

  const auto now = TClock::now();
  std::vector<int> shut;
  {
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto& [key, c] : fConnections) c.fSeen = false;
    std::map<std::string, std::vector<std::pair<TClock::time_point, int>>> byAddress;
    for (const TFound& f : found) {
      auto [it, fresh] = fConnections.try_emplace(f.fKey);
      TConnection& c = it->second;
      if (fresh) {
        c.fSince = now;
      } else if (c.fFd != -1 && c.fFd != f.fFd) {
        c.fSince = now;  // another connection from the same peer port
        c.fBusy = false;
      }
      c.fFd = f.fFd;
      c.fSeen = true;
      const bool exempt = std::find(fConfig.fExempt.begin(), fConfig.fExempt.end(),
                                    f.fAddress) != fConfig.fExempt.end();
      if (fConfig.fHeadTimeoutSeconds > 0 && !c.fBusy &&
          std::chrono::duration<double>(now - c.fSince).count() > fConfig.fHeadTimeoutSeconds) {
        shut.push_back(f.fFd);
      } else if (!exempt) {
        byAddress[f.fAddress].push_back({c.fSince, f.fFd});
      }
    }
    for (auto it = fConnections.begin(); it != fConnections.end();) {
      it = it->second.fSeen ? std::next(it) : fConnections.erase(it);
    }
    if (fConfig.fMaxPerAddress > 0) {
      for (auto& [address, conns] : byAddress) {
        if (static_cast<int>(conns.size()) <= fConfig.fMaxPerAddress) continue;
        std::sort(conns.begin(), conns.end());  // oldest first: the newest go
        for (size_t i = fConfig.fMaxPerAddress; i < conns.size(); ++i) shut.push_back(conns[i].second);
      }
    }
  }
  for (int fd : shut) {
    // The descriptor may have been closed and reused since the scan: only the same peer goes.
    int local = 0, port = 0;
    std::string address;
    const auto same = std::find_if(found.begin(), found.end(), [&](const TFound& f) {
      return f.fFd == fd;
    });
    if (same == found.end() || !Peer(fd, local, address, port) || Key(address, port) != same->fKey) {
      continue;
    }
    if (::shutdown(fd, SHUT_RDWR) == 0) ++fShutDown;
  }
}
