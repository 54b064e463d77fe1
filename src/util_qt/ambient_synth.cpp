#include "util_qt/ambient_synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kCalmWindMs = 2, kGaleWindMs = 20;
constexpr double kFullWaterSpeedMs = 6;
// Full-scale share of each layer at gain 1: together they stay well below clipping.
constexpr double kWindLevel = 0.30, kWaterLevel = 0.35;
constexpr double kGlidePerSample = 1.0 / (0.2 * TAmbientSynth::kSampleRate);
constexpr double kPi = 3.14159265358979323846;

double Ramp(double v, double from, double to) {
  if (!(v > from)) return 0;  // also not-a-number
  return std::min(1.0, (v - from) / (to - from));
}
double Glide(double now, double target) {
  if (now < target) return std::min(target, now + kGlidePerSample);
  return std::max(target, now - kGlidePerSample);
}
}  // namespace

TAmbientGains AmbientGainsFor(double apparentWindMs, double boatSpeedMs, bool soundsOn) {
  if (!soundsOn) return {};
  return {Ramp(apparentWindMs, kCalmWindMs, kGaleWindMs),
          Ramp(boatSpeedMs, 0, kFullWaterSpeedMs)};
}

TAmbientSynth::TAmbientSynth(std::uint32_t seed) : fRandom(seed ? seed : 1) {}

bool TAmbientSynth::Silent() const {
  return fTarget.wind == 0 && fTarget.water == 0 && fNow.wind == 0 && fNow.water == 0;
}

double TAmbientSynth::Noise() {
  fRandom ^= fRandom << 13;
  fRandom ^= fRandom >> 17;
  fRandom ^= fRandom << 5;
  return fRandom / 2147483648.0 - 1.0;
}

void TAmbientSynth::Render(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    fNow.wind = Glide(fNow.wind, fTarget.wind);
    fNow.water = Glide(fNow.water, fTarget.water);
    // Gusts: every half second or so the wind heads for a new strength.
    if (--fGustCountdown <= 0) {
      fGustTarget = 0.55 + 0.45 * Noise();
      fGustCountdown = kSampleRate / 2 + static_cast<int>(Noise() * kSampleRate / 4);
    }
    fGust += (fGustTarget - fGust) * (3.0 / kSampleRate);
    const double white = Noise();
    // Wind: band-limited noise, its centre climbing with the wind (a stronger wind whistles).
    const double bright = 0.04 + 0.18 * fNow.wind * fGust;
    fWindLow += bright * (white - fWindLow);
    fWindBand += 0.5 * bright * (fWindLow - fWindBand);
    const double wind = (fWindLow - fWindBand) * 4.0 * fGust;
    // Water: deep noise swelling with a wave of about 2.5 s, a faster boat cuts more waves.
    fSwellPhase += 2 * kPi * (0.4 + 0.25 * fNow.water) / kSampleRate;
    if (fSwellPhase > 2 * kPi) fSwellPhase -= 2 * kPi;
    fWaterLow += 0.06 * (white - fWaterLow);
    fWaterLow2 += 0.06 * (fWaterLow - fWaterLow2);
    const double swell = 0.55 + 0.45 * std::sin(fSwellPhase);
    const double water = fWaterLow2 * 5.0 * swell;
    double v = kWindLevel * fNow.wind * wind + kWaterLevel * fNow.water * water;
    v = std::clamp(v, -1.0, 1.0);
    out[i] = static_cast<std::int16_t>(std::lround(v * 32767));
  }
}
