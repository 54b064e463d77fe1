#pragma once
// The store of a deployment with several server instances: one PostgreSQL database that every
// instance shares, so that any instance can answer any request (sessions, races, entries, gates,
// crossings and coins all live there).
//
// Writes take the same path as the embedded store (write_batcher.h): a writer connection takes
// every write queued on it, runs them in one transaction and commits before it wakes the requests
// that queued them (a few writers side by side, each request on the next), so a request is
// answered after its row is durable and many writers share one commit. A batch that meets a
// deadlock with another instance's batch is tried again; a batch that fails otherwise is run
// again one write at a time (on a fresh connection when the old one broke), so one bad write
// does not undo the others. Reads use a bounded pool of connections of their own.
//
// What must hold across instances is held by the database: a boat name once (unique index on the
// lower-case name), one race per venue and start (unique race name), a gate paid once per boat
// (primary key of the crossings), coin gate ids handed out under a transaction lock.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/regatta_store.h"
#include "server/write_batcher.h"
#include "util/errors.h"

struct TPgConnection;  // a libpq connection and the statements prepared on it

class EPostgresError : public Exception {
 public:
  EPostgresError(const std::string& message, std::string sqlState = {})
      : Exception(message), fSqlState(std::move(sqlState)) {}
  const std::string& SqlState() const { return fSqlState; }

 private:
  std::string fSqlState;  // five-character SQLSTATE, empty when the server sent none
};

// True when the store setting names a PostgreSQL database ("postgresql://...", "postgres://..."
// or a "key=value" connection string) rather than an SQLite file.
bool IsPostgresConnString(const std::string& store);

class TPostgresStore final : public IRegattaStore {
 public:
  // Connects, creates or migrates the schema (one instance at a time) and starts the writer.
  // maxReaders bounds the read connections this instance opens. EPostgresError on failure.
  // writers: connections that commit batches side by side (the database's group commit
  // covers them). Two, not more: with three instances on one database, four each made every
  // commit carry a third as many reports, and the database spent about twice the processor
  // time per report for no more reports a second; one instance answers as many with two.
  explicit TPostgresStore(const std::string& connString, int maxReaders = 32, int writers = 2);
  ~TPostgresStore() override;
  TPostgresStore(const TPostgresStore&) = delete;
  TPostgresStore& operator=(const TPostgresStore&) = delete;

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
  // The schema version the database is at after the constructor.
  static int SchemaVersion();

 public:
  // A position report queued in a writer's batch, written with the others of the batch.
  struct TPendingReport {
    const TPositionReport* fReport;
    int64_t* fId;
  };

 private:
  using TBatcher = TWriteBatcher<TPgConnection>;
  struct TWriter {
    TPgConnection* fDb = nullptr;
    std::unique_ptr<TBatcher> fBatcher;
    std::vector<TPendingReport> fReports;  // the writer thread's own
  };
  TWriter& NextWriter();
  // Writes the reports queued so far in the writer's transaction as one statement.
  void FlushReports(TWriter& writer, TPgConnection* db);
  // Queues the write on the next writer and waits for its commit.
  void Write(std::function<void(TPgConnection*)> work);
  // Runs the write in a transaction of its own on a pooled connection: for the writes that lock
  // rows another instance's write may want too (gate crossings, coin gate ids, races), so that
  // no lock is held for a whole batch and no two batches wait on each other.
  void WriteAlone(const std::function<void(TPgConnection*)>& work);
  void RunBatch(TWriter& writer, const std::vector<TBatcher::TJob*>& batch);
  // The play requests' lookups of boat and session take the writers' queue and wake-ups, on a
  // connection of their own, outside any transaction: whatever waits when a query starts is
  // answered by that one query (a round trip and a wake-up of the database for many requests).
  // A lookup queued before the query began sees every commit made before it was queued.
  struct TLookup {
    const std::string* fName;
    std::optional<TBoatAndSession>* fOut;
  };
  void RunLookups(const std::vector<TBatcher::TJob*>& batch);
  std::unique_ptr<TBatcher> fLookups;
  TPgConnection* fLookupDb = nullptr;
  std::vector<TLookup> fLookupBatch;  // the lookup thread's own

  class TReader {
   public:
    explicit TReader(TPostgresStore& store);
    ~TReader();
    TPgConnection* db() const { return fDb; }

   private:
    TPostgresStore& fStore;
    TPgConnection* fDb;
  };
  TPgConnection* Connect() const;
  // A usable connection of the writer (reconnects after a broken one).
  TPgConnection* WriterConnection(TWriter& writer);
  void Migrate(TPgConnection* db);

  std::string fConnString;
  int fMaxReaders;
  std::vector<std::unique_ptr<TWriter>> fWriters;
  std::atomic<unsigned> fNextWriter{0};
  std::atomic<int64_t> fCommits{0};

  std::mutex fPoolMutex;
  std::condition_variable fPoolCv;
  std::vector<TPgConnection*> fIdle;
  int fOpenReaders = 0;
};
