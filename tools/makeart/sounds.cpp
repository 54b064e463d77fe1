// The program's sounds, synthesised: 16-bit mono PCM WAV at 16 kHz, a second or two each.
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "art.h"

namespace {
// Synthesises six sound effects as sample buffers of doubles and saves them as WAV files. A
// generator function fills a buffer from oscillators, filtered noise and envelopes without caring
// about its absolute level, because WriteWav rescales the result before converting it to 16 bits.
// The noise source starts from a fixed seed wherever it is created, so repeated runs produce the
// same samples.
constexpr int kRate = 16000;

struct Noise {
  uint32_t s = 22222;
  double Next() {  // uniform in [-1, 1)
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, so the quotient runs from 0 to just under 2 before the
    // shift.
    return (s >> 8) / 8388608.0 - 1.0;
  }
};

// Attack / sustain / release envelope over a note of `len` seconds.
double Env(double t, double len, double attack, double release) {
  // Outside the note the result is silence. With the horn's 1.0, 0.03 and 0.15, t = 0.015 gives
  // 0.5 on the way up and t = 0.925 gives 0.5 on the way down. Attack is tested first, so it wins
  // if the two ramps overlap.
  if (t < 0 || t > len) return 0;
  if (t < attack) return t / attack;
  if (t > len - release) return (len - t) / release;
  return 1;
}

// A tone of the first `harmonics` partials, partial n weighted by weight(n).
template <class W>
double Partials(double phase, int harmonics, W weight) {
  double v = 0;
  // The top partial has to stay below half the sample rate, 8000 Hz, or it would fold back as a
  // false tone.
  for (int n = 1; n <= harmonics; ++n) v += weight(n) * std::sin(phase * n);
  return v;
}

bool WriteWav(const QString& dir, const char* name, std::vector<double> s) {
  // A tiny floor instead of 0, so a silent buffer does not divide by zero.
  double peak = 1e-9;
  for (double v : s) peak = std::max(peak, std::fabs(v));
  const double gain = 0.85 / peak;  // normalise every sound to the same peak
  std::vector<int16_t> pcm(s.size());
  // The loudest sample becomes 0.85 * 32767, about 27852, which leaves headroom and cannot
  // overflow int16_t.
  for (size_t i = 0; i < s.size(); ++i) pcm[i] = int16_t(std::lround(s[i] * gain * 32767));
  const QString path = dir + "/" + name + ".wav";
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "makeart: cannot write %s\n", qPrintable(path));
    return false;
  }
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. One second of sound is 32000 data bytes, so the field holds 32036.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  // Bytes per second, then bytes per sample frame and bits per sample; the three must change
  // together with the sample type.
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(pcm.data()), bytes);
  std::printf("%-28s %6.2f s\n", qPrintable(QString(name) + ".wav"), double(pcm.size()) / kRate);
  return true;
}

// The samples start at zero, which the generators that mix with += rely on.
std::vector<double> Buffer(double seconds) { return std::vector<double>(size_t(seconds * kRate)); }

// The start horn: a bright two-reed air horn.
std::vector<double> Horn() {
  auto s = Buffer(1.0);
  double ph1 = 0, ph2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    const double vib = 1 + 0.004 * std::sin(kTau * 5.5 * t);
    // Phase is summed step by step because the vibrato changes the pitch; multiplying the current
    // pitch by t would make the phase jump.
    ph1 += kTau * 370 * vib / kRate;
    ph2 += kTau * 466 * vib / kRate;
    auto w = [](int n) { return 1.0 / n; };
    s[i] = Env(t, 1.0, 0.03, 0.15) * (Partials(ph1, 10, w) + 0.7 * Partials(ph2, 10, w));
  }
  return s;
}

// A coin won: two bright chimes a fourth apart.
std::vector<double> CoinSound() {
  auto s = Buffer(0.45);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    const bool second = t >= 0.08;
    const double f = second ? 1319 : 988;
    // Time restarts for the second chime, so its sine and envelope both begin at zero. The first
    // envelope has just closed at 0.08 s, so the switch does not click, and 0.08 + 0.37 fills the
    // 0.45 s buffer.
    const double tt = second ? t - 0.08 : t;
    const double decay = second ? std::exp(-tt * 9) : 1.0;
    const double ph = kTau * f * tt;
    s[i] = Env(tt, second ? 0.37 : 0.08, 0.004, 0.01) * decay *
           (std::sin(ph) + 0.3 * std::sin(3 * ph) + 0.12 * std::sin(5 * ph));
  }
  return s;
}

// The hull hitting the shore: a low thump, the crunch of the impact and some creaking.
std::vector<double> Crash() {
  auto s = Buffer(0.9);
  Noise n;
  double lp = 0, lp2 = 0, ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    // The thump slides from 70 down to 40 in the first quarter second and then holds.
    ph += kTau * (70 - 30 * std::min(1.0, t * 4)) / kRate;
    const double thump = std::sin(ph) * std::exp(-t * 7);
    // A one-pole low-pass: the value moves a quarter of the way to the new noise sample. The
    // second pass below dulls it further.
    lp += (n.Next() - lp) * 0.25;
    lp2 += (lp - lp2) * 0.3;
    // The 23 Hz factor swings between 0.4 and 1.6, breaking the noise into grains.
    const double crunch = lp2 * std::exp(-t * 5) * (1 + 0.6 * std::sin(kTau * 23 * t));
    const double creak = t > 0.25
                             ? 0.25 * std::sin(kTau * (180 + 40 * std::sin(kTau * 3 * t)) * t) *
                                   std::exp(-(t - 0.25) * 6)
                             : 0;
    s[i] = 1.2 * thump + 2.5 * crunch + creak;
  }
  return s;
}

// Swans passing over: three nasal honks.
std::vector<double> Swans() {
  auto s = Buffer(1.3);
  const double starts[3] = {0.0, 0.38, 0.8}, pitches[3] = {520, 560, 500};
  for (int h = 0; h < 3; ++h) {
    double ph = 0;
    const double len = 0.26;
    for (size_t i = size_t(starts[h] * kRate); i < s.size(); ++i) {
      const double t = double(i) / kRate - starts[h];
      if (t > len) break;
      // The pitch rises 8 percent by the middle of the honk and returns, so 520 peaks near 562.
      const double bend = 1 + 0.08 * std::sin(3.14159 * t / len);
      ph += kTau * pitches[h] * bend / kRate;
      // Strong middle partials make it nasal.
      auto w = [](int n) { return n >= 2 && n <= 4 ? 1.0 : 0.35 / n; };
      s[i] += Env(t, len, 0.02, 0.08) * Partials(ph, 8, w);
    }
  }
  return s;
}

// Gulls crying over the waves.
std::vector<double> SeaBirds() {
  auto s = Buffer(1.7);
  Noise n;
  double surf = 0;
  for (size_t i = 0; i < s.size(); ++i) {  // a bed of soft surf
    // Following the noise by just 5 percent a sample leaves a low rumble.
    surf += (n.Next() - surf) * 0.05;
    const double t = double(i) / kRate;
    s[i] = 0.6 * surf * (0.6 + 0.4 * std::sin(kTau * 0.7 * t));
  }
  const double starts[4] = {0.05, 0.42, 0.62, 1.1}, tops[4] = {1650, 1500, 1400, 1750};
  for (int c = 0; c < 4; ++c) {
    double ph = 0;
    const double len = c == 2 ? 0.18 : 0.3;
    for (size_t i = size_t(starts[c] * kRate); i < s.size(); ++i) {
      const double t = double(i) / kRate - starts[c];
      if (t > len) break;
      const double u = t / len;
      // The cry falls to 55 percent of its starting pitch, 1650 ending near 908, with a slight
      // arch on top.
      const double f = tops[c] * (1 - 0.45 * u * u) * (1 + 0.1 * std::sin(3.14159 * u));
      ph += kTau * f / kRate;
      auto w = [](int k) { return 1.0 / (k * k); };
      // Adding, not assigning, keeps the surf and lets cries overlap: the second lasts until 0.72
      // s and the third starts at 0.62 s.
      s[i] += 0.5 * Env(t, len, 0.03, 0.1) * Partials(ph, 4, w);
    }
  }
  return s;
}

// A ship's deep horn, far away.
std::vector<double> Ship() {
  auto s = Buffer(2.2);
  double ph1 = 0, ph2 = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    ph1 += kTau * 110 / kRate;
    ph2 += kTau * 165 / kRate;
    // Weights drop faster than the start horn's 1/n, which makes the tone darker.
    auto w = [](int n) { return 1.0 / std::pow(n, 1.3); };
    s[i] = Env(t, 2.2, 0.18, 0.5) * (Partials(ph1, 12, w) + 0.6 * Partials(ph2, 10, w));
  }
  return s;
}
}  // namespace

bool WriteSounds(const QString& dir) {
  // A failed write stops the chain; files written earlier stay on disk.
  return WriteWav(dir, "horn", Horn()) && WriteWav(dir, "coin", CoinSound()) &&
         WriteWav(dir, "crashBoat", Crash()) && WriteWav(dir, "swans", Swans()) &&
         WriteWav(dir, "seaBirds", SeaBirds()) && WriteWav(dir, "ship", Ship());
}
