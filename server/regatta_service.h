#pragma once
// The regatta and wind service: every request of the regatta protocol and the wind-grid download,
// as plain functions from a request path and its raw query text to an answer. The HTTP front
// (http_front.h) only routes the two URL prefixes here; the tests call Handle directly or
// through a loopback server.
//
// Every request is validated before anything changes: a malformed, overlong or unsigned request
// gets the protocol's error answer ("st" not "ok", "errorid", "emsg") and leaves the store as it
// was. Play requests are checked against the digest of the boat's live session; a missing,
// stale or foreign key answers "invalid key", which ends the client's session.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "regatta/regatta_settings.h"
#include "regatta/tarv_requests.h"
#include "regatta/tarv_secret_agent.h"
#include "regatta/url_encoding.h"
#include "server/password_hash.h"
#include "server/polar_limit.h"
#include "server/rate_limiter.h"
#include "server/regatta_store.h"
#include "server/signature_cache.h"
#include "server/speed_budget.h"
#include "server/venue_catalog.h"
#include "server/wind_source.h"

class TLandChecker;

struct TServiceConfig {
  int fPasswordIterations = 100000;  // PBKDF2 rounds of new password hashes
  double fSessionHours = 24.0;       // a session's tokens expire this long after the login
  double fRaceMinutes = 360.0;       // a race closes this long after its start (courses: 15-45 nm)
  double fMaxSpeedKn = 60.0;         // position jumps faster than this are refused
  // With polars: a jump faster than they allow in the server's wind at both ends of the leg is
  // refused too (the lower of the two limits holds). Without: the flat limit alone.
  std::shared_ptr<const TPolarLimit> fPolarLimit;
  double fStartAreaNm = 1.0;  // before the start a boat stays this near its venue's start
  double fJumpSlackNm = 1.0;         // allowance on top of the speed limit (clock skew), once
                                     // per interval of time, not per report
  double fGateReachNm = 1.0;         // how near the reported track must pass a crossed gate
  int fCoinGatesNear = 3;            // coin gates kept around a boat that asks for gates
  int fCoinGatesPerBoat = 6;         // live coin gates placed for one boat at most
  double fCoinGateHours = 2.0;       // life of a coin gate
  size_t fMaxQueryLength = 2048;     // longer queries are refused unread
  // Password guessing and the costly requests (a registration or login spends 40-80 ms of
  // password hashing, a wind grid as much in interpolation): failed logins per boat name, every
  // registration and login per client address, wind grids per address.
  TRateLimit fLoginFailuresPerBoat{5, 6};
  TRateLimit fAuthPerAddress{20, 30};
  TRateLimit fWindGridsPerAddress{10, 20};
  // Enrolments (an RSA private operation each) per client address and per boat name; gate
  // requests (they may place coin gates) per boat name.
  TRateLimit fEnrolPerAddress{10, 10};
  TRateLimit fEnrolPerBoat{5, 4};
  TRateLimit fGateListsPerBoat{10, 12};
};

struct THttpAnswer {
  int fStatus = 200;
  int fRetryAfterSeconds = 0;  // > 0: throttled, sent as the Retry-After header
  int fCacheSeconds = 0;       // > 0: browsers may keep the answer this long (the page's files)
  std::string fContentType = "text/plain; charset=utf-8";
  std::string fBody;
  // One line for the server log: what happened (never a password, key or query).
  std::string fLog;
};

// The error ids of the "errorid" answer field.
enum TErrorId : int {
  eiBadRequest = 1,
  eiInvalidKey = 2,
  eiRegistration = 3,
  eiAlreadyExists = 4,
  eiLogin = 5,
  eiUnknownVenue = 6,
  eiNotLoggedIn = 7,
  eiPosition = 8,
  eiServer = 9,
  eiThrottled = 10,
};

class TRegattaService {
 public:
  // The server's key pair and the settings shared with the clients (public key and texts).
  TRegattaService(const TRegattaSettings& settings, const TTARVKeyPair& key, IRegattaStore& store,
                  const IWindSource& wind, TLandChecker* land, const TServiceConfig& config = {});

  // path: "/tarv/login.txt", "/tarv/getgates.cgi", "/getwindgrid.cgi" ... (without the https
  // prefix "/scripts/TarvGate.dll/1"); rawQuery: the text after "?", as received;
  // clientAddress: whom the throttles count the request against.
  THttpAnswer Handle(const std::string& path, const std::string& rawQuery,
                     const std::string& clientAddress = "");

  // The known ports ("Name; lat; lon" lines of ports.txt). Registration needs them.
  void SetPorts(const std::vector<std::pair<std::string, std::pair<double, double>>>& ports);
  // Reads ports.txt; returns the number of ports read. EInOutError when it cannot be read.
  int LoadPorts(const std::string& path);

  const TRegattaSettings& Settings() const { return fSettings; }

  // The registration and login checks, as the client makes them; "" when the text passes.
  static bool IsNameSafe(char c);
  static bool BoatNameChars(const std::string& s);
  static bool PersonNameChars(const std::string& utf8);
  static bool EmailChars(const std::string& s);

 private:
  THttpAnswer RegBoat(const std::string& q, const std::string& address);
  THttpAnswer Login(const std::string& q, const std::string& address);
  THttpAnswer GetRaces(const std::string& q);
  THttpAnswer Enroll(const std::string& q, const std::string& address);
  THttpAnswer GetRanking(const std::string& q);
  THttpAnswer PutPoint(const std::string& q);
  // The verdict of the speed and polar checks on a jump from the boat's last accepted position.
  struct TJumpCheck {
    double fAllowedNm = 0, fJumpNm = 0;
    bool fTooFast = false;
  };
  TJumpCheck CheckJump(const TBoatRecord& boat, double lat, double lon, TDateTime now);
  THttpAnswer GetGates(const std::string& q);
  THttpAnswer GateCrossed(const std::string& q);
  THttpAnswer GetWinds(const std::string& q);
  THttpAnswer WindGrid(const std::string& q, const std::string& address);

  // The boat and its live session when the digest of the request matches; false otherwise.
  bool CheckPlay(const std::string& boatName, const std::string& tag,
                 const std::string& digestQuery, const std::string& sk, TBoatRecord& boat,
                 TTARVSession& session, int64_t& reportSeq);
  // A play request that passed: its fields, the boat that sent it and the boat's session.
  struct TPlayRequest {
    TDecodedQuery d;
    TBoatRecord boat;
    TTARVSession session;
    int64_t reportSeq = 0;  // the session's highest report number so far
  };
  // Every play handler opens with this: decodes the request (boat first, digest last) into
  // `play` and checks it with CheckPlay. Empty when it passes; otherwise the answer that refuses
  // it ("<what> malformed" or an invalid key).
  std::optional<THttpAnswer> DecodePlay(const std::string& q, QueryForm form,
                                        const std::vector<std::string>& markers,
                                        const std::string& tag, const std::string& what,
                                        TPlayRequest& play);
  const TTARVSecretAgent& Agent() const;
  // The text after "sk:" of the session's ".cgi" answers, signed once per session.
  std::string LineSignature(const TTARVSession& session);

  // The boat lines of a race, best first, and the boat's rank (0 when not in it).
  struct TRanked {
    TEntryRecord fEntry;
    double fDistToNextNm = 0.0;
    int fGateCount = 0;
  };
  // The ranking is reused for up to a second (every report of a race answers with it); gate
  // crossings and enrolments drop it at once.
  std::vector<TRanked> Ranking(const TRaceRecord& race);
  void DropRanking(int64_t raceId);
  static std::string BoatLine(const TRanked& r, int rank);
  // The race the boat sails in, when it is not closed at `now`.
  bool CurrentRace(const TBoatRecord& boat, TDateTime now, TRaceRecord& race);
  std::vector<TGateRecord> EnsureCoinGates(const TBoatRecord& boat, TDateTime now);

  TRegattaSettings fSettings;
  TTARVKeyPair fKey;
  IRegattaStore& fStore;
  const IWindSource& fWind;
  TLandChecker* fLand;
  TServiceConfig fConfig;
  std::vector<std::pair<std::string, std::pair<double, double>>> fPorts;
  TPasswordHash fDummyHash;  // what a login of an unknown boat is checked against
  uint64_t fInstance;        // this service among all made in the process
  TSignatureCache fSignatures;
  TSpeedBudgets fSpeedBudgets;
  // Shared by every instance on the store; addresses keyed by AddressThrottleKey.
  TSharedRateLimiter fLoginFailures;  // by boat name, lower case
  TSharedRateLimiter fAuthAttempts;   // by client address
  TSharedRateLimiter fWindGrids;      // by client address
  TSharedRateLimiter fEnrolByAddress;
  TSharedRateLimiter fEnrolByBoat;    // by boat name, lower case
  TSharedRateLimiter fGateLists;      // by boat name, lower case
  std::mutex fRaceMutex;     // one race is scheduled per venue and boundary
  std::mutex fCoinMutex;     // coin gates near a position are made once
  struct TCachedRanking {
    double fMilliseconds = 0;  // Clock().Milliseconds() when computed
    std::vector<TRanked> fRanked;
  };
  std::mutex fRankingMutex;
  std::map<int64_t, TCachedRanking> fRankings;
};

// The answer texts: name=value lines, each followed by CR LF.
std::string JoinAnswerLines(const std::vector<std::string>& lines);
// "yyyy-mm-dd hh:nn:ss" of a UTC time (0 gives "").
std::string AnswerDateTime(TDateTime t);
