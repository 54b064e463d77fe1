/*
 * Gives each test an empty store of the kind chosen by the environment. For SQLite that is just a
 * path in the test's folder; for PostgreSQL the constructor creates a database over the admin
 * connection and the destructor drops it. Open may be called repeatedly, and each call returns a
 * new store object on the same data.
 */
#include "test_store.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace {

void AdminExec(const std::string& conninfo, const std::string& sql) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  std::string error;
  // The message is copied into a string because PQclear and PQfinish free the buffers it comes
  // from; throwing waits until both are released.
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  if (!error.empty()) throw std::runtime_error(sql + ": " + error);
}

}  // namespace

TTestStore::TTestStore(const std::filesystem::path& dir) {
  const char* kind = std::getenv("TARV_TEST_STORE");
  fPostgres = kind && std::string(kind) == "postgresql";
  if (!fPostgres) {
    fSetting = (dir / "tarv.db").string();
    return;
  }
  std::ifstream in(std::string(TARV_TEST_PG_DIR) + "/conninfo");
  std::getline(in, fAdmin);
  if (fAdmin.empty()) {
    // scripts/pg-start says so in the folder when it found no PostgreSQL to start.
    if (std::filesystem::exists(std::string(TARV_TEST_PG_DIR) + "/missing")) {
      fSkipReason = "PostgreSQL is not installed";
      return;
    }
    throw std::runtime_error("no test cluster in " TARV_TEST_PG_DIR
                             " although PostgreSQL is installed: see its pg-start fixture");
  }
  static std::atomic<int> counter{0};
  // The process id separates test programs running in parallel and the counter separates stores
  // within one, as in t4321_0 and t4321_1.
  fDatabase = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  AdminExec(fAdmin, "CREATE DATABASE " + fDatabase);
  const std::string from = "dbname=postgres";
  fSetting = fAdmin;
  // Needs "dbname=postgres" in the conninfo line; without it find returns npos and replace throws
  // std::out_of_range.
  fSetting.replace(fSetting.find(from), from.size(), "dbname=" + fDatabase);
}

TTestStore::~TTestStore() {
  if (fDatabase.empty()) return;
  try {
    // FORCE ends connections still open, which would otherwise make the drop fail. Errors are
    // caught because an exception leaving a destructor ends the program.
    AdminExec(fAdmin, "DROP DATABASE IF EXISTS " + fDatabase + " WITH (FORCE)");
  } catch (const std::exception&) {
    // the cluster goes away at the end of the run anyway
  }
}

std::unique_ptr<IRegattaStore> TTestStore::Open() const {
  if (fPostgres) return std::make_unique<TPostgresStore>(fSetting);
  return std::make_unique<TSqliteStore>(fSetting);
}
