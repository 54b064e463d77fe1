#include "view3d/plane_mesh.h"

#include <algorithm>
#include <cmath>

TPlaneMesh::TPlaneMesh(int across, int along, float width, float height)
    : fAcross(0), fAlong(0), fWidth(width), fHeight(height) {
  SetSubdivisions(across, along);
}

void TPlaneMesh::SetSubdivisions(int across, int along) {
  fAcross = std::max(across, 0);
  fAlong = std::max(along, 0);
  const int n = PointsPerFace();
  fVertices.assign(static_cast<size_t>(2 * n), TMeshVertex{});
  const float ca = fAcross > 0 ? 1.0f / fAcross : 0, ra = fAlong > 0 ? 1.0f / fAlong : 0;
  for (int r = 0; r <= fAlong; ++r)
    for (int c = 0; c <= fAcross; ++c) {
      TMeshVertex v;
      v.x = c * ca - 0.5f;
      v.y = r * ra - 0.5f;
      v.u = c * ca;
      v.v = 1 - r * ra;
      fVertices[Index(c, r)] = v;
      v.nz = -1;
      fVertices[n + Index(c, r)] = v;
    }
  fIndices.clear();
  fIndices.reserve(static_cast<size_t>(12 * fAcross * fAlong));
  for (int r = 0; r < fAlong; ++r)
    for (int c = 0; c < fAcross; ++c) {
      const uint32_t a = Index(c, r), b = Index(c + 1, r), d = Index(c, r + 1),
                     e = Index(c + 1, r + 1);
      fIndices.insert(fIndices.end(), {a, b, e, a, e, d});
      const uint32_t o = static_cast<uint32_t>(n);
      fIndices.insert(fIndices.end(), {o + a, o + e, o + b, o + a, o + d, o + e});
    }
  ++fRevision;
}

void TPlaneMesh::SetPoint(int c, int r, float x, float y, float z) {
  for (TMeshVertex* v : {&fVertices[Index(c, r)], &fVertices[PointsPerFace() + Index(c, r)]}) {
    v->x = x;
    v->y = y;
    v->z = z;
  }
}

void TPlaneMesh::SetPointZ(int c, int r, float z) {
  fVertices[Index(c, r)].z = z;
  fVertices[PointsPerFace() + Index(c, r)].z = z;
}

void TPlaneMesh::RecomputeNormals() {
  const int n = PointsPerFace();
  if (fAcross < 1 || fAlong < 1) return;
  // Central differences over the grid in the mesh's own units: the viewer scales the mesh by
  // the control's size and turns the normals with it.
  auto P = [&](int c, int r) {
    const TMeshVertex& v = fVertices[Index(std::clamp(c, 0, fAcross), std::clamp(r, 0, fAlong))];
    return TVec3{v.x, v.y, v.z};
  };
  for (int r = 0; r <= fAlong; ++r)
    for (int c = 0; c <= fAcross; ++c) {
      const TVec3 a = P(c + 1, r), b = P(c - 1, r), d = P(c, r + 1), e = P(c, r - 1);
      const TVec3 du{a.x - b.x, a.y - b.y, a.z - b.z}, dv{d.x - e.x, d.y - e.y, d.z - e.z};
      TVec3 nrm{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
      const float len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
      if (len > 1e-12f) {
        nrm.x /= len;
        nrm.y /= len;
        nrm.z /= len;
      } else {
        nrm = TVec3{0, 0, 1};
      }
      TMeshVertex& f = fVertices[Index(c, r)];
      TMeshVertex& k = fVertices[n + Index(c, r)];
      f.nx = nrm.x, f.ny = nrm.y, f.nz = nrm.z;
      k.nx = -nrm.x, k.ny = -nrm.y, k.nz = -nrm.z;
    }
  ++fRevision;
}
