#include "routing/routing_clock.h"

void TRoutingClock::Tick(TDateTime aLocalNow, TDateTime aUTCOffset) {
  fUTCOffset = aUTCOffset;
  fWRStartTime = aLocalNow;
  fUTCNow = aLocalNow - aUTCOffset;
  fElapsed = fUTCNow - fForecastTime;
  fTimeBase = aLocalNow - fElapsed;
}

void TRoutingClock::SetForecastTime(TDateTime aForecastUTC) {
  fForecastTime = aForecastUTC;
  fElapsed = fUTCNow - fForecastTime;
  fTimeBase = fWRStartTime - fElapsed;
}

TRoutingClock& RoutingClock() {
  static TRoutingClock clock;
  return clock;
}
