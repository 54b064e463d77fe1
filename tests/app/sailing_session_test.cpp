// The session rules the main window applies: the log, the kept log and coins, where the wind
// comes from, when the coastline is imported again, the message board's close and the frame rate.
#include <gtest/gtest.h>

#include <cmath>

#include "app/model/sailing_session.h"

namespace {
constexpr TDateTime kT0 = 45000.5;
}  // namespace

TEST(SailingSession, LogTakesTheMetresSailedInTenthsOfAMile) {
  TSailingSession s;
  double acc = 185.2;  // exactly a tenth of a mile: not yet
  EXPECT_FALSE(s.LogDistance(acc));
  EXPECT_EQ(acc, 185.2);
  EXPECT_EQ(s.OdometerNM(), 0);
  acc += 100;
  EXPECT_TRUE(s.LogDistance(acc));
  EXPECT_EQ(acc, 0) << "the scene's accumulator starts again";
  EXPECT_NEAR(s.OdometerNM(), 285.2 / 1852, 1e-6);
  acc = 1852;
  EXPECT_TRUE(s.LogDistance(acc));
  EXPECT_NEAR(s.OdometerNM(), 1 + 285.2 / 1852, 1e-6);
}

TEST(SailingSession, KeptLogAndCoinsAreTakenOnlyWhenBothAreNumbers) {
  struct {
    const char* odometer;
    const char* coins;
    bool taken;
  } cases[] = {{"12.5", "4", true}, {"0", "0", true},      {"abc", "4", false},
               {"12.5", "x", false}, {"12,5", "4", false}, {"", "4", false}};
  for (const auto& c : cases) {
    TSailingSession s;
    s.SetOdometerNM(3);
    s.SetCoins(9);
    EXPECT_EQ(s.Retrieve(c.odometer, c.coins), c.taken) << c.odometer << " " << c.coins;
    if (c.taken) {
      EXPECT_FLOAT_EQ(s.OdometerNM(), std::stof(c.odometer));
      EXPECT_EQ(s.Coins(), std::stoi(c.coins));
    } else {
      EXPECT_FLOAT_EQ(s.OdometerNM(), 3) << "a damaged entry leaves the log alone";
      EXPECT_EQ(s.Coins(), 9);
    }
  }
  TSailingSession a, b;
  a.SetOdometerNM(12.5f);
  ASSERT_TRUE(b.Retrieve(a.OdometerText(), "0"));
  EXPECT_FLOAT_EQ(b.OdometerNM(), 12.5f) << a.OdometerText();
}

TEST(SailingSession, RegattaWindFirstThenTheManualWindThenCalm) {
  TSailingSession s;
  EXPECT_EQ(s.WindSource(true), TWindSource::Regatta);
  EXPECT_EQ(s.WindSource(false), TWindSource::Calm);
  s.SetManualWind(TSailingSession::kStartingWindX, TSailingSession::kStartingWindY);
  EXPECT_EQ(s.WindSource(false), TWindSource::Manual);
  EXPECT_EQ(s.WindSource(true), TWindSource::Regatta) << "the server's wind takes over again";
  // The manual wind's direction follows the wind keys' convention: the starting wind has the
  // scene's starting direction.
  EXPECT_NEAR(s.ManualWindTWD(), TSailingSession::kStartingWindTWD, 1e-9);
  s.SetManualWind(0, -5);
  EXPECT_NEAR(s.ManualWindTWD(), 0, 1e-9);
  EXPECT_TRUE(TSailingSession::IsCalm(0));
  EXPECT_FALSE(TSailingSession::IsCalm(0.01f));
  // Asked again once a minute.
  s.WindUpdated(kT0);
  EXPECT_FALSE(s.WindUpdateDue(kT0 + 59 * kOneSecond));
  EXPECT_TRUE(s.WindUpdateDue(kT0 + kOneMinute));
}

TEST(SailingSession, TerrainIsCheckedEveryTwentySecondsWhileSailingAndImportedAfterMoving) {
  TSailingSession s;
  EXPECT_FALSE(s.TakeTerrainCheck(kT0, false, false)) << "no high-resolution coastline yet";
  EXPECT_FALSE(s.TakeTerrainCheck(kT0, true, true)) << "paused";
  EXPECT_TRUE(s.TakeTerrainCheck(kT0, false, true));
  EXPECT_FALSE(s.TakeTerrainCheck(kT0 + 19.9 * kOneSecond, false, true));
  EXPECT_TRUE(s.TakeTerrainCheck(kT0 + 20 * kOneSecond, false, true));
  s.ForgetTerrainImport();  // the boat was moved: checked at the next frame
  EXPECT_TRUE(s.TakeTerrainCheck(kT0 + 21 * kOneSecond, false, true));

  s.TerrainImported(-24, 46.3);
  struct {
    double lat, lon;
    bool moved;
  } cases[] = {{-24, 46.3, false},
               {-24 + 0.09 / 60, 46.3, false},
               {-24 + 0.11 / 60, 46.3, true},
               // A minute of longitude at 24 S is 0.91 nm: 0.105 minutes is less than 0.1 nm.
               {-24, 46.3 + 0.105 / 60, false},
               {-24, 46.3 + 0.12 / 60, true}};
  for (const auto& c : cases)
    EXPECT_EQ(s.MovedFromTerrainImport(c.lat, c.lon), c.moved) << c.lat << " " << c.lon;
  s.ForgetTerrainImport();
  EXPECT_EQ(s.TerrainImportLat(), 0);
  EXPECT_TRUE(s.MovedFromTerrainImport(-24, 46.3));
}

TEST(SailingSession, MessageBoardClosesOnceFiveSecondsAfterTheLastMessage) {
  TSailingSession s;
  EXPECT_FALSE(s.TakeMessageClose(kT0, true)) << "nothing pending";
  s.MessageShown(kT0);
  s.MessageShown(kT0 + 2 * kOneSecond);  // a later message restarts the time
  EXPECT_FALSE(s.TakeMessageClose(kT0 + 6 * kOneSecond, true));
  EXPECT_FALSE(s.TakeMessageClose(kT0 + 8 * kOneSecond, false)) << "a hidden board stays pending";
  EXPECT_NE(s.MessageCloseTime(), 0);
  EXPECT_TRUE(s.TakeMessageClose(kT0 + 8 * kOneSecond, true));
  EXPECT_EQ(s.MessageCloseTime(), 0);
  EXPECT_FALSE(s.TakeMessageClose(kT0 + 9 * kOneSecond, true));
}

TEST(SailingSession, FrameRateAndTheMinuteCharacter) {
  TSailingSession s;
  for (int i = 0; i < 10; ++i) s.FramePainted();
  EXPECT_EQ(s.TakeFPS(kT0), 0) << "the first call only starts the count";
  for (int i = 0; i < 30; ++i) s.FramePainted();
  EXPECT_NEAR(s.TakeFPS(kT0 + 0.5 * kOneSecond), 60, 1e-3);
  EXPECT_EQ(s.TakeFPS(kT0 + kOneSecond), 0) << "no frames";
  EXPECT_EQ(s.FrameCount(), 40);

  EXPECT_TRUE(s.TakeCharacterRelease(kT0));
  EXPECT_FALSE(s.TakeCharacterRelease(kT0 + 59 * kOneSecond));
  EXPECT_TRUE(s.TakeCharacterRelease(kT0 + kOneMinute));
}
