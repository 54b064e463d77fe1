#pragma once
// The random draws of the scene extras (character releases, wake particles, dolphin jitter). One
// seedable generator so that tests replay a release or a particle exactly; the main window seeds
// it once at start.

#include <cstdint>
#include <random>

class TSceneRandom {
 public:
  explicit TSceneRandom(uint32_t seed = 5489u) : fEngine(seed) {}
  void Seed(uint32_t seed) { fEngine.seed(seed); }
  // A whole number uniform in 0 .. n - 1 (0 when n <= 0).
  int Int(int n);
  // A whole number uniform in lo .. hi, both included.
  int IntRange(int lo, int hi) { return lo + Int(hi - lo + 1); }
  // A real number uniform in [lo, hi).
  double Range(double lo, double hi);
  // A real number uniform in [-k, k).
  double Sym(double k) { return Range(-k, k); }

 private:
  std::mt19937 fEngine;
};
