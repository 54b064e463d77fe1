#include "server/rate_limiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "server/regatta_store.h"
#include "util/clock.h"
#include "util/units.h"

namespace {
// Past this many keys, the full buckets (nothing to remember) are dropped.
constexpr size_t kMaxKeys = 100000;
// The store forgets buckets untouched this long (any bucket is full again well before).
constexpr double kForgetDays = 1.0;
constexpr unsigned kPruneEvery = 1000;  // uses of a limiter between two prunings
}  // namespace

bool SpendToken(const TRateLimit& limit, double& tokens, double& fromMs, double nowMs, double cost,
                int& retrySeconds) {
  const double perMs = limit.fPerMinute / 60000.0;
  tokens = std::min(limit.fBurst, tokens + std::max(0.0, nowMs - fromMs) * perMs);
  fromMs = nowMs;
  // One whole attempt must be left (a check spends none but needs one).
  if (tokens < 1.0) {
    retrySeconds = perMs > 0 ? static_cast<int>(std::ceil((1.0 - tokens) / perMs / 1000.0)) : 3600;
    return false;
  }
  tokens -= cost;
  retrySeconds = 0;
  return true;
}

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
  return SpendToken(fLimit, it->second.fTokens, it->second.fMilliseconds, now, cost, retrySeconds);
}

bool TSharedRateLimiter::Use(const std::string& key, double cost, int& retrySeconds) {
  if (!fLocal.HasAttempt(key, retrySeconds)) return false;
  // The instances share the wall clock, not a monotonic one.
  const TDateTime now = NowUTC();
  const double nowMs = now * kSecondsPerDay * 1000.0;
  bool ok = false;
  fStore.UpdateThrottle(fName + ":" + key, [&](TThrottleRecord& r) {
    if (!r.fKnown) r = TThrottleRecord{true, fLimit.fBurst, now};
    double fromMs = std::min(r.fTime * kSecondsPerDay * 1000.0, nowMs);
    ok = SpendToken(fLimit, r.fTokens, fromMs, nowMs, cost, retrySeconds);
    r.fTime = fromMs / (kSecondsPerDay * 1000.0);
  });
  if (ok && cost > 0) fLocal.Take(key, retrySeconds);
  retrySeconds = ok ? 0 : retrySeconds;
  // Now and then the buckets nobody used for a day go.
  if (++fUses % kPruneEvery == 0) {
    fStore.PruneThrottles(now - kForgetDays);
  }
  return ok;
}

std::string AddressThrottleKey(const std::string& address) {
  in6_addr a6{};
  if (inet_pton(AF_INET6, address.c_str(), &a6) != 1) return address;
  const unsigned char* b = a6.s6_addr;
  const bool mapped = std::all_of(b, b + 10, [](unsigned char c) { return c == 0; }) &&
                      b[10] == 0xff && b[11] == 0xff;
  char text[64];
  if (mapped) {
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
  } else {
    std::snprintf(text, sizeof(text), "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7]);
  }
  return text;
}
