#pragma once
// The sea's own sound, made here from noise (no recorded samples): wind in the rigging, a
// hiss that rises and brightens with the apparent wind and breathes with slow gusts, and water
// along the hull, a low wash that swells with each wave and grows with the boat's speed.
// Plain C++: the sink that plays it is ambient_sound.h.

#include <cstdint>
#include <cstddef>

// How loud each layer is (0 silent .. 1 full) for an apparent wind and a boat speed (m/s).
struct TAmbientGains {
  double wind = 0;
  double water = 0;
};
// Wind: silent in a calm (below 2 m/s), full at a gale (20 m/s). Water: silent with the boat
// still, full at 6 m/s (about 12 knots). Off: both silent. Not-a-number counts as nothing.
TAmbientGains AmbientGainsFor(double apparentWindMs, double boatSpeedMs, bool soundsOn);

class TAmbientSynth {
 public:
  static constexpr int kSampleRate = 22050;  // mono, signed 16-bit
  explicit TAmbientSynth(std::uint32_t seed = 0x5EA5u);

  // The layers' new loudness; the synth glides there over about a fifth of a second, so a
  // change never clicks.
  void SetTarget(const TAmbientGains& g) { fTarget = g; }
  const TAmbientGains& Target() const { return fTarget; }
  // True once both layers have faded out to nothing and the target is silence: the sink may stop.
  bool Silent() const;

  // The next `count` samples.
  void Render(std::int16_t* out, std::size_t count);

 private:
  double Noise();  // white, -1..1

  std::uint32_t fRandom;
  TAmbientGains fTarget, fNow;
  double fWindLow = 0, fWindBand = 0;  // the wind's two filter states
  double fWaterLow = 0, fWaterLow2 = 0;
  double fGust = 0.5, fGustTarget = 0.5;
  int fGustCountdown = 0;
  double fSwellPhase = 0;  // radians of the wave under the hull
};
