#include "view3d/sail_surface.h"

#include <algorithm>

namespace {

// The quadratic through three points in Newton form; 0 when two heights coincide.
float Quadratic(float x0, float y0, float x1, float y1, float x2, float y2, float h) {
  if (x0 == x1 || x1 == x2 || x0 == x2) return 0;
  const float m1 = (y1 - y0) / (x1 - x0);
  const float m2 = ((y2 - y1) / (x2 - x1) - m1) / (x2 - x0);
  return y0 + (h - x0) * m1 + (h - x0) * (h - x1) * m2;
}

}  // namespace

float SailChordAt(const TSailParams& p, TSailShape shape, float h) {
  if (p.ht <= 0 || h < 0 || h > p.ht) return 0;
  switch (shape) {
    case TSailShape::shapeJib:
      if (h < p.hx) return p.Lb - h * (p.Lb - p.Lx) / p.hx;
      return Quadratic(p.hx, p.Lx, p.ht / 2, p.Lm, p.ht, p.Lt, h);
    case TSailShape::shapeMain:
    case TSailShape::shapeSimetric:
      return Quadratic(0, p.Lb, p.ht / 2, p.Lm, p.ht, p.Lt, h);
  }
  return 0;
}

TzelSailSurface::TzelSailSurface() : TPlaneMesh(16, 10, 1, 1) { fNbMesh = PointsPerFace(); }

void TzelSailSurface::SetVersion(int v) {
  if (v == fVersion) return;
  fVersion = v;
  BuildParametricMesh();
}

void TzelSailSurface::BuildParametricMesh() {
  if (fAcross < 1 || fAlong < 1) return;
  const TSailParams& p = fSailParams;
  float ref = 1;
  if (fSailShape == TSailShape::shapeMain || fSailShape == TSailShape::shapeSimetric)
    ref = p.Lb;
  else if (fSailShape == TSailShape::shapeJib)
    ref = p.Lx;
  ref = std::max(ref, p.Lm);
  float v = -0.5f;
  for (int r = 0; r <= fAlong; ++r) {
    const float chord = SailChordAt(p, fSailShape, (v + 0.5f) * p.ht);
    // A row without chord keeps its points, and the next row takes its height.
    if (!(chord > 0)) continue;
    const float w = chord / ref;
    const float step = w * 0.5f / fAcross;
    float x = fSailShape == TSailShape::shapeSimetric ? -chord / 2 : 0;
    for (int c = 0; c <= fAcross; ++c) {
      float z = c * (fAcross - c) * step * 0.1f;
      if (fCamberRight) z = -z;
      SetPoint(c, r, x, v, z);
      x += step;
    }
    v += 1.0f / fAlong;
  }
  RecomputeNormals();
}

void TzelSailSurface::SetMeshWith2Dline(const TPointF_Array& aPtArray) {
  if (fAcross <= 0 || fAlong <= 0 || fWidth == 0 || aPtArray.empty()) return;
  fNbMesh = PointsPerFace();
  const TSailParams& p = fSailParams;
  float norm = 1;
  if (fSailShape == TSailShape::shapeMain)
    norm = p.Lb;
  else if (fSailShape == TSailShape::shapeSimetric)
    norm = p.Lm;
  else if (fSailShape == TSailShape::shapeJib)
    norm = p.Lx;
  for (int r = 0; r <= fAlong; ++r) {
    const float v = -0.5f + static_cast<float>(r) / fAlong;
    const float chord = SailChordAt(p, fSailShape, (v + 0.5f) * p.ht);
    const float s = norm != 0 ? chord / norm : 0;
    const float o = fSailShape == TSailShape::shapeSimetric ? -chord / 2 : 0;
    for (int c = 0; c <= fAcross; ++c) {
      const TSailLinePoint& pt = aPtArray[std::min<size_t>(c, aPtArray.size() - 1)];
      SetPoint(c, r, o - pt.y * s, v, o - pt.x * s);
    }
  }
  RecomputeNormals();
}
