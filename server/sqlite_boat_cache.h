#pragma once
// The boats and sessions every play request reads, kept in memory by the embedded store so that
// a position report costs no read transaction. The file stays the authoritative copy:
//   - A lookup is answered from memory only while the database is unchanged since the cache was
//     last brought up to date. SQLite counts the transactions committed on a file in WAL mode
//     in the header of its shared-memory index ("<db>-shm", two copies, written by whoever
//     commits): the cache keeps the count it has seen and compares it with the header's.
//   - After each commit of this store's writer the cache applies what that commit's reports
//     changed (position, speed, course, time, report number), when the header shows that commit
//     and nothing else. Any other write, and any commit of another connection or process on the
//     same file (a second instance), empties it.
//   - A boat read from the file enters only if nothing was committed meanwhile (or only a commit
//     of this writer whose changes the cache is about to apply).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/regatta_store.h"

struct sqlite3;

// The transaction count in a WAL database's shared-memory header, read without a system call
// from the mapping SQLite itself keeps of it for the connection given (which must stay open as
// long as this is read).
class TWalChangeCounter {
 public:
  explicit TWalChangeCounter(sqlite3* db);
  // False when it cannot be read (no mapping, a header being written at that moment).
  bool Read(uint32_t& count) const;

 private:
  const volatile unsigned char* fHeader = nullptr;
};

class TBoatStateCache {
 public:
  // What one committed position report changed in its boat's row and session.
  struct TReportEffect {
    int64_t fBoatId = 0;
    bool fAccepted = false;  // the position, speed, course and time follow it
    double fLat = 0, fLon = 0, fSOG = 0, fCOG = 0;
    TDateTime fTime = 0;
    int64_t fSequence = 0;  // > 0: the session's report number rises to it
  };

  // db: the writer's connection, open as long as the cache is used.
  explicit TBoatStateCache(sqlite3* db);

  // The count the lookup below relies on; taken before reading the file.
  uint32_t Seen() const;
  // The cached boat and session by name (case folded as the file's NOCASE), when valid.
  std::optional<IRegattaStore::TBoatAndSession> Find(const std::string& name) const;
  // A boat read from the file after Seen() returned `seen`.
  void Offer(const std::string& name, const IRegattaStore::TBoatAndSession& found, uint32_t seen);
  // From the writer, right after its commit: the effects of that commit's reports, or onlyReports
  // false when it held any other write (or did not commit as planned).
  void Committed(const std::vector<TReportEffect>& effects, bool onlyReports);

 private:
  void Clear();
  static std::string Key(const std::string& name);

  TWalChangeCounter fCounter;
  mutable std::mutex fMutex;
  uint32_t fSeen = 0;      // the file's count the cache is up to date with
  bool fValid = false;     // fSeen was read (else nothing is answered from memory)
  std::unordered_map<std::string, IRegattaStore::TBoatAndSession> fByName;
  std::unordered_map<int64_t, std::string> fNameById;
};
