#pragma once
// The module-wide routing clock: the chart tool window ticks it once a second and installs the
// forecast time of each cube it takes; the routing panel reads the start time and the time base
// from it. A routing run copies the values it needs into its own job before it starts (the
// engine's TWRTimeScale is that run's copy), so the worker never reads what this clock writes.
//
// Times are TDateTime days; "local" is the computer's clock, the forecast time is UTC.

#include "util/date_time.h"

struct TRoutingClock {
  TDateTime fWRStartTime = 0;   // local now at the last tick: where a routing starts in time
  TDateTime fUTCNow = 0;        // UTC now at the last tick
  TDateTime fElapsed = 0;       // days since the installed cube's forecast time (UTC)
  TDateTime fForecastTime = 0;  // forecast time of the installed cube, UTC (0 = none)
  TDateTime fTimeBase = 0;      // local now minus fElapsed: the forecast time on the local clock

  // One tick at local time aLocalNow, the time zone being aUTCOffset days ahead of UTC.
  void Tick(TDateTime aLocalNow, TDateTime aUTCOffset);
  // A new cube's forecast time; the derived values follow at once.
  void SetForecastTime(TDateTime aForecastUTC);
  // Hours elapsed since the forecast time (the forecast the "now" button selects).
  double ElapsedHours() const { return fElapsed * 24.0; }

 private:
  TDateTime fUTCOffset = 0;
};

// The one clock of the program.
TRoutingClock& RoutingClock();
