// The server wind store: interpolation in time, the short way round the compass.

#include "regatta/wind_calculator.h"

#include <gtest/gtest.h>

#include "util/clock.h"

namespace {

TWindCalculator FiveSamples(TDateTime t0, const float (&speeds)[5], const float (&dirs)[5]) {
  static const double offsets[5] = {0, 30 * kOneMinute, kOneHour, 2 * kOneHour, 3 * kOneHour};
  TWindCalculator w;
  w.fTimestamp = t0;
  for (int i = 0; i < 5; ++i) {
    w.fTimes[i] = t0 + offsets[i];
    w.fTWSs[i] = speeds[i];
    w.fTWDs[i] = dirs[i];
  }
  return w;
}

TEST(WindCalculator, InterpolatesSpeedAndDirectionThroughNorth) {
  const TDateTime t0 = 46000;
  const TWindCalculator w = FiveSamples(t0, {10, 12, 14, 20, 30}, {90, 100, 350, 10, 200});
  struct Case {
    const char* name;
    TDateTime t;
    float twd, tws;
  } cases[] = {
      {"at the first sample", t0, 90, 10},
      {"halfway to the 30-minute sample", t0 + 15 * kOneMinute, 95, 11},
      {"halfway from 350 to 10 passes north", t0 + 1.5 * kOneHour, 0, 17},
      {"a quarter from 350 to 10", t0 + 1.25 * kOneHour, 355, 15.5},
      {"from 10 to 200 the short way, through west", t0 + 2.5 * kOneHour, 285, 25},
  };
  for (const Case& c : cases) {
    float twd = -1, tws = -1;
    ASSERT_TRUE(w.getWind(c.t, twd, tws)) << c.name;
    EXPECT_NEAR(twd, c.twd, 1e-3) << c.name;
    EXPECT_NEAR(tws, c.tws, 1e-3) << c.name;
  }
  float twd, tws;
  EXPECT_FALSE(w.getWind(t0 - kOneSecond, twd, tws)) << "before the stamp";
  EXPECT_FALSE(w.getWind(t0 + 3 * kOneHour, twd, tws)) << "at the last sample";
  EXPECT_FALSE(TWindCalculator().getWind(t0, twd, tws)) << "no wind loaded";
}

TEST(WindCalculator, ConstantWindLastsFortyMinutes) {
  TManualClock clock(46000.25);
  TScopedClock scoped(clock);
  TWindCalculator w;
  float twd, tws;
  EXPECT_FALSE(w.getCurrentWind(tws, twd));
  w.SetConstantWindForOneHour(12.5f, 225);
  ASSERT_TRUE(w.getCurrentWind(tws, twd));
  EXPECT_FLOAT_EQ(tws, 12.5f);
  EXPECT_FLOAT_EQ(twd, 225);
  clock.AdvanceSeconds(39 * 60 + 59);
  EXPECT_TRUE(w.getCurrentWind(tws, twd));
  clock.AdvanceSeconds(1);
  EXPECT_FALSE(w.getCurrentWind(tws, twd)) << "at exactly 40 minutes";
  w.Reset();
  EXPECT_EQ(w.fTimestamp, 0);
}

}  // namespace
