#include "routing/wr_point.h"

#include <algorithm>
#include <atomic>

#include "util/great_circle.h"

namespace {
std::atomic<int64_t> gLivePoints{0};

// Freed points kept for the next ones. A run frees most of the points it makes (those the
// pruning drops) and makes as many again in the next hour; the allocator's bookkeeping for these
// millions of small blocks was a fifth of a 15-minute run. Per thread, so no lock; at most
// kMaxPooled blocks (about 10 MB) are kept, and the rest go back to the allocator.
constexpr size_t kMaxPooled = 1 << 16;
struct TPointPool {
  TPointPool() { free.reserve(kMaxPooled); }
  ~TPointPool();
  std::vector<void*> free;
};
// Set once this thread's pool is gone: points freed later in the thread's exit (by objects
// destroyed after it) go straight back to the allocator. Trivial, so it outlives the pool.
thread_local bool tPoolGone = false;
thread_local TPointPool tPool;
TPointPool::~TPointPool() {
  tPoolGone = true;
  for (void* p : free) ::operator delete(p);
}
}  // namespace

void* TwrPoint::operator new(std::size_t aSize) {
  if (aSize == sizeof(TwrPoint) && !tPoolGone && !tPool.free.empty()) {
    void* p = tPool.free.back();
    tPool.free.pop_back();
    return p;
  }
  return ::operator new(aSize);
}

void TwrPoint::operator delete(void* aPoint, std::size_t aSize) noexcept {
  if (aPoint == nullptr) return;
  if (aSize == sizeof(TwrPoint) && !tPoolGone && tPool.free.size() < kMaxPooled) {
    tPool.free.push_back(aPoint);  // within the reserved capacity: no allocation
    return;
  }
  ::operator delete(aPoint);
}

TwrPoint::TwrPoint() { gLivePoints.fetch_add(1, std::memory_order_relaxed); }
TwrPoint::~TwrPoint() { gLivePoints.fetch_sub(1, std::memory_order_relaxed); }

int64_t TwrPoint::LiveCount() { return gLivePoints.load(std::memory_order_relaxed); }

double TwrPoint::TrackLength() const {
  double total = 0.0;
  for (const TwrPoint* p = this; p->fParent != nullptr; p = p->fParent) {
    double course, distance;
    bool undefined;
    GreatCircleCourseDistance(p->fParent->Lat, p->fParent->Lon, p->Lat, p->Lon, course,
                                    distance, undefined);
    total += distance;
  }
  return total;
}

std::vector<TwrPoint*> TwrPoint::BuildTrack() {
  std::vector<TwrPoint*> track;
  for (TwrPoint* p = this; p != nullptr; p = p->fParent) track.push_back(p);
  std::reverse(track.begin(), track.end());
  return track;
}

void TwrPoint::MarkTrackPointsAsNecessary() {
  for (TwrPoint* p = this; p != nullptr; p = p->fParent) p->fKeepThis = true;
}
