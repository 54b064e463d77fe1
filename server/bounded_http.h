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

#include <atomic>
#include <memory>

// Told of each connection's socket as soon as it is accepted (before it waits for a worker) and
// before its loop closes it: the only window in which another thread may act on the descriptor
// (shut it down).
struct TConnectionHooks {
  std::function<void(socket_t)> fOpened, fClosing;
};

// The servers' workers. The library hands each accepted socket to its task queue; this queue
// runs that hand-over at once in the accept loop (the hooks learn of the socket there) and
// queues the serving itself for one of its threads.
class TConnectionWorkers {
 public:
  void SetThreads(size_t n) { fThreads = n; }
  void SetHooks(TConnectionHooks aHooks) { fHooks = std::move(aHooks); }
  // For the server's new_task_queue.
  httplib::TaskQueue* NewQueue();
  // From process_and_close_socket: tells the hooks, then serves on a worker.
  void Accepted(socket_t sock, std::function<void(socket_t)> serve);
  // From the serving, before the socket is closed.
  void Closing(socket_t sock) {
    if (fHooks.fClosing) fHooks.fClosing(sock);
  }

 private:
  class TQueue;
  TConnectionHooks fHooks;
  size_t fThreads = 8;
  std::atomic<TQueue*> fQueue{nullptr};
};

struct TRequestLimits {
  size_t fMaxLine = 8 * 1024;   // request line, and each header line
  size_t fMaxHead = 32 * 1024;  // request line and headers together
  size_t fMaxBody = 64 * 1024;  // what follows the head of one request
};

class TBoundedHttpServer : public httplib::Server {
 public:
  explicit TBoundedHttpServer(const TRequestLimits& limits = {}) : fLimits(limits) {}
  // Serves on aThreads workers, telling aHooks of each connection.
  void SetWorkers(size_t aThreads, TConnectionHooks aHooks) {
    fWorkers.SetThreads(aThreads);
    fWorkers.SetHooks(std::move(aHooks));
    new_task_queue = [this] { return fWorkers.NewQueue(); };
  }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Serve(socket_t sock);
  TRequestLimits fLimits;
  TConnectionWorkers fWorkers;
};

class TBoundedHttpsServer : public httplib::SSLServer {
 public:
  TBoundedHttpsServer(const char* certFile, const char* keyFile, const TRequestLimits& limits = {})
      : httplib::SSLServer(certFile, keyFile), fLimits(limits) {}
  // Serves on aThreads workers, telling aHooks of each connection.
  void SetWorkers(size_t aThreads, TConnectionHooks aHooks) {
    fWorkers.SetThreads(aThreads);
    fWorkers.SetHooks(std::move(aHooks));
    new_task_queue = [this] { return fWorkers.NewQueue(); };
  }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Serve(socket_t sock);
  TRequestLimits fLimits;
  TConnectionWorkers fWorkers;
};
