#pragma once
// The embedded store: one SQLite file in WAL mode.
//
// Writes go through one writer thread (write_batcher.h) that takes every queued write, runs them
// in a single transaction (each inside its own savepoint, so one failing write does not undo the
// others), commits with synchronous=FULL and only then wakes the requests that queued them: a
// request is answered after its row is on disk, and a few hundred concurrent writers share each
// fsync.
// Reads run on pooled connections of their own, concurrently with the writer (WAL). The boat and
// session of a play request usually come from memory (sqlite_boat_cache.h).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/regatta_store.h"
#include "server/sqlite_boat_cache.h"
#include "server/write_batcher.h"
#include "util/errors.h"

struct sqlite3;

class ESqliteError : public Exception {
 public:
  using Exception::Exception;
};

class TSqliteStore final : public IRegattaStore {
 public:
  // Opens (creating when missing) the database file and its schema. ESqliteError on failure.
  explicit TSqliteStore(const std::string& path);
  ~TSqliteStore() override;
  TSqliteStore(const TSqliteStore&) = delete;
  TSqliteStore& operator=(const TSqliteStore&) = delete;

  bool AddBoat(TBoatRecord& boat) override;
  std::optional<TBoatRecord> FindBoat(const std::string& name) override;
  std::optional<TBoatRecord> FindBoatById(int64_t id) override;
  void SetPosition(int64_t boatId, double lat, double lon, TDateTime t) override;
  void OpenSession(const TSessionRecord& session) override;
  std::optional<TSessionRecord> FindSession(int64_t boatId) override;
  std::optional<TBoatAndSession> FindBoatAndSession(const std::string& name) override;
  int64_t AddReport(const TPositionReport& report) override;
  std::vector<TPositionReport> ReportsSince(int64_t boatId, TDateTime since) override;
  int64_t CountReports() override;
  bool HasReport(int64_t reportId) override;
  std::optional<TRaceRecord> OpenRaceAt(const std::string& venue, TDateTime now) override;
  bool AddRace(TRaceRecord& race, std::vector<TGateRecord>& gates) override;
  std::optional<TRaceRecord> FindRace(int64_t raceId) override;
  std::optional<TRaceRecord> FindRaceByName(const std::string& name) override;
  std::vector<TRaceRecord> CurrentRaces(TDateTime now) override;
  void Enroll(int64_t boatId, int64_t raceId, double lat, double lon, TDateTime now) override;
  std::vector<TEntryRecord> RaceEntries(int64_t raceId) override;
  std::vector<TGateRecord> RaceGates(int64_t raceId) override;
  std::vector<TGateRecord> CoinGatesNear(double lat, double lon, double halfBoxDeg,
                                         TDateTime now) override;
  bool AddCoinGates(std::vector<TGateRecord>& gates, TDateTime now,
                    const TCoinGateIdAssigner& assign) override;
  int CountCoinGatesOf(int64_t boatId, TDateTime now) override;
  std::optional<TGateRecord> FindGate(int32_t gateId, const std::string& token) override;
  bool CrossGate(const TCrossing& crossing, int64_t& coins) override;
  void UpdateThrottle(const std::string& key,
                      const std::function<void(TThrottleRecord&)>& update) override;
  void PruneThrottles(TDateTime before) override;

  // Number of commits the writer made (each covers one or more writes).
  int64_t CommitCount() const;

 private:
  using TBatcher = TWriteBatcher<sqlite3>;
  // Queues a write and waits until the transaction that holds it has committed. Rethrows what
  // the write threw.
  void Write(std::function<void(sqlite3*)> work) { fBatcher->Write(std::move(work)); }
  void RunBatch(const std::vector<TBatcher::TJob*>& batch);
  void RunBatchJobByJob(const std::vector<TBatcher::TJob*>& batch);

  // A read connection from the pool, given back by the guard.
  class TReader {
   public:
    explicit TReader(TSqliteStore& store);
    ~TReader();
    sqlite3* db() const { return fDb; }

   private:
    TSqliteStore& fStore;
    sqlite3* fDb;
  };
  sqlite3* Open() const;

  std::string fPath;
  sqlite3* fWriterDb = nullptr;
  // Kept by the writer thread while it runs a batch: what its reports change.
  std::vector<TBoatStateCache::TReportEffect> fBatchEffects;
  std::unique_ptr<TBoatStateCache> fBoats;
  std::atomic<int64_t> fCommits{0};
  std::unique_ptr<TBatcher> fBatcher;

  std::mutex fPoolMutex;
  std::vector<sqlite3*> fReaders;
};
