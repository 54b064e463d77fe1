#pragma once
// The store the server tests run on: the embedded SQLite one, or with TARV_TEST_STORE=postgresql
// a fresh database on the private cluster that the test run started (scripts/pg-start).

#include <filesystem>
#include <memory>
#include <string>

#include "server/regatta_store.h"

// One test's store: empty at first, the same data each time it is opened again (a restart).
class TTestStore {
 public:
  explicit TTestStore(const std::filesystem::path& dir);
  ~TTestStore();
  TTestStore(const TTestStore&) = delete;
  TTestStore& operator=(const TTestStore&) = delete;

  // Why this store cannot be had here ("" when it can): only a missing PostgreSQL install.
  const std::string& SkipReason() const { return fSkipReason; }
  bool IsPostgres() const { return fPostgres; }
  // What the server's --store setting would be.
  const std::string& Setting() const { return fSetting; }
  std::unique_ptr<IRegattaStore> Open() const;

 private:
  bool fPostgres = false;
  std::string fSkipReason;
  std::string fSetting;
  std::string fDatabase;  // PostgreSQL: the database made for this test
  std::string fAdmin;     // PostgreSQL: the cluster's maintenance connection
};
