#include "view3d/wave_system.h"

#include <cmath>

float WaveContribution(const TWaveRec& w, const TVec3& q, float t) {
  if (w.length <= 0 || w.amplitude <= 0) return 0;
  const float dx = q.x - w.origin.x, dy = q.y - w.origin.y, dz = q.z - w.origin.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  return w.amplitude * 0.001f * std::sin(d / w.length - w.speed * t);
}

TWaveSystem::TWaveSystem() {
  fAmplitude = {2.5f, 1.1f, 1.5f, 0.5f, 0.7f};
  fLongueur = {5, 2.1f, 4.2f, 2.2f, 4.2f};
  fVitesse = {5, 3, 3.2f, 2.2f, 2.2f};
  fOrigine = {TVec3{1, 1, 2}, TVec3{3, 10, 2}, TVec3{7, -8, 1}, TVec3{7, -8, 1}, TVec3{7, -8, 1}};
}
