#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

#include "util/clock.h"

namespace {
// Past this many keys, the full buckets (nothing to remember) are dropped.
constexpr size_t kMaxKeys = 100000;
}  // namespace

bool TRateLimiter::Use(const std::string& key, double cost, int& retrySeconds) {
  const double now = Clock().Milliseconds();
  const double perMs = fLimit.fPerMinute / 60000.0;
  std::lock_guard<std::mutex> lock(fMutex);
  if (fBuckets.size() >= kMaxKeys) {
    for (auto it = fBuckets.begin(); it != fBuckets.end();) {
      const double t = it->second.fTokens + (now - it->second.fMilliseconds) * perMs;
      it = t >= fLimit.fBurst ? fBuckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = fBuckets.try_emplace(key, TBucket{fLimit.fBurst, now});
  TBucket& b = it->second;
  b.fTokens = std::min(fLimit.fBurst, b.fTokens + std::max(0.0, now - b.fMilliseconds) * perMs);
  b.fMilliseconds = now;
  // One whole attempt must be left (a check spends none but needs one).
  if (b.fTokens < 1.0) {
    retrySeconds = perMs > 0 ? static_cast<int>(std::ceil((1.0 - b.fTokens) / perMs / 1000.0)) : 3600;
    return false;
  }
  b.fTokens -= cost;
  retrySeconds = 0;
  return true;
}
