#pragma once
// The chart tool window's forecast clock: the window ticks it once a second and installs the
// forecast time of each cube it takes, and reads from it how old the forecast is (its "now"
// button and time label). A routing run is given its start time and time base in its own job
// (the engine's TWRTimeScale is that run's copy), so no worker reads this clock.
//
// Times are TDateTime days; "local" is the computer's clock, the forecast time is UTC.

#include "util/date_time.h"

struct TRoutingClock {
  TDateTime fElapsed = 0;       // days since the installed cube's forecast time (UTC)
  TDateTime fForecastTime = 0;  // forecast time of the installed cube, UTC (0 = none)

  // One tick at local time aLocalNow, the time zone being aUTCOffset days ahead of UTC.
  void Tick(TDateTime aLocalNow, TDateTime aUTCOffset);
  // A new cube's forecast time; the derived values follow at once.
  void SetForecastTime(TDateTime aForecastUTC);
  // Hours elapsed since the forecast time (the forecast the "now" button selects).
  double ElapsedHours() const { return fElapsed * 24.0; }

 private:
  TDateTime fUTCNow = 0;  // UTC now at the last tick
};

// The one clock of the program.
TRoutingClock& RoutingClock();
