#include "clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
const TSystemClock gSystemClock;
std::atomic<const IClock*> gClock{&gSystemClock};
}  // namespace

TDateTime TSystemClock::NowUTC() const {
  using namespace std::chrono;
  const double s = duration<double>(system_clock::now().time_since_epoch()).count();
  return UnixToDateTime(s);
}

TDateTime TSystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return NowUTC() + static_cast<double>(local.tm_gmtoff) / kSecondsPerDay;
}

double TSystemClock::Milliseconds() const {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

const IClock& Clock() { return *gClock.load(std::memory_order_acquire); }

void SetClock(const IClock* clock) {
  gClock.store(clock ? clock : &gSystemClock, std::memory_order_release);
}
