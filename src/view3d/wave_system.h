#pragma once
// Five circular wave trains and the wave clock they share.

#include "view3d/plane_mesh.h"

#include <array>

// One wave as the surfaces compute it; origin in grid units (one unit = one subdivision).
struct TWaveRec {
  TVec3 origin;
  float amplitude = 0;
  float length = 0;
  float speed = 0;
};

// Height contribution of one wave at grid point q and wave time t, before the mesh's x 100:
// amplitude x 0.001 x sin(|q - origin| / length - speed x t); nothing from a flat or
// zero-length wave.
float WaveContribution(const TWaveRec& w, const TVec3& q, float t);

class TWaveSystem {
 public:
  TWaveSystem();

  float fTime = 0;
  // Waves 1 to 5 at indexes 0 to 4.
  std::array<float, 5> fAmplitude{};
  std::array<float, 5> fLongueur{};
  std::array<float, 5> fVitesse{};
  std::array<TVec3, 5> fOrigine{};

  float WaveTime() const { return fTime; }
  void SetWaveTime(float t) { fTime = t; }
  void IncTime() { fTime += 0.01f; }
  // Wave k (0-based) as a record with its own origin.
  TWaveRec Wave(int k) const { return TWaveRec{fOrigine[k], fAmplitude[k], fLongueur[k], fVitesse[k]}; }
};
