#include "routing/routing_clock.h"

void TRoutingClock::Tick(TDateTime aLocalNow, TDateTime aUTCOffset) {
  fUTCNow = aLocalNow - aUTCOffset;
  fElapsed = fUTCNow - fForecastTime;
}

void TRoutingClock::SetForecastTime(TDateTime aForecastUTC) {
  fForecastTime = aForecastUTC;
  fElapsed = fUTCNow - fForecastTime;
}

TRoutingClock& RoutingClock() {
  static TRoutingClock clock;
  return clock;
}
