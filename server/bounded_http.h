#pragma once
// The HTTP library's servers with our own connection loop. As shipped, the library reads a
// request line or a header line into memory until its end, however long it is, and a body sent
// with a GET (which it does not read) becomes the next "request line"; it also starts a fresh
// read buffer for every request of a keep-alive connection, so a second request that arrived in
// the same packet as the first (pipelining) is lost and never answered.
//
// Here each connection has one stream for its whole life, with a fixed read buffer, that counts
// what the library takes from it: a request line or header line longer than fMaxLine, a head
// longer than fMaxHead or a body longer than fMaxBody ends the connection before more is read
// (a line or head too long is answered 431 first). Nothing a client sends is buffered beyond
// those limits, with or without a proxy in front.

#include <httplib.h>

#include <cstddef>
#include <functional>

// Told of each connection's socket when its loop starts serving it and before the loop closes
// it: the only window in which another thread may act on the descriptor (shut it down).
struct TConnectionHooks {
  std::function<void(socket_t)> fOpened, fClosing;
};

struct TRequestLimits {
  size_t fMaxLine = 8 * 1024;   // request line, and each header line
  size_t fMaxHead = 32 * 1024;  // request line and headers together
  size_t fMaxBody = 64 * 1024;  // what follows the head of one request
};

class TBoundedHttpServer : public httplib::Server {
 public:
  explicit TBoundedHttpServer(const TRequestLimits& limits = {}) : fLimits(limits) {}
  void SetConnectionHooks(TConnectionHooks aHooks) { fHooks = std::move(aHooks); }

 private:
  bool process_and_close_socket(socket_t sock) override;
  TRequestLimits fLimits;
  TConnectionHooks fHooks;
};

class TBoundedHttpsServer : public httplib::SSLServer {
 public:
  TBoundedHttpsServer(const char* certFile, const char* keyFile, const TRequestLimits& limits = {})
      : httplib::SSLServer(certFile, keyFile), fLimits(limits) {}
  void SetConnectionHooks(TConnectionHooks aHooks) { fHooks = std::move(aHooks); }

 private:
  bool process_and_close_socket(socket_t sock) override;
  TRequestLimits fLimits;
  TConnectionHooks fHooks;
};
