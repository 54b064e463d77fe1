#include "server/http_front.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "server/bounded_http.h"
#include "server/connection_guard.h"
#include "server/control_chars.h"
#include "server/race_page.h"
#include "server/regatta_service.h"
#include "server/rotating_log.h"
#include "server/tls_policy.h"
#include "server/venue_catalog.h"
#include "util/clock.h"
#include "util/markup_escape.h"

namespace {
// Longest path a log line shows.
constexpr size_t kLoggedPathBytes = 200;
// How long Start waits for the listen loop to begin.
constexpr int kListenStartMs = 5000;

std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head>\n<body><h1>" + title + "</h1>\n" + body + "\n</body></html>\n";
}


const char kRules[] =
    "<p>TARV is a free sailing game. Sail fair: one boat per player, no automated clients that "
    "report positions a boat could not sail. Boats that report impossible positions are put "
    "back where they were.</p>\n<p>Boat names are public and appear in race rankings.</p>";
const char kPrivacy[] =
    "<p>The server keeps what the game needs: your name, e-mail, boat name, a salted hash of "
    "your password (never the password itself), and the positions your boat reports.</p>\n"
    "<p>Nothing is shared with anyone else.</p>";

}  // namespace

THttpFront::THttpFront(TRegattaService& service, const TFrontConfig& config)
    : fService(service), fConfig(config) {
  TConnectionGuardConfig guard;
  guard.fHeadTimeoutSeconds = config.fHeadTimeoutSeconds;
  guard.fMaxPerAddress = config.fMaxConnectionsPerAddress;
  guard.fExempt = config.fTrustedProxies;
  fGuard = std::make_unique<TConnectionGuard>(guard);
}

THttpFront::~THttpFront() { Stop(); }

std::string THttpFront::ClientAddress(const httplib::Request& req) const {
  // Behind a proxy of our own every request comes from the proxy: its X-Real-IP names the client.
  const auto& trusted = fConfig.fTrustedProxies;
  if (std::find(trusted.begin(), trusted.end(), req.remote_addr) != trusted.end()) {
    const std::string real = req.get_header_value("X-Real-IP");
    if (!real.empty() && real.size() <= 64) return real;
  }
  return req.remote_addr;
}

void THttpFront::Route(httplib::Server& server) {
  // Every request answered by a service function: its path, its raw query and the client's
  // address in, one answer and one log line out.
  using THandler = std::function<THttpAnswer(const std::string&, const std::string&,
                                             const std::string&)>;
  auto serve = [this](THandler handle) {
    return [this, handle](const httplib::Request& req, httplib::Response& res) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string path = req.path;
    if (path.rfind(kTarvGatePrefix, 0) == 0) path = path.substr(std::strlen(kTarvGatePrefix));
    // The raw query as sent: the request digest covers its exact text.
    const size_t q = req.target.find('?');
    const std::string raw = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    THttpAnswer a = handle(path, raw, ClientAddress(req));
    res.status = a.fStatus;
    if (a.fRetryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(a.fRetryAfterSeconds));
    if (a.fCacheSeconds > 0) res.set_header("Cache-Control", "max-age=" + std::to_string(a.fCacheSeconds));
    res.set_content(a.fBody, a.fContentType.c_str());
    if (fConfig.fLog) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      // The path and the outcome may carry what the client sent: one log line stays one line,
      // and a long path is cut (the service's outcome never repeats it).
      fConfig.fLog(EscapeControlChars(req.remote_addr + " GET " + CutLine(path, kLoggedPathBytes) +
                                      " " + std::to_string(a.fStatus) + " " +
                                      std::to_string(static_cast<int>(ms)) + "ms " + a.fLog));
    }
    };
  };
  auto regatta = serve([this](const std::string& path, const std::string& query,
                              const std::string& address) {
    return fService.Handle(path, query, address);
  });
  server.Get("/tarv/.*", regatta);
  if (TRacePage* racePage = fConfig.fRacePage) {
    auto page = serve([racePage](const std::string& path, const std::string& query,
                                 const std::string& address) {
      return racePage->Handle(path, query, address);
    });
    for (const std::string& route : TRacePage::Routes()) server.Get(route, page);
  }
  server.Get("/getwindgrid\\.cgi", regatta);
  server.Get("/scripts/TarvGate\\.dll/1/.*", regatta);

  auto page = [](const std::string& title, const std::string& body) {
    return [title, body](const httplib::Request&, httplib::Response& res) {
      res.set_content(Page(title, body), "text/html; charset=utf-8");
    };
  };
  server.Get("/", page("TARV",
                       "<p>Worldwide sailing simulation using physics.</p>\n"
                       "<p><a href=\"/races\">Watch a race</a></p>\n"
                       "<p><a href=\"/nav/tarv/TarvRules.htm\">Terms of Service</a> - "
                       "<a href=\"/nav/tarv/TarvPrivacy.htm\">Privacy</a></p>"));
  server.Get("/nav/tarv/TarvRules\\.htm", page("TARV Terms of Service", kRules));
  server.Get("/nav/tarv/tarvRules\\.htm", page("TARV Terms of Service", kRules));
  server.Get("/nav/tarv/TarvPrivacy\\.htm", page("TARV Privacy", kPrivacy));
  server.Get("/nav/tarv/venues/venues(.*)\\.htm",
             [](const httplib::Request& req, httplib::Response& res) {
               const TVenueDef* v = FindVenue(req.matches[1]);
               if (!v) {
                 res.status = 404;
                 res.set_content(Page("Unknown venue", ""), "text/html; charset=utf-8");
                 return;
               }
               std::string body = "<p>" + XmlEscape(v->fDescription) + "</p>\n<p>" +
                                  std::to_string(v->fMarks.size()) + " gates, " +
                                  std::to_string(static_cast<int>(v->CourseLength())) + " NM.</p>";
               res.set_content(Page(XmlEscape(v->fName), body), "text/html; charset=utf-8");
             });
}

int THttpFront::Start(std::unique_ptr<httplib::Server> server, const std::string& host, int port) {
  if (!server->is_valid()) return -1;
  Route(*server);
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(1000);
  server->set_read_timeout(10, 0);
  server->set_payload_max_length(64 * 1024);
  // The guard's view of each connection: busy from a complete head to its answer.
  if (Guarded()) {
    server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      fGuard->HeadReceived(req.remote_addr, req.remote_port);
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server->set_logger([this](const httplib::Request& req, const httplib::Response&) {
      fGuard->Answered(req.remote_addr, req.remote_port);
    });
  }
  // The library listens with a backlog of 5; the socket is captured here and listened on again
  // with a real backlog once bound.
  auto fd = std::make_shared<int>(-1);
  server->set_socket_options([fd](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    *fd = sock;
  });
  int bound =
      port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
  if (bound < 0) return -1;
  if (*fd >= 0) ::listen(*fd, fConfig.fBacklog);
  if (Guarded()) fGuard->Watch(bound);
  httplib::Server* raw = server.get();
  fServers.push_back(std::move(server));
  fThreads.emplace_back([raw] { raw->listen_after_bind(); });
  // The library's stop() does nothing until its listen loop runs: a Stop right after Start
  // would leave the loop running and the join waiting for ever. Start returns once it runs.
  for (int waited = 0; !raw->is_running() && waited < kListenStartMs; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

bool THttpFront::Guarded() const {
  return fConfig.fHeadTimeoutSeconds > 0 || fConfig.fMaxConnectionsPerAddress > 0;
}

TConnectionHooks THttpFront::GuardHooks() {
  if (!Guarded()) return {};  // neither a deadline nor a cap: the guard need not be told
  TConnectionGuard* guard = fGuard.get();
  return {[guard](socket_t s) { guard->Opened(s); }, [guard](socket_t s) { guard->Closing(s); }};
}

int THttpFront::StartHttp(const std::string& host, int port) {
  auto server = std::make_unique<TBoundedHttpServer>();
  server->SetWorkers(size_t(fConfig.fThreads), GuardHooks());
  return Start(std::move(server), host, port);
}

int THttpFront::StartHttps(const std::string& host, int port, const std::string& certFile,
                           const std::string& keyFile) {
  auto server = std::make_unique<TBoundedHttpsServer>(certFile.c_str(), keyFile.c_str());
  if (!server->is_valid() || !ApplyTlsPolicy(server->ssl_context())) return -1;
  server->SetWorkers(size_t(fConfig.fThreads), GuardHooks());
  return Start(std::move(server), host, port);
}

void THttpFront::Stop() {
  fGuard->Stop();
  for (auto& s : fServers) s->stop();
  for (auto& t : fThreads) {
    if (t.joinable()) t.join();
  }
  fThreads.clear();
  fServers.clear();
}
