#pragma once
// Attempts per key (a boat name, a client address) as a token bucket: `burst` attempts at once,
// then `perMinute` a minute. An empty bucket is a short back-off that refills by itself, never a
// lockout: whoever guesses a boat's password cannot keep its owner out for longer than that.
// TRateLimiter is in memory, per server instance; TSharedRateLimiter keeps its buckets in the
// store, where every instance sees them (and in front of it a TRateLimiter of the same limits,
// so a flood from one client is turned away without a store write).

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

class IRegattaStore;

struct TRateLimit {
  double fBurst = 5;
  double fPerMinute = 6;
};

// The bucket rule: refills `tokens` from `fromMs` to `nowMs` (time never runs backwards: a clock
// set back refills nothing), then spends `cost` when a whole token is there. False, with the
// seconds until the next token, when none is.
bool SpendToken(const TRateLimit& limit, double& tokens, double& fromMs, double nowMs, double cost,
                int& retrySeconds);

class TRateLimiter {
 public:
  explicit TRateLimiter(const TRateLimit& limit) : fLimit(limit) {}
  // Spends one attempt of key; false, with the seconds until the next one, when none is left.
  bool Take(const std::string& key, int& retrySeconds) { return Use(key, 1.0, retrySeconds); }
  // Whether key has an attempt left, spending none.
  bool HasAttempt(const std::string& key, int& retrySeconds) {
    return Use(key, 0.0, retrySeconds);
  }

 private:
  bool Use(const std::string& key, double cost, int& retrySeconds);
  struct TBucket {
    double fTokens = 0;
    double fMilliseconds = 0;  // Clock().Milliseconds() of fTokens
  };
  TRateLimit fLimit;
  std::mutex fMutex;
  std::unordered_map<std::string, TBucket> fBuckets;
};

class TSharedRateLimiter {
 public:
  // name: tells this limiter's keys from the others' in the store.
  TSharedRateLimiter(IRegattaStore& store, const std::string& name, const TRateLimit& limit)
      : fStore(store), fName(name), fLimit(limit), fLocal(limit) {}
  bool Take(const std::string& key, int& retrySeconds) { return Use(key, 1.0, retrySeconds); }
  bool HasAttempt(const std::string& key, int& retrySeconds) {
    return Use(key, 0.0, retrySeconds);
  }

 private:
  bool Use(const std::string& key, double cost, int& retrySeconds);
  IRegattaStore& fStore;
  std::string fName;
  TRateLimit fLimit;
  TRateLimiter fLocal;
  std::atomic<unsigned> fUses{0};
};

// The key of a client address for the per-address throttles: an IPv4 address as it is, an IPv6
// address by its /64 prefix (one subscriber holds a whole /64), an IPv4-mapped IPv6 address as
// the IPv4 one; anything else as given.
std::string AddressThrottleKey(const std::string& address);
