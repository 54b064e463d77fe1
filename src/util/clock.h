#pragma once
// The replaceable clock. Nothing in the plain C++ libraries reads the wall clock directly: it asks
// the clock installed here, which tests and the headless tools replace with a manual one so that a
// simulated minute passes in a millisecond and every run is deterministic.

#include <atomic>

#include "date_time.h"

class IClock {
 public:
  virtual ~IClock() = default;
  // Local date and time.
  virtual TDateTime Now() const = 0;
  // Date and time in UTC.
  virtual TDateTime NowUTC() const = 0;
  // A monotonic reading in milliseconds (stopwatches, rate limits); only differences matter.
  virtual double Milliseconds() const = 0;
};

// The operating system's clock.
class TSystemClock final : public IClock {
 public:
  TDateTime Now() const override;
  TDateTime NowUTC() const override;
  double Milliseconds() const override;
};

// A clock that moves only when told to. Local time equals UTC plus a fixed offset. Safe to read
// from a server's threads while the test moves it (each reading is whole; the two values may be
// one step apart for a moment).
class TManualClock final : public IClock {
 public:
  explicit TManualClock(TDateTime startUTC = 45000.0, double utcOffsetHours = 0.0)
      : fNowUTC(startUTC), fUtcOffsetDays(utcOffsetHours / 24.0) {}
  // Copied as a reading (a scene runner holds its clock by value).
  TManualClock(const TManualClock& o)
      : fNowUTC(o.fNowUTC.load()), fUtcOffsetDays(o.fUtcOffsetDays), fMilliseconds(o.fMilliseconds.load()) {}
  TManualClock& operator=(const TManualClock& o) {
    fNowUTC.store(o.fNowUTC.load());
    fUtcOffsetDays = o.fUtcOffsetDays;
    fMilliseconds.store(o.fMilliseconds.load());
    return *this;
  }
  TDateTime Now() const override { return fNowUTC.load() + fUtcOffsetDays; }
  TDateTime NowUTC() const override { return fNowUTC.load(); }
  double Milliseconds() const override { return fMilliseconds.load(); }
  void AdvanceSeconds(double seconds) {
    fNowUTC.store(fNowUTC.load() + seconds / kSecondsPerDay);
    fMilliseconds.store(fMilliseconds.load() + seconds * 1000.0);
  }
  // Sets the calendar time without moving the monotonic reading (a clock set back by the user).
  void SetNowUTC(TDateTime t) { fNowUTC.store(t); }

 private:
  std::atomic<TDateTime> fNowUTC;
  double fUtcOffsetDays;
  std::atomic<double> fMilliseconds{0.0};
};

// The clock in use. The system clock until SetClock installs another; the caller keeps the
// installed clock alive. SetClock(nullptr) restores the system clock.
const IClock& Clock();
void SetClock(const IClock* clock);

inline TDateTime Now() { return Clock().Now(); }
inline TDateTime NowUTC() { return Clock().NowUTC(); }

// Installs a clock for the lifetime of a scope (tests).
class TScopedClock {
 public:
  explicit TScopedClock(const IClock& clock) : fPrevious(&Clock()) { SetClock(&clock); }
  ~TScopedClock() { SetClock(fPrevious); }
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

 private:
  const IClock* fPrevious;
};
