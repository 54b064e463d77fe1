#include "server/bounded_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

namespace {

// How often a connection waiting for its next request looks whether the server stops.
constexpr int kIdleSliceMs = 100;
// After refusing an overlong head, what the client still sends is read and dropped for this long
// (at most kDrainBytes), so that closing does not reset the connection before the client reads
// the refusal.
constexpr int kDrainMs = 200;
constexpr size_t kDrainBytes = 256 * 1024;
// What a connection keeps of an answer before sending it: a report's whole answer, and most pages.
constexpr size_t kOutBufferBytes = 16 * 1024;

const char kHeadTooLarge[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool PollSocket(socket_t sock, short events, int timeoutMs) {
  pollfd p{sock, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

int Milliseconds(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

void AddressText(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto* p = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &p->sin_addr, text, sizeof(text));
    port = ntohs(p->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto* p = reinterpret_cast<const sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &p->sin6_addr, text, sizeof(text));
    port = ntohs(p->sin6_port);
  }
  ip = text;
}

// Where the bytes come from and go to: the socket itself, or a TLS session on it.
class TTransport {
 public:
  virtual ~TTransport() = default;
  virtual ssize_t Receive(char* p, size_t n) = 0;
  virtual ssize_t Send(const char* p, size_t n) = 0;
  virtual bool HasPending() const { return false; }  // decrypted bytes not yet received
  // Whether a receive on an idle connection returns by itself after the idle slice (the
  // socket's receive timeout), so that waiting for the next request needs no poll first.
  virtual bool ReceiveReturnsWhenIdle() const { return false; }
};

class TPlainTransport final : public TTransport {
 public:
  explicit TPlainTransport(socket_t sock) : fSock(sock) {
    timeval slice{0, kIdleSliceMs * 1000};
    fSliced = ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof(slice)) == 0;
  }
  bool ReceiveReturnsWhenIdle() const override { return fSliced; }
  ssize_t Receive(char* p, size_t n) override {
    ssize_t r;
    do {
      r = ::recv(fSock, p, n, 0);
    } while (r < 0 && errno == EINTR);
    return r;
  }
  ssize_t Send(const char* p, size_t n) override {
    ssize_t r;
    do {
      r = ::send(fSock, p, n, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r;
  }

 private:
  socket_t fSock;
  bool fSliced = false;
};

class TTlsTransport final : public TTransport {
 public:
  explicit TTlsTransport(SSL* ssl) : fSsl(ssl) {}
  ssize_t Receive(char* p, size_t n) override {
    const int r = SSL_read(fSsl, p, static_cast<int>(std::min<size_t>(n, 1 << 20)));
    return r > 0 ? r : -1;
  }
  ssize_t Send(const char* p, size_t n) override {
    const int r = SSL_write(fSsl, p, static_cast<int>(std::min<size_t>(n, 1 << 20)));
    return r > 0 ? r : -1;
  }
  bool HasPending() const override { return SSL_pending(fSsl) > 0; }

 private:
  SSL* fSsl;
};

// One connection's stream for all its requests: a fixed read buffer, and the counts of what the
// library took of the current request.
class TBoundedStream final : public httplib::Stream {
 public:
  TBoundedStream(socket_t sock, TTransport& transport, const TRequestLimits& limits, int readMs,
                 int writeMs)
      : fSock(sock), fTransport(transport), fLimits(limits), fReadMs(readMs), fWriteMs(writeMs) {}

  // The bytes from here on are the head of a new request.
  void StartRequest() {
    fInHead = true;
    fLine = fHead = fBody = fWritten = 0;
    fOverflow = false;
  }
  // Whether the request went beyond a limit; and whether that was in its head, with nothing
  // answered (the library answers a broken header line itself).
  bool Overflowed() const { return fOverflow; }
  bool HeadOverflowedUnanswered() const { return fOverflow && fInHead && fWritten == 0; }
  // Waits up to timeoutMs for the next request's first byte; false when none comes, the peer
  // closed, or `stopping` says the server stops.
  bool WaitForRequest(int timeoutMs, const std::function<bool()>& stopping) {
    for (int waited = 0; waited < timeoutMs; waited += kIdleSliceMs) {
      if (stopping()) return false;
      if (Buffered()) return true;
      if (fTransport.ReceiveReturnsWhenIdle()) {
        // One system call per request instead of a poll and then the receive.
        errno = 0;
        if (Fill()) return true;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;  // closed, shut down, failed
        continue;
      }
      if (PollSocket(fSock, POLLIN, std::min(kIdleSliceMs, timeoutMs - waited))) return Fill();
    }
    return false;
  }

  // Stops sending, then reads and drops what the client still sends, bounded in time and bytes.
  void Drain() {
    ::shutdown(fSock, SHUT_WR);
    size_t dropped = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs);
    while (dropped < kDrainBytes) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || !PollSocket(fSock, POLLIN, static_cast<int>(left))) break;
      const ssize_t r = fTransport.Receive(fBuffer.data(), fBuffer.size());
      if (r <= 0) break;
      dropped += static_cast<size_t>(r);
    }
  }

  bool is_readable() const override {
    return fBegin < fEnd || fTransport.HasPending() || PollSocket(fSock, POLLIN, fReadMs);
  }
  bool is_writable() const override { return PollSocket(fSock, POLLOUT, fWriteMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (fOverflow) return -1;
    // Our buffer empty: refill it (from the socket, or from what TLS decrypted already).
    if (fBegin == fEnd && (!is_readable() || !Fill())) return -1;
    const size_t n = std::min(size, fEnd - fBegin);
    for (size_t i = 0; i < n; ++i) {
      if (!Count(fBuffer[fBegin + i])) {
        fOverflow = true;
        return -1;
      }
    }
    std::memcpy(ptr, fBuffer.data() + fBegin, n);
    fBegin += n;
    return static_cast<ssize_t>(n);
  }

  // An answer's head and body go out together: what the library writes is kept until the
  // request is answered (Flush), or until the stream reads again, or beyond kOutBufferBytes.
  // One send per answer instead of one per piece: fewer segments, and the client wakes once.
  ssize_t write(const char* ptr, size_t size) override {
    if (fOut.size() + size > kOutBufferBytes && !Flush()) return -1;
    if (size >= kOutBufferBytes) {
      if (!SendAll(ptr, size)) return -1;
    } else {
      fOut.append(ptr, size);
    }
    fWritten += size;
    return static_cast<ssize_t>(size);
  }
  // Sends what write kept; false when the peer is gone or stopped reading for the send timeout.
  bool Flush() {
    if (fOut.empty()) return true;
    const bool sent = SendAll(fOut.data(), fOut.size());
    fOut.clear();
    return sent;
  }

  // Asked by the library for every request: read from the socket once per connection.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    CachedName(::getpeername, fRemoteIp, fRemotePort, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    CachedName(::getsockname, fLocalIp, fLocalPort, ip, port);
  }
  socket_t socket() const override { return fSock; }

 private:
  using TNameCall = int (*)(int, sockaddr*, socklen_t*);
  void CachedName(TNameCall call, std::string& keptIp, int& keptPort, std::string& ip,
                  int& port) const {
    if (keptPort < 0) {
      sockaddr_storage a{};
      socklen_t len = sizeof(a);
      if (call(fSock, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
      AddressText(a, keptIp, keptPort);
    }
    ip = keptIp;
    port = keptPort;
  }
  // The socket blocks in a send for at most its SO_SNDTIMEO (set when the connection starts).
  bool SendAll(const char* p, size_t n) {
    while (n > 0) {
      const ssize_t r = fTransport.Send(p, n);
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  bool Buffered() const { return fBegin < fEnd || fTransport.HasPending(); }
  bool Fill() {
    if (fBegin < fEnd) return true;
    // Whatever is still kept of an answer goes out before waiting for the client (who may wait
    // for it, as for a "100 Continue").
    if (!Flush()) return false;
    const ssize_t r = fTransport.Receive(fBuffer.data(), fBuffer.size());
    if (r <= 0) return false;
    fBegin = 0;
    fEnd = static_cast<size_t>(r);
    return true;
  }
  // One byte handed to the library; false when it goes beyond a limit.
  bool Count(char c) {
    if (!fInHead) return ++fBody <= fLimits.fMaxBody;
    if (++fHead > fLimits.fMaxHead) return false;
    if (c == '\n') {
      if (fLine == 0) fInHead = false;  // the empty line that ends the head
      fLine = 0;
      return true;
    }
    if (c != '\r') ++fLine;
    return fLine <= fLimits.fMaxLine;
  }

  socket_t fSock;
  TTransport& fTransport;
  TRequestLimits fLimits;
  int fReadMs, fWriteMs;
  std::array<char, 4096> fBuffer{};
  size_t fBegin = 0, fEnd = 0;
  bool fInHead = true, fOverflow = false;
  size_t fLine = 0, fHead = 0, fBody = 0, fWritten = 0;
  std::string fOut;
  mutable std::string fRemoteIp, fLocalIp;
  mutable int fRemotePort = -1, fLocalPort = -1;
};

// The keep-alive loop of one connection: at most maxRequests requests, each answered by
// `serve(stream, lastRequest, closed)`.
bool ServeConnection(
    TBoundedStream& strm, size_t maxRequests, int keepAliveMs, const std::function<bool()>& stopping,
    const std::function<bool(httplib::Stream&, bool, bool&)>& serve) {
  bool ret = false;
  for (size_t left = maxRequests; left > 0 && strm.WaitForRequest(keepAliveMs, stopping); --left) {
    strm.StartRequest();
    bool closed = false;
    ret = serve(strm, left == 1, closed);
    if (strm.Overflowed()) {
      // Whatever followed cannot be read as a request: the connection ends here.
      if (strm.HeadOverflowedUnanswered()) strm.write(kHeadTooLarge, sizeof(kHeadTooLarge) - 1);
      strm.Flush();
      strm.Drain();
      return false;
    }
    if (!strm.Flush()) return false;
    if (!ret || closed) break;
  }
  return ret;
}

void CloseSocket(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

class TConnectionWorkers::TQueue final : public httplib::TaskQueue {
 public:
  explicit TQueue(size_t n) : fPool(n) {}
  // The library's hand-over of an accepted socket (process_and_close_socket): quick, and run at
  // once so that the hooks see the socket before it waits for a worker.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override { fPool.shutdown(); }  // what is queued is still served
  httplib::ThreadPool fPool;
};

httplib::TaskQueue* TConnectionWorkers::NewQueue() {
  auto* q = new TQueue(fThreads);
  fQueue = q;
  return q;
}

void TConnectionWorkers::Accepted(socket_t sock, std::function<void(socket_t)> serve) {
  if (fHooks.fOpened) fHooks.fOpened(sock);
  TQueue* q = fQueue.load();
  if (!q) {
    serve(sock);  // a server not set up with SetWorkers: already on the library's worker
    return;
  }
  q->fPool.enqueue([serve, sock] { serve(sock); });
}

bool TBoundedHttpServer::process_and_close_socket(socket_t sock) {
  fWorkers.Accepted(sock, [this](socket_t s) { Serve(s); });
  return true;
}

bool TBoundedHttpServer::Serve(socket_t sock) {
  // A send waits for a client that does not read no longer than the write timeout.
  timeval tv{static_cast<time_t>(write_timeout_sec_), static_cast<suseconds_t>(write_timeout_usec_)};
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  TPlainTransport transport(sock);
  TBoundedStream strm(sock, transport, fLimits, Milliseconds(read_timeout_sec_, read_timeout_usec_),
                      Milliseconds(write_timeout_sec_, write_timeout_usec_));
  const bool ret = ServeConnection(
      strm, keep_alive_max_count_, static_cast<int>(keep_alive_timeout_sec_ * 1000),
      [this] { return svr_sock_ == INVALID_SOCKET; },
      [this](httplib::Stream& s, bool last, bool& closed) {
        return process_request(s, last, closed, nullptr);
      });
  fWorkers.Closing(sock);
  CloseSocket(sock);
  return ret;
}

bool TBoundedHttpsServer::process_and_close_socket(socket_t sock) {
  fWorkers.Accepted(sock, [this](socket_t s) { Serve(s); });
  return true;
}

bool TBoundedHttpsServer::Serve(socket_t sock) {
  // The handshake may take no longer than a read: a client cannot hold the worker in it.
  timeval tv{static_cast<time_t>(read_timeout_sec_), static_cast<suseconds_t>(read_timeout_usec_)};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
  SSL* ssl = SSL_new(ssl_context());
  bool ret = false;
  if (ssl && SSL_set_fd(ssl, sock) == 1 && SSL_accept(ssl) == 1) {
    TTlsTransport transport(ssl);
    TBoundedStream strm(sock, transport, fLimits,
                        Milliseconds(read_timeout_sec_, read_timeout_usec_),
                        Milliseconds(write_timeout_sec_, write_timeout_usec_));
    ret = ServeConnection(
        strm, keep_alive_max_count_, static_cast<int>(keep_alive_timeout_sec_ * 1000),
        [this] { return svr_sock_ == INVALID_SOCKET; },
        [this](httplib::Stream& s, bool last, bool& closed) {
          return process_request(s, last, closed, nullptr);
        });
    SSL_shutdown(ssl);
  }
  if (ssl) SSL_free(ssl);
  fWorkers.Closing(sock);
  CloseSocket(sock);
  return ret;
}
