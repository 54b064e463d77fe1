#pragma once
// The wind arrow: an arrow-shaped plane (a narrow shaft and a head) that ripples along its
// length with a wave of its own.

#include "view3d/plane_mesh.h"
#include "view3d/wave_system.h"

class TWindArrowSurface : public TPlaneMesh {
 public:
  TWindArrowSurface();

  int fVersion = 0;
  TWaveSystem fWaveSystem;
  bool fActiveWaves = true;
  bool fShowlines = false;
  // The colour of the wire lines drawn over the mesh while fShowlines is on.
  TColorMaterial fMaterialLignes{0.05f, 0.12f, 0.25f, 1};
  bool fUseTasks = true;

  int version() const { return fVersion; }
  // A new version rebuilds the arrow at once.
  void SetVersion(int v);
  // One ripple step: rebuilds the shape at the current wave time and advances the clock.
  void UpdateArrow();
  // One drawn frame (the arrow's update is a few dozen points: it runs at once).
  void Render() {
    if (fActiveWaves) UpdateArrow();
  }
  int NbMesh() const { return fNbMesh; }

 private:
  int fNbMesh = 0;
};
