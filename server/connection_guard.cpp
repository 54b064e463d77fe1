#include "server/connection_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

std::string Key(const std::string& address, int port) {
  return address + "|" + std::to_string(port);
}

// The peer of a connected TCP socket; false for anything else.
bool Peer(int fd, std::string& address, int& port) {
  sockaddr_storage peer{};
  socklen_t pl = sizeof(peer);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (peer.ss_family == AF_INET) {
    auto* p = reinterpret_cast<sockaddr_in*>(&peer);
    inet_ntop(AF_INET, &p->sin_addr, text, sizeof(text));
    port = ntohs(p->sin_port);
  } else if (peer.ss_family == AF_INET6) {
    auto* p = reinterpret_cast<sockaddr_in6*>(&peer);
    inet_ntop(AF_INET6, &p->sin6_addr, text, sizeof(text));
    port = ntohs(p->sin6_port);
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
  int port = 0;
  if (!Peer(fd, address, port)) return;
  std::lock_guard<std::mutex> lock(fMutex);
  TConnection& c = fConnections[fd];
  c = TConnection{address, Key(address, port), TClock::now()};
  fByPeer[c.fKey] = fd;
}

void TConnectionGuard::Closing(int fd) {
  std::lock_guard<std::mutex> lock(fMutex);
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
  // Under the lock Closing takes: every socket here is open and still the one registered.
  std::lock_guard<std::mutex> lock(fMutex);
  const auto now = TClock::now();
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
