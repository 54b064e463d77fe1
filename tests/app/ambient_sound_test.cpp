// The ambient sound: how loud wind and water are for the boat's state, that the synth's output
// follows those gains (louder with more wind and speed, nothing at all with sounds off), and
// that the player keeps no sink while there is nothing to hear.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <limits>
#include <vector>

#include "util_qt/ambient_sound.h"
#include "util_qt/ambient_synth.h"

namespace {

double Rms(TAmbientSynth& synth, int seconds) {
  std::vector<std::int16_t> pcm(TAmbientSynth::kSampleRate * seconds);
  synth.Render(pcm.data(), pcm.size());
  double sum = 0;
  // The first half second is the glide from the previous level.
  const size_t from = TAmbientSynth::kSampleRate / 2;
  for (size_t i = from; i < pcm.size(); ++i) sum += double(pcm[i]) * pcm[i];
  return std::sqrt(sum / (pcm.size() - from));
}

TEST(AmbientGains, FollowApparentWindAndBoatSpeedAndAreSilentWhenOff) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double aws, speed;
    bool on;
    double wind, water;
  } cases[] = {
      {0, 0, true, 0, 0},       {2, 0, true, 0, 0},      {11, 3, true, 0.5, 0.5},
      {20, 6, true, 1, 1},      {40, 15, true, 1, 1},    {-5, -2, true, 0, 0},
      {15, 4, false, 0, 0},     {nan, nan, true, 0, 0},
  };
  for (const Case& c : cases) {
    const TAmbientGains g = AmbientGainsFor(c.aws, c.speed, c.on);
    EXPECT_NEAR(g.wind, c.wind, 1e-9) << c.aws << " m/s apparent";
    EXPECT_NEAR(g.water, c.water, 1e-9) << c.speed << " m/s boat";
  }
  EXPECT_LT(AmbientGainsFor(6, 0, true).wind, AmbientGainsFor(12, 0, true).wind);
  EXPECT_LT(AmbientGainsFor(0, 1, true).water, AmbientGainsFor(0, 2, true).water);
}

TEST(AmbientSynth, RisesWithWindAndSpeedAndFadesToExactSilence) {
  TAmbientSynth synth;
  EXPECT_EQ(Rms(synth, 1), 0);  // a new synth is silent
  EXPECT_TRUE(synth.Silent());
  synth.SetTarget(AmbientGainsFor(6, 0, true));
  const double light = Rms(synth, 2);
  synth.SetTarget(AmbientGainsFor(16, 0, true));
  const double strong = Rms(synth, 2);
  synth.SetTarget(AmbientGainsFor(16, 5, true));
  const double sailing = Rms(synth, 3);
  EXPECT_GT(light, 100);
  EXPECT_GT(strong, 1.5 * light);
  EXPECT_GT(sailing, strong);
  EXPECT_LT(sailing, 32767 * 0.5);  // well below clipping

  synth.SetTarget(AmbientGainsFor(16, 5, false));  // sounds off
  std::vector<std::int16_t> pcm(TAmbientSynth::kSampleRate);
  synth.Render(pcm.data(), pcm.size());  // the glide down
  EXPECT_TRUE(synth.Silent());
  synth.Render(pcm.data(), pcm.size());
  for (std::int16_t s : pcm) ASSERT_EQ(s, 0);
}

TEST(AmbientSound, KeepsNoSinkWhileSilent) {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  TAmbientSound sound;
  sound.SetLevels(15, 4, false);
  EXPECT_FALSE(sound.Playing());
  EXPECT_EQ(sound.Gains().wind, 0);
  sound.SetLevels(0, 0, true);
  EXPECT_FALSE(sound.Playing());
  sound.SetLevels(15, 4, true);  // plays where there is an audio output
  EXPECT_GT(sound.Gains().wind, 0);
  sound.Stop();
  EXPECT_FALSE(sound.Playing());
}

}  // namespace
