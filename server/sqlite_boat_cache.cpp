#include "server/sqlite_boat_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// The shared-memory index begins with two copies of a 48-byte header; the transaction count
// is its third 32-bit word and "initialised" its 13th byte. A committer writes the second copy,
// then the first: a reader that finds both the same has one header.
constexpr size_t kHeaderBytes = 48;
constexpr size_t kChangeOffset = 8;
constexpr size_t kIsInitOffset = 12;
constexpr int kShmRegionBytes = 32768;  // SQLite maps its index in regions of this size
// More boats than this kept at once: start again (bounds the memory, which a client cannot grow
// anyway: only registered boats with a session enter).
constexpr size_t kMaxBoats = 200000;
}  // namespace

TWalChangeCounter::TWalChangeCounter(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
    return;
  void volatile* region = nullptr;
  // Region 0 holds the header; the connection has mapped it since it opened the WAL.
  if (file->pMethods->xShmMap(file, 0, kShmRegionBytes, 0, &region) == SQLITE_OK && region)
    fHeader = static_cast<const volatile unsigned char*>(region);
}

bool TWalChangeCounter::Read(uint32_t& count) const {
  if (!fHeader) return false;
  unsigned char first[kHeaderBytes], second[kHeaderBytes];
  for (size_t i = 0; i < kHeaderBytes; ++i) first[i] = fHeader[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  for (size_t i = 0; i < kHeaderBytes; ++i) second[i] = fHeader[kHeaderBytes + i];
  if (std::memcmp(first, second, kHeaderBytes) != 0 || first[kIsInitOffset] != 1) return false;
  std::memcpy(&count, first + kChangeOffset, sizeof(count));
  return true;
}

TBoatStateCache::TBoatStateCache(sqlite3* db) : fCounter(db) {
  fValid = fCounter.Read(fSeen);
}

std::string TBoatStateCache::Key(const std::string& name) {
  // NOCASE folds ASCII letters only.
  std::string k = name;
  for (char& c : k) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

uint32_t TBoatStateCache::Seen() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fSeen;
}

std::optional<IRegattaStore::TBoatAndSession> TBoatStateCache::Find(
    const std::string& name) const {
  uint32_t now = 0;
  if (!fCounter.Read(now)) return std::nullopt;
  const std::string key = Key(name);
  std::lock_guard<std::mutex> lock(fMutex);
  if (!fValid || now != fSeen) return std::nullopt;
  auto it = fByName.find(key);
  if (it == fByName.end()) return std::nullopt;
  return it->second;
}

void TBoatStateCache::Offer(const std::string& name, const IRegattaStore::TBoatAndSession& found,
                            uint32_t seen) {
  const std::string key = Key(name);
  std::lock_guard<std::mutex> lock(fMutex);
  if (!fValid || seen != fSeen) return;  // something committed since: the read may be stale
  if (fByName.size() >= kMaxBoats) Clear();
  fByName[key] = found;
  fNameById[found.boat.fId] = key;
}

void TBoatStateCache::Committed(const std::vector<TReportEffect>& effects, bool onlyReports) {
  uint32_t now = 0;
  const bool read = fCounter.Read(now);
  std::lock_guard<std::mutex> lock(fMutex);
  // Exactly this commit since the cache was last up to date: apply it. Anything else (another
  // connection committed too, another kind of write, an unreadable header): start again.
  if (read && fValid && onlyReports && now == fSeen + 1) {
    for (const TReportEffect& e : effects) {
      auto id = fNameById.find(e.fBoatId);
      if (id == fNameById.end()) continue;
      auto it = fByName.find(id->second);
      if (it == fByName.end()) continue;
      TBoatRecord& b = it->second.boat;
      if (e.fAccepted) {
        b.fLat = e.fLat;
        b.fLon = e.fLon;
        b.fSOG = e.fSOG;
        b.fCOG = e.fCOG;
        b.fPosTime = e.fTime;
      }
      if (e.fSequence > 0 && it->second.session)
        it->second.session->fReportSeq = std::max(it->second.session->fReportSeq, e.fSequence);
    }
  } else {
    Clear();
  }
  fValid = read;
  fSeen = now;
}

void TBoatStateCache::Clear() {
  fByName.clear();
  fNameById.clear();
}
