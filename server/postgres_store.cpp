#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <unordered_map>

struct TPgConnection {
  PGconn* fConn = nullptr;
  std::unordered_map<std::string, std::string> fPrepared;  // SQL text -> statement name
  ~TPgConnection() { PQfinish(fConn); }
};

namespace {

// Each entry moves the schema one version on; the server applies the ones the database lacks.
const std::vector<const char*> kMigrations = {
    R"sql(
CREATE TABLE boats (
  id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL,
  first_name TEXT, last_name TEXT, email TEXT, port TEXT,
  pw_salt BYTEA NOT NULL, pw_hash BYTEA NOT NULL, pw_iterations INTEGER NOT NULL,
  lat DOUBLE PRECISION, lon DOUBLE PRECISION, sog DOUBLE PRECISION DEFAULT 0,
  cog DOUBLE PRECISION DEFAULT 0, pos_time DOUBLE PRECISION DEFAULT 0,
  coins BIGINT DEFAULT 0, race_id BIGINT DEFAULT 0, created DOUBLE PRECISION);
CREATE UNIQUE INDEX boats_name ON boats (lower(name));
CREATE TABLE sessions (
  boat_id BIGINT PRIMARY KEY, server_token TEXT NOT NULL, client_token TEXT NOT NULL,
  expires DOUBLE PRECISION NOT NULL);
CREATE TABLE reports (
  id BIGSERIAL PRIMARY KEY, boat_id BIGINT NOT NULL, t DOUBLE PRECISION NOT NULL,
  lat DOUBLE PRECISION, lon DOUBLE PRECISION, tws DOUBLE PRECISION, twd DOUBLE PRECISION,
  twa DOUBLE PRECISION, sog DOUBLE PRECISION, cog DOUBLE PRECISION, sail INTEGER,
  status INTEGER, race_id BIGINT);
CREATE INDEX reports_boat_time ON reports (boat_id, t);
CREATE TABLE races (
  id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE, venue TEXT NOT NULL,
  tstart DOUBLE PRECISION NOT NULL, tclose DOUBLE PRECISION NOT NULL);
CREATE INDEX races_venue ON races (venue, tstart);
CREATE TABLE entries (
  race_id BIGINT NOT NULL, boat_id BIGINT NOT NULL, gates_passed INTEGER DEFAULT 0,
  finish_time DOUBLE PRECISION DEFAULT 0, enrolled DOUBLE PRECISION,
  PRIMARY KEY (race_id, boat_id));
CREATE TABLE gates (
  gkey BIGSERIAL PRIMARY KEY, gate_id INTEGER NOT NULL, token TEXT NOT NULL UNIQUE,
  kind INTEGER NOT NULL, race_id BIGINT DEFAULT 0, seq INTEGER DEFAULT 0,
  lat DOUBLE PRECISION, lon DOUBLE PRECISION, orientation INTEGER, line_len INTEGER, name TEXT,
  coins INTEGER, expires DOUBLE PRECISION DEFAULT 0);
CREATE INDEX gates_race ON gates (race_id, seq);
CREATE INDEX gates_coin ON gates (kind, lat, lon);
CREATE TABLE crossings (
  boat_id BIGINT NOT NULL, gkey BIGINT NOT NULL, t DOUBLE PRECISION, coins INTEGER,
  PRIMARY KEY (boat_id, gkey));
)sql",
    R"sql(
ALTER TABLE sessions ADD COLUMN address TEXT NOT NULL DEFAULT '';
ALTER TABLE sessions ADD COLUMN report_seq BIGINT NOT NULL DEFAULT 0;
ALTER TABLE gates ADD COLUMN owner BIGINT NOT NULL DEFAULT 0;
CREATE INDEX gates_owner ON gates (owner) WHERE kind = 0;
CREATE TABLE throttles (key TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL,
  t DOUBLE PRECISION NOT NULL);
)sql",
};

// Transaction-lock keys (pg_advisory_xact_lock) of this application.
const int64_t kMigrationLock = 0x74617276'0001;
const int64_t kCoinGateIdLock = 0x74617276'0002;

// Deadlock and serialization failures: the transaction is worth running again.
bool Retryable(const EPostgresError& e) {
  return e.SqlState() == "40P01" || e.SqlState() == "40001";
}

// Parameters, sent as text (bytes as binary); values are always bound, never pasted into SQL.
class TParams {
 public:
  TParams& Add(int64_t v) { return Text(std::to_string(v)); }
  TParams& Add(int v) { return Add(static_cast<int64_t>(v)); }
  TParams& Add(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return Text(buf);
  }
  TParams& Add(const std::string& v) { return Text(v); }
  TParams& AddBytes(const std::string& v) {
    fValues.push_back(v);
    fFormats.push_back(1);
    return *this;
  }
  int Count() const { return static_cast<int>(fValues.size()); }
  std::vector<const char*> Values() const {
    std::vector<const char*> out;
    for (const std::string& v : fValues) out.push_back(v.c_str());
    return out;
  }
  std::vector<int> Lengths() const {
    std::vector<int> out;
    for (const std::string& v : fValues) out.push_back(static_cast<int>(v.size()));
    return out;
  }
  const int* Formats() const { return fFormats.data(); }

 private:
  TParams& Text(std::string v) {
    fValues.push_back(std::move(v));
    fFormats.push_back(0);
    return *this;
  }
  std::vector<std::string> fValues;
  std::vector<int> fFormats;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// A query's rows, read as text.
class TResult {
 public:
  explicit TResult(PGresult* r) : fRes(r) {}
  ~TResult() { PQclear(fRes); }
  TResult(TResult&& o) noexcept : fRes(o.fRes) { o.fRes = nullptr; }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;

  int Rows() const { return PQntuples(fRes); }
  // Rows a command changed.
  int64_t Changed() const { return std::atoll(PQcmdTuples(fRes)); }
  std::string Text(int row, int c) const {
    return PQgetisnull(fRes, row, c) ? std::string()
                                     : std::string(PQgetvalue(fRes, row, c),
                                                   PQgetlength(fRes, row, c));
  }
  int64_t Int(int row, int c) const { return std::atoll(PQgetvalue(fRes, row, c)); }
  bool IsNull(int row, int c) const { return PQgetisnull(fRes, row, c) != 0; }
  double Real(int row, int c) const { return std::strtod(PQgetvalue(fRes, row, c), nullptr); }
  // A bytea column in its text form ("\x" and hex digits).
  std::string Bytes(int row, int c) const {
    const std::string hex = Text(row, c);
    std::string out;
    for (size_t i = 2; i + 1 < hex.size(); i += 2) {
      out += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
    }
    return out;
  }

 private:
  PGresult* fRes;
};

TResult Checked(PGconn* c, PGresult* r, const std::string& what) {
  const ExecStatusType st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    PQclear(r);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    throw EPostgresError(what + ": " + msg, state ? state : "");
  }
  return TResult(r);
}

// Runs a statement, prepared on this connection the first time it is seen.
TResult Run(TPgConnection* db, const std::string& sql, const TParams& p = {}) {
  auto it = db->fPrepared.find(sql);
  if (it == db->fPrepared.end()) {
    const std::string name = "q" + std::to_string(db->fPrepared.size());
    Checked(db->fConn, PQprepare(db->fConn, name.c_str(), sql.c_str(), p.Count(), nullptr),
            "prepare");
    it = db->fPrepared.emplace(sql, name).first;
  }
  const std::vector<const char*> values = p.Values();
  const std::vector<int> lengths = p.Lengths();
  return Checked(db->fConn,
                 PQexecPrepared(db->fConn, it->second.c_str(), p.Count(), values.data(),
                                lengths.data(), p.Formats(), 0),
                 "query");
}

void Exec(TPgConnection* db, const char* sql) { Checked(db->fConn, PQexec(db->fConn, sql), sql); }

const std::string kBoatColumns =
    "b.id, b.name, b.first_name, b.last_name, b.email, b.port, b.pw_salt, b.pw_hash, "
    "b.pw_iterations, b.lat, b.lon, b.sog, b.cog, b.pos_time, b.coins, b.race_id, b.created";

TBoatRecord ReadBoat(const TResult& s, int row) {
  TBoatRecord b;
  b.fId = s.Int(row, 0);
  b.fName = s.Text(row, 1);
  b.fFirstName = s.Text(row, 2);
  b.fLastName = s.Text(row, 3);
  b.fEmail = s.Text(row, 4);
  b.fPort = s.Text(row, 5);
  b.fPasswordSalt = s.Bytes(row, 6);
  b.fPasswordHash = s.Bytes(row, 7);
  b.fPasswordIterations = static_cast<int>(s.Int(row, 8));
  b.fLat = s.Real(row, 9);
  b.fLon = s.Real(row, 10);
  b.fSOG = s.Real(row, 11);
  b.fCOG = s.Real(row, 12);
  b.fPosTime = s.Real(row, 13);
  b.fCoins = s.Int(row, 14);
  b.fRaceId = s.Int(row, 15);
  b.fCreated = s.Real(row, 16);
  return b;
}

const std::string kGateColumns =
    "gkey, gate_id, token, kind, race_id, seq, lat, lon, orientation, line_len, name, coins, "
    "expires, owner";

TGateRecord ReadGate(const TResult& s, int row) {
  TGateRecord g;
  g.fKey = s.Int(row, 0);
  g.fGateID = static_cast<int32_t>(s.Int(row, 1));
  g.fToken = s.Text(row, 2);
  g.fKind = static_cast<TGateKind>(s.Int(row, 3));
  g.fRaceId = s.Int(row, 4);
  g.fSeq = static_cast<int>(s.Int(row, 5));
  g.fLat = s.Real(row, 6);
  g.fLon = s.Real(row, 7);
  g.fOrientation = static_cast<int>(s.Int(row, 8));
  g.fLineLen = static_cast<int>(s.Int(row, 9));
  g.fName = s.Text(row, 10);
  g.fCoins = static_cast<int>(s.Int(row, 11));
  g.fExpires = s.Real(row, 12);
  g.fOwner = s.Int(row, 13);
  return g;
}

std::vector<TGateRecord> ReadGates(const TResult& s) {
  std::vector<TGateRecord> out;
  for (int i = 0; i < s.Rows(); ++i) out.push_back(ReadGate(s, i));
  return out;
}

const std::string kRaceSelect =
    "SELECT r.id, r.name, r.venue, r.tstart, r.tclose, "
    "(SELECT COUNT(*) FROM entries e WHERE e.race_id = r.id) FROM races r ";

std::optional<TRaceRecord> FirstRace(const TResult& s) {
  if (s.Rows() == 0) return std::nullopt;
  TRaceRecord r;
  r.fId = s.Int(0, 0);
  r.fName = s.Text(0, 1);
  r.fVenue = s.Text(0, 2);
  r.fStart = s.Real(0, 3);
  r.fClose = s.Real(0, 4);
  r.fBoatCount = static_cast<int>(s.Int(0, 5));
  return r;
}

void InsertGate(TPgConnection* db, TGateRecord& g) {
  TParams p;
  p.Add(g.fGateID).Add(g.fToken).Add(static_cast<int>(g.fKind)).Add(g.fRaceId).Add(g.fSeq);
  p.Add(g.fLat).Add(g.fLon).Add(g.fOrientation).Add(g.fLineLen).Add(g.fName).Add(g.fCoins);
  p.Add(g.fExpires).Add(g.fOwner);
  TResult r = Run(db,
                  "INSERT INTO gates (gate_id, token, kind, race_id, seq, lat, lon, orientation, "
                  "line_len, name, coins, expires, owner) "
                  "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13) RETURNING gkey",
                  p);
  g.fKey = r.Int(0, 0);
}

}  // namespace

bool IsPostgresConnString(const std::string& store) {
  if (store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0) return true;
  // "keyword=value ...": a lower-case keyword first, so a file path with '=' stays a file.
  size_t i = store.find_first_not_of(' ');
  const size_t start = i;
  while (i < store.size() && (std::islower(static_cast<unsigned char>(store[i])) || store[i] == '_'))
    ++i;
  i = store.find_first_not_of(' ', i);
  return start != std::string::npos && i != start && i < store.size() && store[i] == '=';
}

int TPostgresStore::SchemaVersion() { return static_cast<int>(kMigrations.size()); }

TPgConnection* TPostgresStore::Connect() const {
  auto db = std::make_unique<TPgConnection>();
  db->fConn = PQconnectdb(fConnString.c_str());
  if (PQstatus(db->fConn) != CONNECTION_OK) {
    std::string msg = PQerrorMessage(db->fConn);
    while (!msg.empty() && msg.back() == '\n') msg.pop_back();
    // The message names host and database, never the password.
    throw EPostgresError("cannot connect to the store: " + msg);
  }
  PQsetNoticeProcessor(db->fConn, [](void*, const char*) {}, nullptr);
  return db.release();
}

void TPostgresStore::Migrate(TPgConnection* db) {
  // One instance at a time creates or migrates the schema; the others then find it done.
  Exec(db, "BEGIN");
  Run(db, "SELECT pg_advisory_xact_lock($1)", TParams().Add(kMigrationLock));
  Exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  TResult v = Run(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
  const int64_t have = v.Int(0, 0);
  if (have > SchemaVersion()) {
    throw EPostgresError("the store's schema (version " + std::to_string(have) +
                         ") is newer than this server's (" + std::to_string(SchemaVersion()) +
                         ")");
  }
  for (int64_t i = have; i < SchemaVersion(); ++i) Exec(db, kMigrations[i]);
  Exec(db, "DELETE FROM schema_version");
  Run(db, "INSERT INTO schema_version (version) VALUES ($1)", TParams().Add(SchemaVersion()));
  Exec(db, "COMMIT");
}

TPostgresStore::TPostgresStore(const std::string& connString, int maxReaders, int writers)
    : fConnString(connString), fMaxReaders(std::max(1, maxReaders)) {
  {
    std::unique_ptr<TPgConnection> db(Connect());
    Migrate(db.get());
  }
  fLookups = std::make_unique<TBatcher>([this](const auto& b) { RunLookups(b); });
  for (int i = 0; i < std::max(1, writers); ++i) {
    auto w = std::make_unique<TWriter>();
    TWriter* pw = w.get();
    w->fBatcher = std::make_unique<TBatcher>([this, pw](const auto& b) { RunBatch(*pw, b); });
    fWriters.push_back(std::move(w));
  }
}

TPostgresStore::~TPostgresStore() {
  fLookups->Stop();
  delete fLookupDb;
  for (auto& w : fWriters) {
    w->fBatcher->Stop();
    delete w->fDb;
  }
  for (TPgConnection* db : fIdle) delete db;
}

int64_t TPostgresStore::CommitCount() const { return fCommits.load(); }

TPgConnection* TPostgresStore::WriterConnection(TWriter& w) {
  if (w.fDb && PQstatus(w.fDb->fConn) == CONNECTION_OK) return w.fDb;
  delete w.fDb;
  w.fDb = nullptr;
  w.fDb = Connect();
  return w.fDb;
}

TPostgresStore::TWriter& TPostgresStore::NextWriter() {
  return *fWriters[fNextWriter++ % fWriters.size()];
}

void TPostgresStore::Write(std::function<void(TPgConnection*)> work) {
  TWriter& w = NextWriter();
  // The reports queued before it in the batch are written first: the batch's order holds.
  w.fBatcher->Write([this, &w, &work](TPgConnection* db) {
    FlushReports(w, db);
    work(db);
  });
}

void TPostgresStore::WriteAlone(const std::function<void(TPgConnection*)>& work) {
  for (int attempt = 0;; ++attempt) {
    TReader r(*this);
    try {
      Exec(r.db(), "BEGIN");
      work(r.db());
      Exec(r.db(), "COMMIT");
      ++fCommits;
      return;
    } catch (const EPostgresError& e) {
      if (PQstatus(r.db()->fConn) == CONNECTION_OK) PQclear(PQexec(r.db()->fConn, "ROLLBACK"));
      if (!Retryable(e) || attempt >= 2) throw;
    } catch (...) {
      if (PQstatus(r.db()->fConn) == CONNECTION_OK) PQclear(PQexec(r.db()->fConn, "ROLLBACK"));
      throw;
    }
  }
}

void TPostgresStore::RunBatch(TWriter& w, const std::vector<TBatcher::TJob*>& batch) {
  auto rollback = [&w] {
    if (w.fDb && PQstatus(w.fDb->fConn) == CONNECTION_OK) {
      PQclear(PQexec(w.fDb->fConn, "ROLLBACK"));
    }
  };
  auto committed = [this] { ++fCommits; };
  // The whole batch in one transaction; again after a deadlock with another instance.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      TPgConnection* db = WriterConnection(w);
      Exec(db, "BEGIN");
      w.fReports.clear();
      for (TBatcher::TJob* job : batch) job->fWork(db);
      FlushReports(w, db);
      Exec(db, "COMMIT");
      committed();
      return;
    } catch (const EPostgresError& e) {
      rollback();
      if (!Retryable(e)) break;
    } catch (...) {
      rollback();
      break;
    }
  }
  // Something in the batch fails: each write on its own, each answered with its own outcome.
  for (TBatcher::TJob* job : batch) {
    std::exception_ptr error;
    for (int attempt = 0; attempt < 3; ++attempt) {
      error = nullptr;
      try {
        TPgConnection* db = WriterConnection(w);
        Exec(db, "BEGIN");
        w.fReports.clear();
        job->fWork(db);
        FlushReports(w, db);
        Exec(db, "COMMIT");
        committed();
        break;
      } catch (const EPostgresError& e) {
        error = std::current_exception();
        rollback();
        if (!Retryable(e)) break;
      } catch (...) {
        error = std::current_exception();
        rollback();
        break;
      }
    }
    job->fError = error;
  }
}

TPostgresStore::TReader::TReader(TPostgresStore& store) : fStore(store), fDb(nullptr) {
  std::unique_lock<std::mutex> lock(store.fPoolMutex);
  store.fPoolCv.wait(lock,
                     [&] { return !store.fIdle.empty() || store.fOpenReaders < store.fMaxReaders; });
  if (!store.fIdle.empty()) {
    fDb = store.fIdle.back();
    store.fIdle.pop_back();
    return;
  }
  ++store.fOpenReaders;
  lock.unlock();
  try {
    fDb = store.Connect();
  } catch (...) {
    lock.lock();
    --store.fOpenReaders;
    store.fPoolCv.notify_one();
    throw;
  }
}

TPostgresStore::TReader::~TReader() {
  std::lock_guard<std::mutex> lock(fStore.fPoolMutex);
  if (PQstatus(fDb->fConn) == CONNECTION_OK) {
    fStore.fIdle.push_back(fDb);
  } else {
    delete fDb;  // broken: the next reader opens a fresh one
    --fStore.fOpenReaders;
  }
  fStore.fPoolCv.notify_one();
}

bool TPostgresStore::AddBoat(TBoatRecord& boat) {
  bool added = false;
  Write([&](TPgConnection* db) {
    TParams p;
    p.Add(boat.fName).Add(boat.fFirstName).Add(boat.fLastName).Add(boat.fEmail).Add(boat.fPort);
    p.AddBytes(boat.fPasswordSalt).AddBytes(boat.fPasswordHash).Add(boat.fPasswordIterations);
    p.Add(boat.fLat).Add(boat.fLon).Add(boat.fPosTime).Add(boat.fCoins).Add(boat.fCreated);
    TResult r = Run(db,
                    "INSERT INTO boats (name, first_name, last_name, email, port, pw_salt, "
                    "pw_hash, pw_iterations, lat, lon, pos_time, coins, race_id, created) "
                    "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,0,$13) "
                    "ON CONFLICT DO NOTHING RETURNING id",
                    p);
    added = r.Rows() == 1;
    if (added) boat.fId = r.Int(0, 0);
  });
  return added;
}

std::optional<TBoatRecord> TPostgresStore::FindBoat(const std::string& name) {
  TReader r(*this);
  TResult s =
      Run(r.db(), "SELECT " + kBoatColumns + " FROM boats b WHERE lower(b.name) = lower($1)",
          TParams().Add(name));
  if (s.Rows() == 0) return std::nullopt;
  return ReadBoat(s, 0);
}

std::optional<TBoatRecord> TPostgresStore::FindBoatById(int64_t id) {
  TReader r(*this);
  TResult s =
      Run(r.db(), "SELECT " + kBoatColumns + " FROM boats b WHERE b.id = $1", TParams().Add(id));
  if (s.Rows() == 0) return std::nullopt;
  return ReadBoat(s, 0);
}

void TPostgresStore::SetPosition(int64_t boatId, double lat, double lon, TDateTime t) {
  Write([&](TPgConnection* db) {
    Run(db, "UPDATE boats SET lat = $1, lon = $2, pos_time = $3 WHERE id = $4",
        TParams().Add(lat).Add(lon).Add(t).Add(boatId));
  });
}

void TPostgresStore::OpenSession(const TSessionRecord& session) {
  Write([&](TPgConnection* db) {
    TParams p;
    p.Add(session.fBoatId).Add(session.fServerToken).Add(session.fClientToken);
    p.Add(session.fExpires).Add(session.fAddress);
    Run(db,
        "INSERT INTO sessions (boat_id, server_token, client_token, expires, address) "
        "VALUES ($1,$2,$3,$4,$5) ON CONFLICT (boat_id) DO UPDATE SET "
        "server_token = EXCLUDED.server_token, client_token = EXCLUDED.client_token, "
        "expires = EXCLUDED.expires, address = EXCLUDED.address, report_seq = 0",
        p);
  });
}

namespace {
TSessionRecord ReadSession(const TResult& s, int64_t boatId, int c0 = 0, int row = 0) {
  TSessionRecord out;
  out.fBoatId = boatId;
  out.fServerToken = s.Text(row, c0);
  out.fClientToken = s.Text(row, c0 + 1);
  out.fExpires = s.Real(row, c0 + 2);
  out.fAddress = s.Text(row, c0 + 3);
  out.fReportSeq = s.Int(row, c0 + 4);
  return out;
}

// A text[] parameter: every element quoted, its quotes and backslashes escaped.
std::string TextArray(const std::vector<std::string>& items) {
  std::string out = "{";
  for (const std::string& item : items) {
    if (out.size() > 1) out += ',';
    out += '"';
    for (char c : item) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}
}  // namespace

std::optional<TSessionRecord> TPostgresStore::FindSession(int64_t boatId) {
  TReader r(*this);
  TResult s = Run(r.db(),
                  "SELECT server_token, client_token, expires, address, report_seq FROM sessions "
                  "WHERE boat_id = $1",
                  TParams().Add(boatId));
  if (s.Rows() == 0) return std::nullopt;
  return ReadSession(s, boatId);
}

std::optional<IRegattaStore::TBoatAndSession> TPostgresStore::FindBoatAndSession(
    const std::string& name) {
  // Queued with the lookups of the other requests: one query answers all that are waiting.
  std::optional<TBoatAndSession> out;
  fLookups->Write([&](TPgConnection*) { fLookupBatch.push_back({&name, &out}); });
  return out;
}

void TPostgresStore::RunLookups(const std::vector<TBatcher::TJob*>& batch) {
  fLookupBatch.clear();
  for (TBatcher::TJob* job : batch) job->fWork(nullptr);  // each adds its name and answer
  std::vector<std::string> names;
  for (const TLookup& l : fLookupBatch) names.push_back(*l.fName);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // The names as FindBoat compares them; each row carries the name it was asked by.
  static const std::string sql =
      "SELECT " + kBoatColumns +
      ", s.boat_id, s.server_token, s.client_token, s.expires, s.address, s.report_seq, q.n "
      "FROM unnest($1::text[]) AS q(n) JOIN boats b ON lower(b.name) = lower(q.n) "
      "LEFT JOIN sessions s ON s.boat_id = b.id";
  if (!fLookupDb || PQstatus(fLookupDb->fConn) != CONNECTION_OK) {
    delete fLookupDb;
    fLookupDb = nullptr;
    fLookupDb = Connect();
  }
  TResult s = Run(fLookupDb, sql, TParams().Add(TextArray(names)));
  constexpr int kSession = 17;  // the columns after the boat's
  constexpr int kAskedName = kSession + 6;
  std::unordered_map<std::string, int> rowOf;
  for (int row = 0; row < s.Rows(); ++row) rowOf[s.Text(row, kAskedName)] = row;
  for (const TLookup& l : fLookupBatch) {
    auto it = rowOf.find(*l.fName);
    if (it == rowOf.end()) continue;
    TBoatAndSession found{ReadBoat(s, it->second), std::nullopt};
    if (!s.IsNull(it->second, kSession))
      found.session = ReadSession(s, found.boat.fId, kSession + 1, it->second);
    *l.fOut = std::move(found);
  }
}

namespace {
// An array parameter of numbers.
template <class T, class F>
std::string NumberArray(const std::vector<TPostgresStore::TPendingReport>& reports, F value) {
  std::string out = "{";
  char buf[40];
  for (const auto& r : reports) {
    if (out.size() > 1) out += ',';
    const T v = value(*r.fReport);
    if constexpr (std::is_floating_point_v<T>) {
      std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
      out += buf;
    } else {
      out += std::to_string(v);
    }
  }
  return out + "}";
}
}  // namespace

void TPostgresStore::FlushReports(TWriter& w, TPgConnection* db) {
  if (w.fReports.empty()) return;
  // The queued reports as one statement: the rows in their order, each boat's position from its
  // last accepted report, each session's report number the highest: what the reports one after
  // the other would leave, in one round trip and one statement for the database to run.
  static const std::string sql =
      "WITH v AS (SELECT * FROM unnest($1::bigint[], $2::float8[], $3::float8[], $4::float8[], "
      "$5::float8[], $6::float8[], $7::float8[], $8::float8[], $9::float8[], $10::int[], "
      "$11::int[], $12::bigint[], $13::bigint[]) WITH ORDINALITY AS v(boat_id, t, lat, lon, tws, "
      "twd, twa, sog, cog, sail, status, race_id, seq, ord)), "
      "r AS (INSERT INTO reports (boat_id, t, lat, lon, tws, twd, twa, sog, cog, sail, status, "
      "race_id) SELECT boat_id, t, lat, lon, tws, twd, twa, sog, cog, sail, status, race_id "
      "FROM v ORDER BY ord RETURNING id), "
      "b AS (UPDATE boats SET lat = a.lat, lon = a.lon, sog = a.sog, cog = a.cog, pos_time = a.t "
      "FROM (SELECT DISTINCT ON (boat_id) * FROM v WHERE status = " +
      std::to_string(static_cast<int>(rsAccepted)) +
      " ORDER BY boat_id, ord DESC) a WHERE boats.id = a.boat_id), "
      "s AS (UPDATE sessions SET report_seq = GREATEST(report_seq, m.seq) FROM (SELECT boat_id, "
      "MAX(seq) AS seq FROM v WHERE seq > 0 GROUP BY boat_id) m WHERE sessions.boat_id = m.boat_id) "
      "SELECT id FROM r";
  const auto& q = w.fReports;
  using P = TPositionReport;
  TParams a;
  a.Add(NumberArray<int64_t>(q, [](const P& p) { return p.fBoatId; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fTime; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fLat; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fLon; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fTWS; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fTWD; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fTWA; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fSOG; }));
  a.Add(NumberArray<double>(q, [](const P& p) { return p.fCOG; }));
  a.Add(NumberArray<int>(q, [](const P& p) { return p.fSailNumber; }));
  a.Add(NumberArray<int>(q, [](const P& p) { return static_cast<int>(p.fStatus); }));
  a.Add(NumberArray<int64_t>(q, [](const P& p) { return p.fRaceId; }));
  a.Add(NumberArray<int64_t>(q, [](const P& p) { return p.fSequence; }));
  TResult r = Run(db, sql, a);
  if (r.Rows() != static_cast<int>(q.size()))
    throw EPostgresError("reports stored: " + std::to_string(r.Rows()) + " of " +
                         std::to_string(q.size()));
  // One statement draws its ids in the order it inserts the rows, which is theirs.
  std::vector<int64_t> ids;
  for (int i = 0; i < r.Rows(); ++i) ids.push_back(r.Int(i, 0));
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < q.size(); ++i) *q[i].fId = ids[i];
  w.fReports.clear();
}

int64_t TPostgresStore::AddReport(const TPositionReport& p) {
  int64_t id = 0;
  TWriter& w = NextWriter();
  // Written with the other reports of the batch by one statement (FlushReports).
  w.fBatcher->Write([&](TPgConnection*) { w.fReports.push_back({&p, &id}); });
  return id;
}

std::vector<TPositionReport> TPostgresStore::ReportsSince(int64_t boatId, TDateTime since) {
  TReader r(*this);
  TResult s = Run(r.db(),
                  "SELECT id, t, lat, lon, tws, twd, twa, sog, cog, sail, status, race_id "
                  "FROM reports WHERE boat_id = $1 AND t >= $2 ORDER BY t, id",
                  TParams().Add(boatId).Add(since));
  std::vector<TPositionReport> out;
  for (int i = 0; i < s.Rows(); ++i) {
    TPositionReport p;
    p.fId = s.Int(i, 0);
    p.fBoatId = boatId;
    p.fTime = s.Real(i, 1);
    p.fLat = s.Real(i, 2);
    p.fLon = s.Real(i, 3);
    p.fTWS = s.Real(i, 4);
    p.fTWD = s.Real(i, 5);
    p.fTWA = s.Real(i, 6);
    p.fSOG = s.Real(i, 7);
    p.fCOG = s.Real(i, 8);
    p.fSailNumber = static_cast<int>(s.Int(i, 9));
    p.fStatus = static_cast<TReportStatus>(s.Int(i, 10));
    p.fRaceId = s.Int(i, 11);
    out.push_back(p);
  }
  return out;
}

int64_t TPostgresStore::CountReports() {
  TReader r(*this);
  return Run(r.db(), "SELECT COUNT(*) FROM reports").Int(0, 0);
}

bool TPostgresStore::HasReport(int64_t reportId) {
  TReader r(*this);
  return Run(r.db(), "SELECT 1 FROM reports WHERE id = $1", TParams().Add(reportId)).Rows() > 0;
}

std::optional<TRaceRecord> TPostgresStore::OpenRaceAt(const std::string& venue, TDateTime now) {
  TReader r(*this);
  return FirstRace(Run(r.db(),
                       kRaceSelect + "WHERE r.venue = $1 AND r.tstart > $2 ORDER BY r.tstart LIMIT 1",
                       TParams().Add(venue).Add(now)));
}

bool TPostgresStore::AddRace(TRaceRecord& race, std::vector<TGateRecord>& gates) {
  bool added = false;
  WriteAlone([&](TPgConnection* db) {
    TResult r = Run(db,
                    "INSERT INTO races (name, venue, tstart, tclose) VALUES ($1,$2,$3,$4) "
                    "ON CONFLICT (name) DO NOTHING RETURNING id",
                    TParams().Add(race.fName).Add(race.fVenue).Add(race.fStart).Add(race.fClose));
    added = r.Rows() == 1;
    if (!added) return;  // another instance scheduled this race first
    race.fId = r.Int(0, 0);
    for (TGateRecord& g : gates) {
      g.fRaceId = race.fId;
      InsertGate(db, g);
    }
  });
  return added;
}

std::optional<TRaceRecord> TPostgresStore::FindRace(int64_t raceId) {
  TReader r(*this);
  return FirstRace(Run(r.db(), kRaceSelect + "WHERE r.id = $1", TParams().Add(raceId)));
}

std::optional<TRaceRecord> TPostgresStore::FindRaceByName(const std::string& name) {
  TReader r(*this);
  return FirstRace(Run(r.db(), kRaceSelect + "WHERE r.name = $1", TParams().Add(name)));
}

std::vector<TRaceRecord> TPostgresStore::CurrentRaces(TDateTime now) {
  TReader r(*this);
  TResult s = Run(r.db(),
                  "SELECT r.id, r.name, r.venue, r.tstart, r.tclose, COUNT(e.boat_id) "
                  "FROM races r LEFT JOIN entries e ON e.race_id = r.id WHERE r.tclose > $1 "
                  "GROUP BY r.id ORDER BY r.tstart, r.id",
                  TParams().Add(now));
  std::vector<TRaceRecord> out;
  for (int i = 0; i < s.Rows(); ++i) {
    TRaceRecord race;
    race.fId = s.Int(i, 0);
    race.fName = s.Text(i, 1);
    race.fVenue = s.Text(i, 2);
    race.fStart = s.Real(i, 3);
    race.fClose = s.Real(i, 4);
    race.fBoatCount = static_cast<int>(s.Int(i, 5));
    out.push_back(race);
  }
  return out;
}

void TPostgresStore::Enroll(int64_t boatId, int64_t raceId, double lat, double lon,
                            TDateTime now) {
  Write([&](TPgConnection* db) {
    // A boat sails one race at a time: changing venue leaves the earlier race.
    Run(db,
        "DELETE FROM entries WHERE boat_id = $1 AND race_id <> $2 AND race_id = "
        "(SELECT race_id FROM boats WHERE id = $1)",
        TParams().Add(boatId).Add(raceId));
    Run(db,
        "INSERT INTO entries (race_id, boat_id, gates_passed, finish_time, enrolled) "
        "VALUES ($1,$2,0,0,$3) ON CONFLICT DO NOTHING",
        TParams().Add(raceId).Add(boatId).Add(now));
    Run(db,
        "UPDATE boats SET race_id = $1, lat = $2, lon = $3, sog = 0, cog = 0, pos_time = $4 "
        "WHERE id = $5",
        TParams().Add(raceId).Add(lat).Add(lon).Add(now).Add(boatId));
  });
}

std::vector<TEntryRecord> TPostgresStore::RaceEntries(int64_t raceId) {
  TReader r(*this);
  TResult s = Run(r.db(),
                  "SELECT " + kBoatColumns +
                      ", e.gates_passed, e.finish_time, e.enrolled FROM entries e JOIN boats b "
                      "ON b.id = e.boat_id WHERE e.race_id = $1 ORDER BY e.enrolled, b.id",
                  TParams().Add(raceId));
  std::vector<TEntryRecord> out;
  for (int i = 0; i < s.Rows(); ++i) {
    TEntryRecord e;
    e.fBoat = ReadBoat(s, i);
    e.fGatesPassed = static_cast<int>(s.Int(i, 17));
    e.fFinishTime = s.Real(i, 18);
    e.fEnrolled = s.Real(i, 19);
    out.push_back(e);
  }
  return out;
}

std::vector<TGateRecord> TPostgresStore::RaceGates(int64_t raceId) {
  TReader r(*this);
  return ReadGates(Run(r.db(),
                       "SELECT " + kGateColumns +
                           " FROM gates WHERE kind = 1 AND race_id = $1 ORDER BY seq",
                       TParams().Add(raceId)));
}

std::vector<TGateRecord> TPostgresStore::CoinGatesNear(double lat, double lon, double halfBoxDeg,
                                                       TDateTime now) {
  TReader r(*this);
  const double k = std::max(0.05, std::cos(lat * M_PI / 180.0));
  TParams p;
  p.Add(lat - halfBoxDeg).Add(lat + halfBoxDeg).Add(lon - halfBoxDeg / k);
  p.Add(lon + halfBoxDeg / k).Add(now);
  return ReadGates(Run(r.db(),
                       "SELECT " + kGateColumns +
                           " FROM gates WHERE kind = 0 AND lat BETWEEN $1 AND $2 AND lon "
                           "BETWEEN $3 AND $4 AND expires > $5 ORDER BY gate_id",
                       p));
}

bool TPostgresStore::AddCoinGates(std::vector<TGateRecord>& gates, TDateTime now,
                                  const TCoinGateIdAssigner& assign) {
  bool added = false;
  WriteAlone([&](TPgConnection* db) {
    added = false;  // a retried transaction starts over
    // Instances hand out coin gate ids one at a time, so no two live gates share one.
    Run(db, "SELECT pg_advisory_xact_lock($1)", TParams().Add(kCoinGateIdLock));
    // Expired coin gates give their ids back; their crossings go with them.
    Run(db,
        "DELETE FROM crossings WHERE gkey IN (SELECT gkey FROM gates WHERE kind = 0 AND "
        "expires <= $1)",
        TParams().Add(now));
    Run(db, "DELETE FROM gates WHERE kind = 0 AND expires <= $1", TParams().Add(now));
    TResult u = Run(db, "SELECT gate_id FROM gates WHERE kind = 0");
    std::vector<int32_t> live;
    for (int i = 0; i < u.Rows(); ++i) live.push_back(static_cast<int32_t>(u.Int(i, 0)));
    if (!assign(live, gates)) return;
    for (TGateRecord& g : gates) {
      g.fKind = gkCoin;
      InsertGate(db, g);
    }
    added = true;
  });
  return added;
}

int TPostgresStore::CountCoinGatesOf(int64_t boatId, TDateTime now) {
  TReader r(*this);
  TResult s = Run(r.db(), "SELECT COUNT(*) FROM gates WHERE kind = 0 AND owner = $1 AND expires > $2",
                  TParams().Add(boatId).Add(now));
  return static_cast<int>(s.Int(0, 0));
}

std::optional<TGateRecord> TPostgresStore::FindGate(int32_t gateId, const std::string& token) {
  TReader r(*this);
  TResult s = Run(r.db(), "SELECT " + kGateColumns + " FROM gates WHERE gate_id = $1 AND token = $2",
                  TParams().Add(gateId).Add(token));
  if (s.Rows() == 0) return std::nullopt;
  return ReadGate(s, 0);
}

bool TPostgresStore::CrossGate(const TCrossing& x, int64_t& coins) {
  bool paid = false;
  WriteAlone([&](TPgConnection* db) {
    // The crossings' primary key pays a gate once per boat, whichever instance asks first.
    TResult c = Run(db,
                    "INSERT INTO crossings (boat_id, gkey, t, coins) VALUES ($1,$2,$3,$4) "
                    "ON CONFLICT DO NOTHING",
                    TParams().Add(x.fBoatId).Add(x.fGateKey).Add(x.fTime).Add(x.fCoins));
    paid = c.Changed() == 1;
    if (paid) {
      Run(db, "UPDATE boats SET coins = coins + $1 WHERE id = $2",
          TParams().Add(x.fCoins).Add(x.fBoatId));
      if (x.fRaceId != 0) {
        TParams e;
        e.Add(x.fGatesPassed).Add(x.fFinishTime).Add(x.fRaceId).Add(x.fBoatId);
        Run(db,
            "UPDATE entries SET gates_passed = $1, finish_time = $2 WHERE race_id = $3 AND "
            "boat_id = $4",
            e);
      }
    }
    TResult q = Run(db, "SELECT coins FROM boats WHERE id = $1", TParams().Add(x.fBoatId));
    coins = q.Rows() > 0 ? q.Int(0, 0) : 0;
  });
  return paid;
}

void TPostgresStore::UpdateThrottle(const std::string& key,
                                    const std::function<void(TThrottleRecord&)>& update) {
  WriteAlone([&](TPgConnection* db) {
    // The row exists and is locked before it is read: instances take turns on one key.
    Run(db, "INSERT INTO throttles (key, tokens, t) VALUES ($1, 0, -1) ON CONFLICT DO NOTHING",
        TParams().Add(key));
    TResult q = Run(db, "SELECT tokens, t FROM throttles WHERE key = $1 FOR UPDATE",
                    TParams().Add(key));
    TThrottleRecord rec;
    if (q.Rows() > 0 && q.Real(0, 1) >= 0) rec = TThrottleRecord{true, q.Real(0, 0), q.Real(0, 1)};
    update(rec);
    Run(db, "UPDATE throttles SET tokens = $2, t = $3 WHERE key = $1",
        TParams().Add(key).Add(rec.fTokens).Add(rec.fTime));
  });
}

void TPostgresStore::PruneThrottles(TDateTime before) {
  Write([&](TPgConnection* db) {
    Run(db, "DELETE FROM throttles WHERE t < $1 AND t >= 0", TParams().Add(before));
  });
}
