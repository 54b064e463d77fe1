/*
 * Moves the points of a plane mesh up and down as the sum of five waves and answers height and
 * pitch queries from the same waves. Render draws the current heights, then computes the next
 * ones, on a worker thread if fUseTasks is set. That task writes the mesh and the wave clock, so
 * the methods that change the mesh or read the clock call WaitForUpdate first.
 */
#include "view3d/ocean_surface.h"

#include <algorithm>
#include <cmath>

// Returns the fraction in [0, 1), also for negative input: 2.5 gives 0.5 and -0.25 gives 0.75.
float WrapUnit(float x) {
  float f = x - std::trunc(x);
  if (f < 0) f += 1;
  if (f >= 1) f = 0;  // -1e-9 + 1 rounds to 1 in single precision
  return f;
}

TOceanSurface::TOceanSurface() : TPlaneMesh(30, 30, 1, 1) { RefreshDivPerM(); }

// The task uses this object, so it must end before any member is destroyed.
TOceanSurface::~TOceanSurface() { WaitForUpdate(); }

void TOceanSurface::SetSize(float width, float height) {
  WaitForUpdate();
  TPlaneMesh::SetSize(width, height);
  RefreshDivPerM();
}

void TOceanSurface::SetSubdivisions(int across, int along) {
  WaitForUpdate();
  TPlaneMesh::SetSubdivisions(across, along);
  RefreshDivPerM();
}

void TOceanSurface::RefreshDivPerM() {
  fDivPerM = TVec3{fWidth != 0 ? fAcross / fWidth : 0, fHeight != 0 ? fAlong / fHeight : 0, 0};
  fNbMesh = PointsPerFace();
}

std::array<TWaveRec, 5> TOceanSurface::BuildWaves() const {
  std::array<TWaveRec, 5> w{};
  if (!fWaveSystem) return w;
  for (int k = 0; k < 5; ++k) w[k] = fWaveSystem->Wave(k);
  // Waves 1 and 2 travel with the sea when it is moved; 3 to 5 stay fixed to the mesh.
  for (int k = 0; k < 2; ++k) {
    // Converts the shift into mesh subdivisions: 4 of them over a width of 40 give 0.1 per unit,
    // so a shift of 20 moves the origin by 2.
    w[k].origin.x += fVirtualSeaOrigin.x * fDivPerM.x;
    w[k].origin.y += fVirtualSeaOrigin.y * fDivPerM.y;
    w[k].origin.z += fVirtualSeaOrigin.z * fDivPerM.z;
  }
  return w;
}

// Runs inside the task, so it must not call WaitForUpdate, which would wait for itself.
void TOceanSurface::UpdateWaves() {
  if (!fWaveSystem) return;
  RefreshDivPerM();
  const std::array<TWaveRec, 5> waves = BuildWaves();
  const float t = fWaveSystem->fTime;
  const float halfA = fAcross / 2.0f, halfL = fAlong / 2.0f;
  for (int r = 0; r <= fAlong; ++r)
    for (int c = 0; c <= fAcross; ++c) {
      // Counted in subdivisions from the mesh centre: with fAcross = 4, x runs from -2 to 2.
      const TVec3 q{c - halfA, r - halfL, 0};
      float h = 0;
      for (const TWaveRec& w : waves) h += WaveContribution(w, q, t);
      SetPointZ(c, r, h * 100);
    }
  RecomputeNormals();
  fWaveSystem->IncTime();
}

void TOceanSurface::WaitForUpdate() {
  if (fUpdate.valid()) fUpdate.get();
}

bool TOceanSurface::UpdateInFlight() const {
  // Polls without blocking. A finished task whose result has not been collected counts as not in
  // flight.
  return fUpdate.valid() &&
         fUpdate.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void TOceanSurface::Render(const std::function<void(const TPlaneMesh&)>& draw) {
  WaitForUpdate();
  if (draw) draw(*this);
  if (!fWaveSystem || !fActiveWaves) return;
  if (fUseTasks)
    fUpdate = std::async(std::launch::async, [this] { UpdateWaves(); });
  else
    UpdateWaves();
}

void TOceanSurface::MoveTextureBy(float dx, float dy) {
  WaitForUpdate();
  fVirtualSeaOrigin.x -= dx;
  fVirtualSeaOrigin.y -= dy;
  const float du = fWidth != 0 ? dx / fWidth : 0, dv = fHeight != 0 ? dy / fHeight : 0;
  for (TMeshVertex& v : fVertices) {
    v.u = WrapUnit(v.u + du);
    v.v = WrapUnit(v.v + dv);
  }
  ++fRevision;
}

bool TOceanSurface::calcWaveAmplitudeAndPitch(const TVec3& p, float aCap, float& aAmplitude,
                                              float& aPitch) {
  if (!fWaveSystem) return false;
  WaitForUpdate();
  RefreshDivPerM();
  const std::array<TWaveRec, 5> waves = BuildWaves();
  const float t = fWaveSystem->fTime;
  const TVec3 q{(p.x - fPosition.x) * fDivPerM.x, (p.z + fPosition.z) * fDivPerM.y, 0};
  const float a = -aCap * static_cast<float>(M_PI) / 180;
  const TVec3 d{std::sin(a), std::cos(a), 0};
  const TVec3 ahead{q.x + d.x / 4, q.y + d.y / 4, 0}, behind{q.x - d.x / 2, q.y - d.y / 2, 0};
  float height = 0, slope = 0;
  for (const TWaveRec& w : waves) {
    height += WaveContribution(w, q, t);
    slope += WaveContribution(w, ahead, t) - WaveContribution(w, behind, t);
  }
  aAmplitude = height * 100;
  float s = slope * 100 * 3;
  // Limits s to -1..1, because asin gives not-a-number outside that range.
  if (std::fabs(s) > 1) s = s / std::fabs(s);
  aPitch = std::clamp(std::asin(s) * 180 / static_cast<float>(M_PI), -25.0f, 25.0f);
  return true;
}
