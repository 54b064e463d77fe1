#pragma once
// The HTTP side of the server: plain HTTP (port 8080 by default) and HTTPS (certificate and key
// from the command line), both answering the regatta requests under "/tarv/..." and under the
// https prefix "/scripts/TarvGate.dll/1/tarv/...", the wind grid under "/getwindgrid.cgi" and
// the prefix, and the small web pages the client links to.
//
// Set up as measured on this machine: TCP_NODELAY on (no 40 ms stall per keep-alive answer), a
// thread pool sized for a few hundred connections, and a listen backlog of 1024 instead of 5.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TConnectionGuard;
class TRacePage;
class TRegattaService;
namespace httplib {
class Server;
struct Request;
}

struct TFrontConfig {
  int fThreads = 256;  // worker threads per listener (each keep-alive connection holds one)
  int fBacklog = 1024;
  // Slow clients cannot hold the workers: a request head must be complete this long after the
  // connection opened or its last answer went out, and one address holds at most this many
  // connections (trusted proxies are not capped). 0 turns either off.
  double fHeadTimeoutSeconds = 10;
  int fMaxConnectionsPerAddress = 16;
  // Proxies (nginx in front) whose X-Real-IP header is taken as the client's address.
  std::vector<std::string> fTrustedProxies;
  // Receives one line per request: time, peer, method, path (never the query), status, outcome.
  std::function<void(const std::string&)> fLog;
  // The live race page and its data (race_page.h), when the server offers it.
  TRacePage* fRacePage = nullptr;
};

class THttpFront {
 public:
  THttpFront(TRegattaService& service, const TFrontConfig& config);
  ~THttpFront();
  THttpFront(const THttpFront&) = delete;
  THttpFront& operator=(const THttpFront&) = delete;

  // Binds and starts serving in the background. port 0 picks a free port. Returns the port, or
  // -1 when it cannot bind (or, for https, when the certificate or key do not load).
  int StartHttp(const std::string& host, int port);
  int StartHttps(const std::string& host, int port, const std::string& certFile,
                 const std::string& keyFile);
  // Stops every listener and waits for their threads.
  void Stop();

 private:
  int Start(std::unique_ptr<httplib::Server> server, const std::string& host, int port);
  // Whether the guard has a deadline or a cap to keep; and, when it has, the hooks that tell it
  // of each connection the server opens and closes.
  bool Guarded() const;
  struct TConnectionHooks GuardHooks();
  void Route(httplib::Server& server);
  std::string ClientAddress(const httplib::Request& req) const;

  TRegattaService& fService;
  TFrontConfig fConfig;
  std::vector<std::unique_ptr<httplib::Server>> fServers;
  std::vector<std::thread> fThreads;
  std::unique_ptr<TConnectionGuard> fGuard;
};

// The https prefix of every request.
inline const char kTarvGatePrefix[] = "/scripts/TarvGate.dll/1";
