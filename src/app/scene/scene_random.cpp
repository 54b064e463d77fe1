#include "app/scene/scene_random.h"

int TSceneRandom::Int(int n) {
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(fEngine);
}

double TSceneRandom::Range(double lo, double hi) {
  if (!(hi > lo)) return lo;
  return std::uniform_real_distribution<double>(lo, hi)(fEngine);
}
