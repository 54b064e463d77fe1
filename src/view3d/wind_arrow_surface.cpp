#include "view3d/wind_arrow_surface.h"

TWindArrowSurface::TWindArrowSurface() : TPlaneMesh(2, 25, 1, 1) {
  fWaveSystem.fAmplitude = {0.8f, 0, 0, 0, 0};
  fWaveSystem.fVitesse[0] = 20;
  fWaveSystem.fLongueur[0] = 1.1f;
  fWaveSystem.fOrigine[0] = TVec3{0, -10, 0};
  fNbMesh = PointsPerFace();
}

void TWindArrowSurface::SetVersion(int v) {
  if (v == fVersion) return;
  fVersion = v;
  UpdateArrow();
}

void TWindArrowSurface::UpdateArrow() {
  if (fAcross <= 0 || fAlong <= 0) return;
  fNbMesh = PointsPerFace();
  const TWaveRec w = fWaveSystem.Wave(0);
  for (int r = 0; r <= fAlong; ++r) {
    const float v = -0.5f + static_cast<float>(r) / fAlong;
    const float z = 1000 * WaveContribution(w, TVec3{0, static_cast<float>(r), 0}, fWaveSystem.fTime);
    for (int c = 0; c <= fAcross; ++c) {
      const float u = static_cast<float>(c) / fAcross - 0.5f;
      // The head narrows from x = -1 .. 1 at v = 0.3 to a point at the tip; the shaft is narrow.
      const float x = v >= 0.3f ? u * (0.5f - v) / 0.1f : u / 1.6f;
      SetPoint(c, r, x, v, z);
    }
  }
  RecomputeNormals();
  fWaveSystem.IncTime();
}
