/*
 * Sums travelling waves into the z of every mesh point, and answers height and pitch queries from
 * the same formula. Render draws the heights left by the previous update, then TakeInput snapshots
 * waves, clock and offsets on the caller's thread and ApplyWaves writes new heights, often on
 * another thread. That task writes the vertices, so the methods here that resize, rebuild or slide
 * the mesh call WaitForUpdate first. calcWaveAmplitudeAndPitch takes its own snapshot and never
 * reads the vertices.
 */
#include "view3d/ocean_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

float WrapUnit(float x) {
  // trunc keeps the sign, so -0.25 stays -0.25 here and becomes 0.75 below.
  float f = x - std::trunc(x);
  if (f < 0) f += 1;
  if (f >= 1) f = 0;  // -1e-9 + 1 rounds to 1 in single precision
  return f;
}

TOceanSurface::TOceanSurface() : TPlaneMesh(30, 30, 1, 1) { RefreshDivPerM(); }

// The task holds this and writes the vertices, so it must end before the members go.
TOceanSurface::~TOceanSurface() { WaitForUpdate(); }

void TOceanSurface::SetSize(float width, float height) {
  WaitForUpdate();
  TPlaneMesh::SetSize(width, height);
  RefreshDivPerM();
}

void TOceanSurface::SetSubdivisions(int across, int along) {
  WaitForUpdate();
  TPlaneMesh::SetSubdivisions(across, along);
  fTexOffsetU = fTexOffsetV = 0;  // the plane's own coordinates again
  RefreshDivPerM();
}

void TOceanSurface::RefreshDivPerM() {
  // Grid cells per scene unit: 30 cells over a width of 2 give 15. A zero size gives 0 instead of
  // a division by zero.
  fDivPerM = TVec3{fWidth != 0 ? fAcross / fWidth : 0, fHeight != 0 ? fAlong / fHeight : 0, 0};
  fNbMesh = PointsPerFace();
}

std::array<TWaveRec, 5> TOceanSurface::BuildWaves(const TWaveSystem& ws, float scale) const {
  std::array<TWaveRec, 5> w{};
  for (int k = 0; k < 5; ++k) w[k] = ws.Wave(k);
  // Waves 1 and 2 travel with the sea when it is moved; 3 to 5 stay fixed to the mesh.
  for (int k = 0; k < 2; ++k) {
    w[k].origin.x += fVirtualSeaOrigin.x * fDivPerM.x * scale;
    w[k].origin.y += fVirtualSeaOrigin.y * fDivPerM.y * scale;
    w[k].origin.z += fVirtualSeaOrigin.z * fDivPerM.z * scale;
  }
  return w;
}

TOceanSurface::TWaveInput TOceanSurface::TakeInput() {
  // The base SetSize is not virtual, so a call through a TPlaneMesh reference leaves the factors
  // stale until this refresh.
  RefreshDivPerM();
  TWaveInput in;
  if (fWaveSystem) {
    in.waves = BuildWaves(*fWaveSystem, 1);
    in.time = fWaveSystem->fTime;
  }
  in.gridOffset = fGridOffset;
  in.halfAcross = fAcross / 2.0f;
  in.halfAlong = fAlong / 2.0f;
  if (fEdgeWaveSystem && fEdgeWidth > 0) {
    in.edge = true;
    in.edgeWaves = BuildWaves(*fEdgeWaveSystem, fEdgeScale);
    in.edgeTime = fEdgeWaveSystem->fTime;
    in.edgeScale = fEdgeScale;
    in.edgeWidth = fEdgeWidth;
  }
  return in;
}

float TOceanSurface::HeightAt(const TWaveInput& in, const TVec3& q) {
  float h = 0;
  for (const TWaveRec& w : in.waves) h += WaveContribution(w, q, in.time);
  if (!in.edge) return h;
  // Distance to the nearest edge, in grid units (negative outside the mesh).
  const float e = std::min(in.halfAcross - std::fabs(q.x - in.gridOffset.x),
                           in.halfAlong - std::fabs(q.y - in.gridOffset.y));
  if (e >= in.edgeWidth) return h;
  const float x = std::clamp(e / in.edgeWidth, 0.0f, 1.0f);
  // Smoothstep weight of the outer sea: 1 at the edge or outside, 0 at edgeWidth, flat at both
  // ends so no crease shows. With edgeWidth 4 and e 1, x is 0.25 and b is about 0.84.
  const float b = 1 - x * x * (3 - 2 * x);
  const TVec3 qe{q.x * in.edgeScale, q.y * in.edgeScale, q.z * in.edgeScale};
  float outer = 0;
  for (const TWaveRec& w : in.edgeWaves) outer += WaveContribution(w, qe, in.edgeTime);
  return h + b * (outer - h);
}

void TOceanSurface::ApplyWaves(const TWaveInput& in) {
  for (int r = 0; r <= fAlong; ++r)
    for (int c = 0; c <= fAcross; ++c) {
      // Centres the grid on the mesh: 30 cells across run from -15 to 15 before the offset.
      const TVec3 q{c - in.halfAcross + in.gridOffset.x, r - in.halfAlong + in.gridOffset.y, 0};
      SetPointZ(c, r, HeightAt(in, q) * 100);
    }
  RecomputeNormals();
}

void TOceanSurface::UpdateWaves() {
  if (!fWaveSystem) return;
  ApplyWaves(TakeInput());
  if (fAdvancesClock) fWaveSystem->IncTime();
}

void TOceanSurface::WaitForUpdate() {
  // get also rethrows an exception from the task and leaves the future invalid, so a second call
  // returns at once.
  if (fUpdate.valid()) fUpdate.get();
}

bool TOceanSurface::UpdateInFlight() const {
  return fUpdate.valid() &&
         fUpdate.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void TOceanSurface::Render(const std::function<void(const TPlaneMesh&)>& draw) {
  WaitForUpdate();
  if (draw) draw(*this);
  if (!fWaveSystem || !fActiveWaves) return;
  if (!fUseTasks) return UpdateWaves();
  const TWaveInput in = TakeInput();
  // Stepped after the snapshot, so this update still uses the time before the step, as UpdateWaves
  // does.
  if (fAdvancesClock) fWaveSystem->IncTime();
  fUpdate = std::async(std::launch::async, [this, in] { ApplyWaves(in); });
}

void TOceanSurface::MoveTextureBy(float dx, float dy) {
  WaitForUpdate();
  fVirtualSeaOrigin.x -= dx;
  fVirtualSeaOrigin.y -= dy;
  fTexOffsetU = WrapUnit(fTexOffsetU + (fWidth != 0 ? dx / fWidth : 0));
  fTexOffsetV = WrapUnit(fTexOffsetV + (fHeight != 0 ? dy / fHeight : 0));
  const int n = PointsPerFace();
  const float ca = fAcross > 0 ? 1.0f / fAcross : 0, ra = fAlong > 0 ? 1.0f / fAlong : 0;
  for (int r = 0; r <= fAlong; ++r)
    for (int c = 0; c <= fAcross; ++c) {
      // Only the shared offset is wrapped, so with an offset of 0.75 u runs from 0.75 to 1.75 and
      // relies on the texture repeating.
      const float u = c * ca + fTexOffsetU, v = 1 - r * ra + fTexOffsetV;
      for (TMeshVertex* p : {&fVertices[Index(c, r)], &fVertices[n + Index(c, r)]}) p->u = u, p->v = v;
    }
  ++fRevision;
}

bool TOceanSurface::calcWaveAmplitudeAndPitch(const TVec3& p, float aCap, float& aAmplitude,
                                              float& aPitch) {
  if (!fWaveSystem) return false;
  // Reads only what the caller's thread owns: no need to wait for an update in flight.
  const TWaveInput in = TakeInput();
  const TVec3 q{(p.x - fPosition.x) * fDivPerM.x + in.gridOffset.x,
                (p.z + fPosition.z) * fDivPerM.y + in.gridOffset.y, 0};
  const float a = -aCap * static_cast<float>(M_PI) / 180;
  const TVec3 d{std::sin(a), std::cos(a), 0};
  const TVec3 ahead{q.x + d.x / 4, q.y + d.y / 4, 0}, behind{q.x - d.x / 2, q.y - d.y / 2, 0};
  float height = 0, slope = 0;
  height = HeightAt(in, q);
  slope = HeightAt(in, ahead) - HeightAt(in, behind);
  aAmplitude = height * 100;
  float s = slope * 100 * 3;
  // asin gives not-a-number beyond 1 either way. A slope of 0.001 makes s 0.3, about 17.5 degrees;
  // 0.002 makes 0.6, about 36.9, which is cut to 25.
  if (std::fabs(s) > 1) s = s / std::fabs(s);
  aPitch = std::clamp(std::asin(s) * 180 / static_cast<float>(M_PI), -25.0f, 25.0f);
  return true;
}

void TOceanSurface::GetPointsTexCoordinates(std::string& P, std::string& TC) const {
  P.clear();
  TC.clear();
  char buf[96];
  for (int i = 0; i < PointsPerFace(); ++i) {
    const TMeshVertex& v = fVertices[static_cast<size_t>(i)];
    std::snprintf(buf, sizeof buf, "%s%g %g %g", i ? ", " : "", v.x, v.y, v.z);
    P += buf;
    std::snprintf(buf, sizeof buf, "%s%g %g", i ? ", " : "", v.u, v.v);
    TC += buf;
  }
}
