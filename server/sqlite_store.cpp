#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS boats (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  first_name TEXT, last_name TEXT, email TEXT, port TEXT,
  pw_salt BLOB NOT NULL, pw_hash BLOB NOT NULL, pw_iterations INTEGER NOT NULL,
  lat REAL, lon REAL, sog REAL DEFAULT 0, cog REAL DEFAULT 0, pos_time REAL DEFAULT 0,
  coins INTEGER DEFAULT 0, race_id INTEGER DEFAULT 0, created REAL);
CREATE TABLE IF NOT EXISTS sessions (
  boat_id INTEGER PRIMARY KEY, server_token TEXT NOT NULL, client_token TEXT NOT NULL,
  expires REAL NOT NULL, address TEXT NOT NULL DEFAULT '',
  report_seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS reports (
  id INTEGER PRIMARY KEY, boat_id INTEGER NOT NULL, t REAL NOT NULL, lat REAL, lon REAL,
  tws REAL, twd REAL, twa REAL, sog REAL, cog REAL, sail INTEGER, status INTEGER,
  race_id INTEGER);
CREATE INDEX IF NOT EXISTS reports_boat_time ON reports(boat_id, t);
CREATE TABLE IF NOT EXISTS races (
  id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, venue TEXT NOT NULL, tstart REAL NOT NULL,
  tclose REAL NOT NULL);
CREATE INDEX IF NOT EXISTS races_venue ON races(venue, tstart);
CREATE TABLE IF NOT EXISTS entries (
  race_id INTEGER NOT NULL, boat_id INTEGER NOT NULL, gates_passed INTEGER DEFAULT 0,
  finish_time REAL DEFAULT 0, enrolled REAL, PRIMARY KEY (race_id, boat_id));
CREATE TABLE IF NOT EXISTS gates (
  gkey INTEGER PRIMARY KEY, gate_id INTEGER NOT NULL, token TEXT NOT NULL UNIQUE,
  kind INTEGER NOT NULL, race_id INTEGER DEFAULT 0, seq INTEGER DEFAULT 0, lat REAL, lon REAL,
  orientation INTEGER, line_len INTEGER, name TEXT, coins INTEGER, expires REAL DEFAULT 0,
  owner INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS gates_race ON gates(race_id, seq);
CREATE INDEX IF NOT EXISTS gates_coin ON gates(kind, lat, lon);
CREATE TABLE IF NOT EXISTS crossings (
  boat_id INTEGER NOT NULL, gkey INTEGER NOT NULL, t REAL, coins INTEGER,
  PRIMARY KEY (boat_id, gkey));
CREATE TABLE IF NOT EXISTS throttles (key TEXT PRIMARY KEY, tokens REAL NOT NULL, t REAL NOT NULL);
)sql";

void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw ESqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  }
}

void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw ESqliteError(std::string("sqlite: ") + msg);
  }
}

// The statements each connection has prepared, kept for its next use: preparing costs more than
// running most of these one-row statements. A connection is used by one thread at a time (the
// writer, or a pooled reader), so only the registry of connections needs a lock.
class TStatementCache {
 public:
  static TStatementCache& Of(sqlite3* db) {
    {
      std::shared_lock<std::shared_mutex> lock(gMutex);
      auto it = gCaches.find(db);
      if (it != gCaches.end()) return *it->second;
    }
    std::unique_lock<std::shared_mutex> lock(gMutex);
    auto& slot = gCaches[db];
    if (!slot) slot.reset(new TStatementCache);
    return *slot;
  }
  // Finalizes the connection's statements (before it closes).
  static void Forget(sqlite3* db) {
    std::unique_ptr<TStatementCache> cache;
    {
      std::unique_lock<std::shared_mutex> lock(gMutex);
      auto it = gCaches.find(db);
      if (it == gCaches.end()) return;
      cache = std::move(it->second);
      gCaches.erase(it);
    }
    for (auto& [sql, free] : cache->fFree) {
      for (sqlite3_stmt* st : free) sqlite3_finalize(st);
    }
  }
  sqlite3_stmt* Take(sqlite3* db, const char* sql) {
    auto it = fFree.find(std::string_view(sql));
    if (it != fFree.end() && !it->second.empty()) {
      sqlite3_stmt* st = it->second.back();
      it->second.pop_back();
      return st;
    }
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr),
          "prepare");
    return st;
  }
  void Give(sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    const std::string_view sql = sqlite3_sql(st);
    auto it = fFree.find(sql);
    if (it == fFree.end()) it = fFree.emplace(std::string(sql), std::vector<sqlite3_stmt*>{}).first;
    it->second.push_back(st);
  }

 private:
  // Looked up by the text without copying it (every statement of every request comes here).
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>, THash, std::equal_to<>> fFree;
  static std::shared_mutex gMutex;
  static std::unordered_map<sqlite3*, std::unique_ptr<TStatementCache>> gCaches;
};
std::shared_mutex TStatementCache::gMutex;
std::unordered_map<sqlite3*, std::unique_ptr<TStatementCache>> TStatementCache::gCaches;

void CloseConnection(sqlite3* db) {
  TStatementCache::Forget(db);
  sqlite3_close(db);
}

// One prepared statement; values are always bound, never pasted into the SQL text.
class TStmt {
 public:
  TStmt(sqlite3* db, const char* sql)
      : fDb(db), fCache(TStatementCache::Of(db)), fStmt(fCache.Take(db, sql)) {}
  TStmt(sqlite3* db, const std::string& sql) : TStmt(db, sql.c_str()) {}
  ~TStmt() { fCache.Give(fStmt); }
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;

  TStmt& Bind(int i, int64_t v) {
    sqlite3_bind_int64(fStmt, i, v);
    return *this;
  }
  TStmt& Bind(int i, int v) { return Bind(i, static_cast<int64_t>(v)); }
  TStmt& Bind(int i, double v) {
    sqlite3_bind_double(fStmt, i, v);
    return *this;
  }
  TStmt& Bind(int i, const std::string& v) {
    sqlite3_bind_text(fStmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  TStmt& BindBlob(int i, const std::string& v) {
    sqlite3_bind_blob(fStmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    int rc = sqlite3_step(fStmt);
    if (rc == SQLITE_ROW) return true;
    Check(fDb, rc, "step");
    return false;
  }
  int64_t Int(int c) const { return sqlite3_column_int64(fStmt, c); }
  bool IsNull(int c) const { return sqlite3_column_type(fStmt, c) == SQLITE_NULL; }
  double Real(int c) const { return sqlite3_column_double(fStmt, c); }
  std::string Text(int c) const {
    const void* p = sqlite3_column_blob(fStmt, c);
    int n = sqlite3_column_bytes(fStmt, c);
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
  }

 private:
  sqlite3* fDb;
  TStatementCache& fCache;
  sqlite3_stmt* fStmt = nullptr;
};

// Statements without results (transactions, savepoints), prepared once per connection.
void Run(sqlite3* db, const char* sql) {
  TStmt s(db, sql);
  s.Step();
}

const char* kBoatColumns =
    "id, name, first_name, last_name, email, port, pw_salt, pw_hash, pw_iterations, lat, lon, "
    "sog, cog, pos_time, coins, race_id, created";

const char* kBoatColumnsB =
    "b.id, b.name, b.first_name, b.last_name, b.email, b.port, b.pw_salt, b.pw_hash, "
    "b.pw_iterations, b.lat, b.lon, b.sog, b.cog, b.pos_time, b.coins, b.race_id, b.created";

TBoatRecord ReadBoat(const TStmt& s, int c0 = 0) {
  TBoatRecord b;
  b.fId = s.Int(c0 + 0);
  b.fName = s.Text(c0 + 1);
  b.fFirstName = s.Text(c0 + 2);
  b.fLastName = s.Text(c0 + 3);
  b.fEmail = s.Text(c0 + 4);
  b.fPort = s.Text(c0 + 5);
  b.fPasswordSalt = s.Text(c0 + 6);
  b.fPasswordHash = s.Text(c0 + 7);
  b.fPasswordIterations = static_cast<int>(s.Int(c0 + 8));
  b.fLat = s.Real(c0 + 9);
  b.fLon = s.Real(c0 + 10);
  b.fSOG = s.Real(c0 + 11);
  b.fCOG = s.Real(c0 + 12);
  b.fPosTime = s.Real(c0 + 13);
  b.fCoins = s.Int(c0 + 14);
  b.fRaceId = s.Int(c0 + 15);
  b.fCreated = s.Real(c0 + 16);
  return b;
}

const char* kGateColumns =
    "gkey, gate_id, token, kind, race_id, seq, lat, lon, orientation, line_len, name, coins, "
    "expires, owner";

// Columns a store made by an older server lacks: added on opening.
const char* kAddedColumns[][2] = {
    {"sessions", "address TEXT NOT NULL DEFAULT ''"},
    {"sessions", "report_seq INTEGER NOT NULL DEFAULT 0"},
    {"gates", "owner INTEGER NOT NULL DEFAULT 0"},
};

bool HasColumn(sqlite3* db, const std::string& table, const std::string& column) {
  TStmt s(db, ("PRAGMA table_info(" + table + ")").c_str());
  while (s.Step()) {
    if (s.Text(1) == column) return true;
  }
  return false;
}

void AddMissingColumns(sqlite3* db) {
  for (const auto& [table, definition] : kAddedColumns) {
    const std::string def = definition;
    if (!HasColumn(db, table, def.substr(0, def.find(' ')))) {
      Exec(db, ("ALTER TABLE " + std::string(table) + " ADD COLUMN " + def).c_str());
    }
  }
}

TGateRecord ReadGate(const TStmt& s) {
  TGateRecord g;
  g.fKey = s.Int(0);
  g.fGateID = static_cast<int32_t>(s.Int(1));
  g.fToken = s.Text(2);
  g.fKind = static_cast<TGateKind>(s.Int(3));
  g.fRaceId = s.Int(4);
  g.fSeq = static_cast<int>(s.Int(5));
  g.fLat = s.Real(6);
  g.fLon = s.Real(7);
  g.fOrientation = static_cast<int>(s.Int(8));
  g.fLineLen = static_cast<int>(s.Int(9));
  g.fName = s.Text(10);
  g.fCoins = static_cast<int>(s.Int(11));
  g.fExpires = s.Real(12);
  g.fOwner = s.Int(13);
  return g;
}

TRaceRecord ReadRace(const TStmt& s) {
  TRaceRecord r;
  r.fId = s.Int(0);
  r.fName = s.Text(1);
  r.fVenue = s.Text(2);
  r.fStart = s.Real(3);
  r.fClose = s.Real(4);
  r.fBoatCount = static_cast<int>(s.Int(5));
  return r;
}

const char* kRaceSelect =
    "SELECT r.id, r.name, r.venue, r.tstart, r.tclose, "
    "(SELECT COUNT(*) FROM entries e WHERE e.race_id = r.id) FROM races r ";

void InsertGate(sqlite3* db, TGateRecord& g) {
  TStmt s(db,
          "INSERT INTO gates (gate_id, token, kind, race_id, seq, lat, lon, orientation, "
          "line_len, name, coins, expires, owner) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
  s.Bind(1, g.fGateID).Bind(2, g.fToken).Bind(3, static_cast<int>(g.fKind)).Bind(4, g.fRaceId);
  s.Bind(5, g.fSeq).Bind(6, g.fLat).Bind(7, g.fLon).Bind(8, g.fOrientation).Bind(9, g.fLineLen);
  s.Bind(10, g.fName).Bind(11, g.fCoins).Bind(12, g.fExpires).Bind(13, g.fOwner);
  s.Step();
  g.fKey = sqlite3_last_insert_rowid(db);
}

}  // namespace

namespace {
// Before the library's first use: no count of allocated memory. Counting takes one lock for the
// whole process on every allocation, which hundreds of request threads then queue on.
const bool kSqliteConfigured = [] {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused harmlessly once the library runs
  return true;
}();
}  // namespace

sqlite3* TSqliteStore::Open() const {
  (void)kSqliteConfigured;
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(fPath.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw ESqliteError("cannot open store " + fPath + ": " + msg);
  }
  sqlite3_busy_timeout(db, 10000);
  return db;
}

TSqliteStore::TSqliteStore(const std::string& path) : fPath(path) {
  fWriterDb = Open();
  try {
    Exec(fWriterDb, "PRAGMA journal_mode=WAL");
    Exec(fWriterDb, "PRAGMA synchronous=FULL");
    Exec(fWriterDb, kSchema);
    AddMissingColumns(fWriterDb);
  } catch (...) {
    CloseConnection(fWriterDb);
    throw;
  }
  fBoats = std::make_unique<TBoatStateCache>(fWriterDb);
  fBatcher = std::make_unique<TBatcher>([this](const auto& batch) { RunBatch(batch); });
}

TSqliteStore::~TSqliteStore() {
  fBatcher->Stop();
  CloseConnection(fWriterDb);
  for (sqlite3* db : fReaders) CloseConnection(db);
}

int64_t TSqliteStore::CommitCount() const { return fCommits.load(); }

void TSqliteStore::RunBatch(const std::vector<TBatcher::TJob*>& batch) {
  // Jobs rarely fail: the batch first runs as one plain transaction. When a job throws, it is
  // rolled back whole and run again job by job, each in its own savepoint, so the others still
  // commit (a job only writes rows and its own results, so running it again is the same).
  std::exception_ptr commitError;
  bool jobFailed = false;
  fBatchEffects.clear();
  try {
    Run(fWriterDb, "BEGIN IMMEDIATE");
    for (TBatcher::TJob* job : batch) {
      try {
        job->fWork(fWriterDb);
      } catch (...) {
        jobFailed = true;
        break;
      }
    }
    if (!jobFailed) Run(fWriterDb, "COMMIT");
  } catch (...) {
    commitError = std::current_exception();
  }
  if (jobFailed || commitError) sqlite3_exec(fWriterDb, "ROLLBACK", nullptr, nullptr, nullptr);
  if (jobFailed) return RunBatchJobByJob(batch);
  ++fCommits;
  // Every job a report: the cache follows them; anything else, and a failed commit, empties it.
  fBoats->Committed(fBatchEffects, !commitError && fBatchEffects.size() == batch.size());
  for (TBatcher::TJob* job : batch) job->fError = commitError;
}

void TSqliteStore::RunBatchJobByJob(const std::vector<TBatcher::TJob*>& batch) {
  std::vector<std::exception_ptr> errors(batch.size());
  std::exception_ptr commitError;
  try {
    Run(fWriterDb, "BEGIN IMMEDIATE");
    for (size_t i = 0; i < batch.size(); ++i) {
      Run(fWriterDb, "SAVEPOINT job");
      try {
        batch[i]->fWork(fWriterDb);
        Run(fWriterDb, "RELEASE job");
      } catch (...) {
        errors[i] = std::current_exception();
        Run(fWriterDb, "ROLLBACK TO job");
        Run(fWriterDb, "RELEASE job");
      }
    }
    Run(fWriterDb, "COMMIT");
  } catch (...) {
    commitError = std::current_exception();
    sqlite3_exec(fWriterDb, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  ++fCommits;
  fBoats->Committed({}, false);
  for (size_t i = 0; i < batch.size(); ++i) batch[i]->fError = commitError ? commitError : errors[i];
}

TSqliteStore::TReader::TReader(TSqliteStore& store) : fStore(store), fDb(nullptr) {
  {
    std::lock_guard<std::mutex> lock(store.fPoolMutex);
    if (!store.fReaders.empty()) {
      fDb = store.fReaders.back();
      store.fReaders.pop_back();
    }
  }
  if (!fDb) fDb = store.Open();
}

TSqliteStore::TReader::~TReader() {
  std::lock_guard<std::mutex> lock(fStore.fPoolMutex);
  fStore.fReaders.push_back(fDb);
}

bool TSqliteStore::AddBoat(TBoatRecord& boat) {
  bool added = false;
  Write([&](sqlite3* db) {
    TStmt s(db,
            "INSERT OR IGNORE INTO boats (name, first_name, last_name, email, port, pw_salt, "
            "pw_hash, pw_iterations, lat, lon, pos_time, coins, race_id, created) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,?)");
    s.Bind(1, boat.fName).Bind(2, boat.fFirstName).Bind(3, boat.fLastName).Bind(4, boat.fEmail);
    s.Bind(5, boat.fPort).BindBlob(6, boat.fPasswordSalt).BindBlob(7, boat.fPasswordHash);
    s.Bind(8, boat.fPasswordIterations).Bind(9, boat.fLat).Bind(10, boat.fLon);
    s.Bind(11, boat.fPosTime).Bind(12, boat.fCoins).Bind(13, boat.fCreated);
    s.Step();
    added = sqlite3_changes(db) == 1;
    if (added) boat.fId = sqlite3_last_insert_rowid(db);
  });
  return added;
}

std::optional<TBoatRecord> TSqliteStore::FindBoat(const std::string& name) {
  TReader r(*this);
  static const std::string sql = std::string("SELECT ") + kBoatColumns + " FROM boats WHERE name = ?";
  TStmt s(r.db(), sql);
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  return ReadBoat(s);
}

std::optional<TBoatRecord> TSqliteStore::FindBoatById(int64_t id) {
  TReader r(*this);
  static const std::string sql = std::string("SELECT ") + kBoatColumns + " FROM boats WHERE id = ?";
  TStmt s(r.db(), sql);
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadBoat(s);
}

void TSqliteStore::SetPosition(int64_t boatId, double lat, double lon, TDateTime t) {
  Write([&](sqlite3* db) {
    TStmt u(db, "UPDATE boats SET lat = ?, lon = ?, pos_time = ? WHERE id = ?");
    u.Bind(1, lat).Bind(2, lon).Bind(3, t).Bind(4, boatId);
    u.Step();
  });
}

void TSqliteStore::OpenSession(const TSessionRecord& session) {
  Write([&](sqlite3* db) {
    TStmt s(db,
            "INSERT OR REPLACE INTO sessions (boat_id, server_token, client_token, expires, "
            "address, report_seq) VALUES (?,?,?,?,?,0)");
    s.Bind(1, session.fBoatId).Bind(2, session.fServerToken).Bind(3, session.fClientToken);
    s.Bind(4, session.fExpires).Bind(5, session.fAddress);
    s.Step();
  });
}

namespace {
const char kSessionColumns[] = "server_token, client_token, expires, address, report_seq";
TSessionRecord ReadSession(const TStmt& s, int64_t boatId, int c0 = 0) {
  TSessionRecord out;
  out.fBoatId = boatId;
  out.fServerToken = s.Text(c0);
  out.fClientToken = s.Text(c0 + 1);
  out.fExpires = s.Real(c0 + 2);
  out.fAddress = s.Text(c0 + 3);
  out.fReportSeq = s.Int(c0 + 4);
  return out;
}
}  // namespace

std::optional<TSessionRecord> TSqliteStore::FindSession(int64_t boatId) {
  TReader r(*this);
  static const std::string sql =
      std::string("SELECT ") + kSessionColumns + " FROM sessions WHERE boat_id = ?";
  TStmt s(r.db(), sql);
  s.Bind(1, boatId);
  if (!s.Step()) return std::nullopt;
  return ReadSession(s, boatId);
}

std::optional<IRegattaStore::TBoatAndSession> TSqliteStore::FindBoatAndSession(
    const std::string& name) {
  if (auto kept = fBoats->Find(name)) return kept;
  const uint32_t seen = fBoats->Seen();
  TReader r(*this);
  // boats.name compares without regard to case, as FindBoat's does.
  static const std::string sql = std::string("SELECT ") + kBoatColumnsB +
                                 ", s.boat_id, s.server_token, s.client_token, s.expires, "
                                 "s.address, s.report_seq FROM boats b LEFT JOIN sessions s ON "
                                 "s.boat_id = b.id WHERE b.name = ?";
  TStmt s(r.db(), sql);
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  TBoatAndSession out{ReadBoat(s), std::nullopt};
  constexpr int kSession = 17;  // the columns after the boat's
  if (!s.IsNull(kSession)) out.session = ReadSession(s, out.boat.fId, kSession + 1);
  fBoats->Offer(name, out, seen);
  return out;
}

int64_t TSqliteStore::AddReport(const TPositionReport& p) {
  int64_t id = 0;
  Write([&](sqlite3* db) {
    TStmt s(db,
            "INSERT INTO reports (boat_id, t, lat, lon, tws, twd, twa, sog, cog, sail, status, "
            "race_id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    s.Bind(1, p.fBoatId).Bind(2, p.fTime).Bind(3, p.fLat).Bind(4, p.fLon).Bind(5, p.fTWS);
    s.Bind(6, p.fTWD).Bind(7, p.fTWA).Bind(8, p.fSOG).Bind(9, p.fCOG).Bind(10, p.fSailNumber);
    s.Bind(11, static_cast<int>(p.fStatus)).Bind(12, p.fRaceId);
    s.Step();
    id = sqlite3_last_insert_rowid(db);
    if (p.fStatus == rsAccepted) {
      TStmt u(db, "UPDATE boats SET lat = ?, lon = ?, sog = ?, cog = ?, pos_time = ? WHERE id = ?");
      u.Bind(1, p.fLat).Bind(2, p.fLon).Bind(3, p.fSOG).Bind(4, p.fCOG).Bind(5, p.fTime);
      u.Bind(6, p.fBoatId);
      u.Step();
    }
    if (p.fSequence > 0) {
      TStmt q(db, "UPDATE sessions SET report_seq = MAX(report_seq, ?) WHERE boat_id = ?");
      q.Bind(1, p.fSequence).Bind(2, p.fBoatId);
      q.Step();
    }
    fBatchEffects.push_back({p.fBoatId, p.fStatus == rsAccepted, p.fLat, p.fLon, p.fSOG, p.fCOG,
                             p.fTime, p.fSequence});
  });
  return id;
}

std::vector<TPositionReport> TSqliteStore::ReportsSince(int64_t boatId, TDateTime since) {
  TReader r(*this);
  TStmt s(r.db(),
          "SELECT id, t, lat, lon, tws, twd, twa, sog, cog, sail, status, race_id FROM reports "
          "WHERE boat_id = ? AND t >= ? ORDER BY t, id");
  s.Bind(1, boatId).Bind(2, since);
  std::vector<TPositionReport> out;
  while (s.Step()) {
    TPositionReport p;
    p.fId = s.Int(0);
    p.fBoatId = boatId;
    p.fTime = s.Real(1);
    p.fLat = s.Real(2);
    p.fLon = s.Real(3);
    p.fTWS = s.Real(4);
    p.fTWD = s.Real(5);
    p.fTWA = s.Real(6);
    p.fSOG = s.Real(7);
    p.fCOG = s.Real(8);
    p.fSailNumber = static_cast<int>(s.Int(9));
    p.fStatus = static_cast<TReportStatus>(s.Int(10));
    p.fRaceId = s.Int(11);
    out.push_back(p);
  }
  return out;
}

int64_t TSqliteStore::CountReports() {
  TReader r(*this);
  TStmt s(r.db(), "SELECT COUNT(*) FROM reports");
  s.Step();
  return s.Int(0);
}

bool TSqliteStore::HasReport(int64_t reportId) {
  TReader r(*this);
  TStmt s(r.db(), "SELECT 1 FROM reports WHERE id = ?");
  s.Bind(1, reportId);
  return s.Step();
}

std::optional<TRaceRecord> TSqliteStore::OpenRaceAt(const std::string& venue, TDateTime now) {
  TReader r(*this);
  TStmt s(r.db(), (std::string(kRaceSelect) +
                   "WHERE r.venue = ? AND r.tstart > ? ORDER BY r.tstart LIMIT 1")
                      .c_str());
  s.Bind(1, venue).Bind(2, now);
  if (!s.Step()) return std::nullopt;
  return ReadRace(s);
}

bool TSqliteStore::AddRace(TRaceRecord& race, std::vector<TGateRecord>& gates) {
  bool added = false;
  Write([&](sqlite3* db) {
    TStmt s(db, "INSERT OR IGNORE INTO races (name, venue, tstart, tclose) VALUES (?,?,?,?)");
    s.Bind(1, race.fName).Bind(2, race.fVenue).Bind(3, race.fStart).Bind(4, race.fClose);
    s.Step();
    added = sqlite3_changes(db) == 1;
    if (!added) return;
    race.fId = sqlite3_last_insert_rowid(db);
    for (TGateRecord& g : gates) {
      g.fRaceId = race.fId;
      InsertGate(db, g);
    }
  });
  return added;
}

std::optional<TRaceRecord> TSqliteStore::FindRace(int64_t raceId) {
  TReader r(*this);
  static const std::string sql = std::string(kRaceSelect) + "WHERE r.id = ?";
  TStmt s(r.db(), sql);
  s.Bind(1, raceId);
  if (!s.Step()) return std::nullopt;
  return ReadRace(s);
}

std::optional<TRaceRecord> TSqliteStore::FindRaceByName(const std::string& name) {
  TReader r(*this);
  TStmt s(r.db(), (std::string(kRaceSelect) + "WHERE r.name = ?").c_str());
  s.Bind(1, name);
  if (!s.Step()) return std::nullopt;
  return ReadRace(s);
}

std::vector<TRaceRecord> TSqliteStore::CurrentRaces(TDateTime now) {
  TReader r(*this);
  TStmt s(r.db(),
          (std::string(kRaceSelect) + "WHERE r.tclose > ? ORDER BY r.tstart, r.id").c_str());
  s.Bind(1, now);
  std::vector<TRaceRecord> out;
  while (s.Step()) out.push_back(ReadRace(s));
  return out;
}

void TSqliteStore::Enroll(int64_t boatId, int64_t raceId, double lat, double lon, TDateTime now) {
  Write([&](sqlite3* db) {
    {
      // A boat sails one race at a time: changing venue leaves the earlier race.
      TStmt d(db,
              "DELETE FROM entries WHERE boat_id = ? AND race_id <> ? AND race_id = "
              "(SELECT race_id FROM boats WHERE id = ?)");
      d.Bind(1, boatId).Bind(2, raceId).Bind(3, boatId);
      d.Step();
    }
    TStmt e(db,
            "INSERT OR IGNORE INTO entries (race_id, boat_id, gates_passed, finish_time, "
            "enrolled) VALUES (?,?,0,0,?)");
    e.Bind(1, raceId).Bind(2, boatId).Bind(3, now);
    e.Step();
    TStmt u(db,
            "UPDATE boats SET race_id = ?, lat = ?, lon = ?, sog = 0, cog = 0, pos_time = ? "
            "WHERE id = ?");
    u.Bind(1, raceId).Bind(2, lat).Bind(3, lon).Bind(4, now).Bind(5, boatId);
    u.Step();
  });
}

std::vector<TEntryRecord> TSqliteStore::RaceEntries(int64_t raceId) {
  TReader r(*this);
  std::string sql = std::string("SELECT ") + kBoatColumnsB;
  sql +=
      ", e.gates_passed, e.finish_time, e.enrolled FROM entries e JOIN boats b ON "
      "b.id = e.boat_id WHERE e.race_id = ? ORDER BY e.enrolled, b.id";
  TStmt s(r.db(), sql.c_str());
  s.Bind(1, raceId);
  std::vector<TEntryRecord> out;
  while (s.Step()) {
    TEntryRecord e;
    e.fBoat = ReadBoat(s);
    e.fGatesPassed = static_cast<int>(s.Int(17));
    e.fFinishTime = s.Real(18);
    e.fEnrolled = s.Real(19);
    out.push_back(e);
  }
  return out;
}

std::vector<TGateRecord> TSqliteStore::RaceGates(int64_t raceId) {
  TReader r(*this);
  TStmt s(r.db(), (std::string("SELECT ") + kGateColumns +
                   " FROM gates WHERE kind = 1 AND race_id = ? ORDER BY seq")
                      .c_str());
  s.Bind(1, raceId);
  std::vector<TGateRecord> out;
  while (s.Step()) out.push_back(ReadGate(s));
  return out;
}

std::vector<TGateRecord> TSqliteStore::CoinGatesNear(double lat, double lon, double halfBoxDeg,
                                                     TDateTime now) {
  TReader r(*this);
  TStmt s(r.db(), (std::string("SELECT ") + kGateColumns +
                   " FROM gates WHERE kind = 0 AND lat BETWEEN ? AND ? AND lon BETWEEN ? AND ? "
                   "AND expires > ? ORDER BY gate_id")
                      .c_str());
  double k = std::max(0.05, std::cos(lat * M_PI / 180.0));
  s.Bind(1, lat - halfBoxDeg).Bind(2, lat + halfBoxDeg);
  s.Bind(3, lon - halfBoxDeg / k).Bind(4, lon + halfBoxDeg / k).Bind(5, now);
  std::vector<TGateRecord> out;
  while (s.Step()) out.push_back(ReadGate(s));
  return out;
}

bool TSqliteStore::AddCoinGates(std::vector<TGateRecord>& gates, TDateTime now,
                                const TCoinGateIdAssigner& assign) {
  bool added = false;
  Write([&](sqlite3* db) {
    {
      // Expired coin gates give their ids back; their crossings go with them.
      TStmt c(db,
              "DELETE FROM crossings WHERE gkey IN (SELECT gkey FROM gates WHERE kind = 0 "
              "AND expires <= ?)");
      c.Bind(1, now);
      c.Step();
      TStmt d(db, "DELETE FROM gates WHERE kind = 0 AND expires <= ?");
      d.Bind(1, now);
      d.Step();
    }
    std::vector<int32_t> live;
    {
      TStmt u(db, "SELECT gate_id FROM gates WHERE kind = 0");
      while (u.Step()) live.push_back(static_cast<int32_t>(u.Int(0)));
    }
    if (!assign(live, gates)) return;
    for (TGateRecord& g : gates) {
      g.fKind = gkCoin;
      InsertGate(db, g);
    }
    added = true;
  });
  return added;
}

int TSqliteStore::CountCoinGatesOf(int64_t boatId, TDateTime now) {
  TReader r(*this);
  TStmt s(r.db(), "SELECT COUNT(*) FROM gates WHERE kind = 0 AND owner = ? AND expires > ?");
  s.Bind(1, boatId).Bind(2, now);
  return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

std::optional<TGateRecord> TSqliteStore::FindGate(int32_t gateId, const std::string& token) {
  TReader r(*this);
  TStmt s(r.db(),
          (std::string("SELECT ") + kGateColumns + " FROM gates WHERE gate_id = ? AND token = ?")
              .c_str());
  s.Bind(1, gateId).Bind(2, token);
  if (!s.Step()) return std::nullopt;
  return ReadGate(s);
}

bool TSqliteStore::CrossGate(const TCrossing& x, int64_t& coins) {
  bool paid = false;
  Write([&](sqlite3* db) {
    TStmt c(db, "INSERT OR IGNORE INTO crossings (boat_id, gkey, t, coins) VALUES (?,?,?,?)");
    c.Bind(1, x.fBoatId).Bind(2, x.fGateKey).Bind(3, x.fTime).Bind(4, x.fCoins);
    c.Step();
    paid = sqlite3_changes(db) == 1;
    if (paid) {
      TStmt u(db, "UPDATE boats SET coins = coins + ? WHERE id = ?");
      u.Bind(1, x.fCoins).Bind(2, x.fBoatId);
      u.Step();
      if (x.fRaceId != 0) {
        TStmt e(db,
                "UPDATE entries SET gates_passed = ?, finish_time = ? WHERE race_id = ? AND "
                "boat_id = ?");
        e.Bind(1, x.fGatesPassed).Bind(2, x.fFinishTime).Bind(3, x.fRaceId);
        e.Bind(4, x.fBoatId);
        e.Step();
      }
    }
    TStmt q(db, "SELECT coins FROM boats WHERE id = ?");
    q.Bind(1, x.fBoatId);
    coins = q.Step() ? q.Int(0) : 0;
  });
  return paid;
}

void TSqliteStore::UpdateThrottle(const std::string& key,
                                  const std::function<void(TThrottleRecord&)>& update) {
  Write([&](sqlite3* db) {
    TThrottleRecord rec;
    {
      TStmt q(db, "SELECT tokens, t FROM throttles WHERE key = ?");
      q.Bind(1, key);
      if (q.Step()) rec = TThrottleRecord{true, q.Real(0), q.Real(1)};
    }
    update(rec);
    TStmt u(db, "INSERT OR REPLACE INTO throttles (key, tokens, t) VALUES (?,?,?)");
    u.Bind(1, key).Bind(2, rec.fTokens).Bind(3, rec.fTime);
    u.Step();
  });
}

void TSqliteStore::PruneThrottles(TDateTime before) {
  Write([&](sqlite3* db) {
    TStmt d(db, "DELETE FROM throttles WHERE t < ?");
    d.Bind(1, before);
    d.Step();
  });
}
