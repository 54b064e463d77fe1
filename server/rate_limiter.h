#pragma once
// Attempts per key (a boat name, a client address) as a token bucket: `burst` attempts at once,
// then `perMinute` a minute. An empty bucket is a short back-off that refills by itself, never a
// lockout: whoever guesses a boat's password cannot keep its owner out for longer than that.
// In memory, per server instance (each instance throttles what it sees).

#include <mutex>
#include <string>
#include <unordered_map>

struct TRateLimit {
  double fBurst = 5;
  double fPerMinute = 6;
};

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
