#pragma once
// The regatta server's store: boats, sessions, position reports, races, entries, gates and gate
// crossings. The interface is small and speaks in whole operations (each one atomic), so that a
// second implementation (a database server) can stand next to the embedded SQLite one.
//
// Units and frames: latitude degrees north; longitude degrees WEST-positive (the system's
// convention); times are TDateTime in UTC; speeds knots; courses and wind directions degrees.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/date_time.h"

struct TBoatRecord {
  int64_t fId = 0;
  std::string fName;  // unique, compared without regard to case
  std::string fFirstName, fLastName, fEmail, fPort;
  std::string fPasswordSalt;  // random bytes
  std::string fPasswordHash;  // PBKDF2-HMAC-SHA256 of the password with the salt
  int fPasswordIterations = 0;
  double fLat = 0.0, fLon = 0.0;  // last accepted position
  double fSOG = 0.0, fCOG = 0.0;  // knots, degrees, of the last accepted report
  TDateTime fPosTime = 0.0;       // time of the last accepted position (0: never reported)
  int64_t fCoins = 0;
  int64_t fRaceId = 0;  // current race, 0 = none
  TDateTime fCreated = 0.0;
};

struct TSessionRecord {
  int64_t fBoatId = 0;
  std::string fServerToken;
  std::string fClientToken;  // empty for the session a registration opens
  TDateTime fExpires = 0.0;
  std::string fAddress;      // the client address that opened it
  int64_t fReportSeq = 0;    // the highest position report number the session has sent
};

// What the server made of a position report.
enum TReportStatus : int { rsAccepted = 0, rsOnLand = 1, rsTooFast = 2 };

struct TPositionReport {
  int64_t fId = 0;
  int64_t fBoatId = 0;
  TDateTime fTime = 0.0;  // server receive time, UTC
  double fLat = 0.0, fLon = 0.0;
  double fTWS = 0.0, fTWD = 0.0, fTWA = 0.0, fSOG = 0.0, fCOG = 0.0;
  int fSailNumber = 0;
  TReportStatus fStatus = rsAccepted;
  int64_t fRaceId = 0;
  int64_t fSequence = 0;  // the client's number of the report in its session (0: none sent)
};

struct TRaceRecord {
  int64_t fId = 0;
  std::string fName;
  std::string fVenue;
  TDateTime fStart = 0.0, fClose = 0.0;
  int fBoatCount = 0;  // filled by the listing queries
};

struct TEntryRecord {
  TBoatRecord fBoat;
  int fGatesPassed = 0;
  TDateTime fFinishTime = 0.0;  // 0 = not finished
  TDateTime fEnrolled = 0.0;
};

enum TGateKind : int { gkCoin = 0, gkRace = 1 };

struct TGateRecord {
  int64_t fKey = 0;     // store key
  int32_t fGateID = 0;  // wire id: coin gates 1..9999, race gates 10000 + sequence index
  std::string fToken;
  TGateKind fKind = gkCoin;
  int64_t fRaceId = 0;  // race gates
  int fSeq = 0;         // race gates: 1, 2, 3 ...
  double fLat = 0.0, fLon = 0.0;
  int fOrientation = -1;  // degrees; -1: the client derives it from the id
  int fLineLen = 100;     // metres
  std::string fName;
  int fCoins = 0;            // face value paid once per boat
  TDateTime fExpires = 0.0;  // coin gates; 0 = never
  int64_t fOwner = 0;        // coin gates: the boat they were placed for
};

// One gate crossing as the service decided it: what the boat is paid and, for a race gate, where
// its entry stands afterwards. The store records it only if the boat never crossed that gate.
struct TCrossing {
  int64_t fBoatId = 0;
  int64_t fGateKey = 0;
  TDateTime fTime = 0.0;
  int fCoins = 0;
  int64_t fRaceId = 0;          // 0: a coin gate, no entry changes
  int fGatesPassed = 0;         // the entry's gates passed after this crossing
  TDateTime fFinishTime = 0.0;  // the entry's finish time after it (0: not finished)
};

// One throttle's state, kept where every server instance sees it.
struct TThrottleRecord {
  bool fKnown = false;  // false: no row yet
  double fTokens = 0;
  TDateTime fTime = 0;  // of fTokens
};

// Gives each new coin gate its wire id, knowing the ids of the live ones; false when none is free.
using TCoinGateIdAssigner =
    std::function<bool(const std::vector<int32_t>& liveIds, std::vector<TGateRecord>& gates)>;

class IRegattaStore {
 public:
  virtual ~IRegattaStore() = default;

  // False when a boat of that name (any case) exists. Sets boat.fId on success.
  virtual bool AddBoat(TBoatRecord& boat) = 0;
  virtual std::optional<TBoatRecord> FindBoat(const std::string& name) = 0;
  virtual std::optional<TBoatRecord> FindBoatById(int64_t id) = 0;

  // Moves the boat (login: the boat is where the server last knew it, from now on).
  virtual void SetPosition(int64_t boatId, double lat, double lon, TDateTime t) = 0;

  // Opens the boat's session, ending every earlier one of that boat.
  virtual void OpenSession(const TSessionRecord& session) = 0;
  virtual std::optional<TSessionRecord> FindSession(int64_t boatId) = 0;
  // The boat by name and its session (absent when it has none), in one read where the store can:
  // every play request starts with both.
  struct TBoatAndSession {
    TBoatRecord boat;
    std::optional<TSessionRecord> session;
  };
  virtual std::optional<TBoatAndSession> FindBoatAndSession(const std::string& name) {
    auto b = FindBoat(name);
    if (!b) return std::nullopt;
    TBoatAndSession out{std::move(*b), std::nullopt};
    out.session = FindSession(out.boat.fId);
    return out;
  }

  // Stores the report; when it is accepted the boat's position, speed and course follow it; a
  // report number (fSequence) becomes the session's fReportSeq.
  // Returns the report's id once it is durable.
  virtual int64_t AddReport(const TPositionReport& report) = 0;
  // The boat's reports received at or after `since`, oldest first.
  virtual std::vector<TPositionReport> ReportsSince(int64_t boatId, TDateTime since) = 0;
  virtual int64_t CountReports() = 0;
  virtual bool HasReport(int64_t reportId) = 0;

  // Races. OpenRaceAt: the race of the venue that has not started at `now`, if any.
  virtual std::optional<TRaceRecord> OpenRaceAt(const std::string& venue, TDateTime now) = 0;
  // Creates the race and its gates (the gates' fRaceId is set). Sets race.fId. False, adding
  // nothing, when a race of that name exists already (another server instance made it first).
  virtual bool AddRace(TRaceRecord& race, std::vector<TGateRecord>& gates) = 0;
  virtual std::optional<TRaceRecord> FindRace(int64_t raceId) = 0;
  virtual std::optional<TRaceRecord> FindRaceByName(const std::string& name) = 0;
  // Races not closed at `now`, with their boat counts, by start time.
  virtual std::vector<TRaceRecord> CurrentRaces(TDateTime now) = 0;
  // Enters the boat (leaving its earlier race) and moves it to the start position.
  virtual void Enroll(int64_t boatId, int64_t raceId, double lat, double lon, TDateTime now) = 0;
  virtual std::vector<TEntryRecord> RaceEntries(int64_t raceId) = 0;

  // Gates.
  virtual std::vector<TGateRecord> RaceGates(int64_t raceId) = 0;
  // Coin gates alive at `now` inside the box around the position (degrees).
  virtual std::vector<TGateRecord> CoinGatesNear(double lat, double lon, double halfBoxDeg,
                                                 TDateTime now) = 0;
  // Forgets the coin gates expired at `now`, then adds `gates` with the ids `assign` gives them
  // (one instance at a time, so no two live gates share an id). False, adding nothing, when
  // `assign` finds no free id.
  virtual bool AddCoinGates(std::vector<TGateRecord>& gates, TDateTime now,
                            const TCoinGateIdAssigner& assign) = 0;
  // Coin gates placed for the boat that are alive at `now`.
  virtual int CountCoinGatesOf(int64_t boatId, TDateTime now) = 0;
  virtual std::optional<TGateRecord> FindGate(int32_t gateId, const std::string& token) = 0;
  // Records the crossing, adds its coins to the boat and sets its entry as given, when the boat
  // has not crossed that gate before (in one transaction). False when it had. Returns the
  // boat's coin total in `coins`.
  virtual bool CrossGate(const TCrossing& crossing, int64_t& coins) = 0;

  // Throttles shared by the instances: runs `update` on the state of `key` and keeps what it
  // leaves there, in one transaction (no other instance changes that key in between; `update`
  // may run again when the transaction is retried).
  virtual void UpdateThrottle(const std::string& key,
                              const std::function<void(TThrottleRecord&)>& update) = 0;
  // Forgets the throttles last changed before `before`.
  virtual void PruneThrottles(TDateTime before) = 0;
};
