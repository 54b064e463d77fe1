/*
 * Builds indexed triangle meshes and moves, scales or turns them. Most shapes come down to Loft,
 * which lays a grid of vertices over a series of rings, joins neighbours with triangles and closes
 * the ends through Cap; Box lists its faces directly. The order of each triangle's corners decides
 * which way its normal points, so the builders and Scale take care to keep it facing outwards.
 * Normals are computed once the triangles are complete, and later scaling and turning carry them
 * along.
 */
#include "view3d/model_mesh.h"

#include <cmath>

namespace {

TVec3 Sub(const TVec3& a, const TVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TMeshVertex At(const TVec3& p, float u = 0, float v = 0) {
  TMeshVertex m;
  m.x = p.x, m.y = p.y, m.z = p.z, m.u = u, m.v = v;
  return m;
}

// A fan over the given vertex indices, around their centre.
void Cap(TModelMesh& m, const std::vector<uint32_t>& ring, bool reverse) {
  if (ring.size() < 3) return;
  TVec3 c{};
  for (uint32_t i : ring) {
    c.x += m.vertices[i].x, c.y += m.vertices[i].y, c.z += m.vertices[i].z;
  }
  const float n = static_cast<float>(ring.size());
  c = {c.x / n, c.y / n, c.z / n};
  // Cap vertices of their own, so the cap's edge stays sharp.
  const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back(At(c, 0.5f, 0.5f));
  const uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (uint32_t i : ring) m.vertices.push_back(m.vertices[i]);
  for (size_t k = 0; k < ring.size(); ++k) {
    // The modulo joins the last ring point back to the first, so the fan closes without a repeated
    // point.
    const uint32_t a = first + static_cast<uint32_t>(k),
                   b = first + static_cast<uint32_t>((k + 1) % ring.size());
    if (reverse)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

}  // namespace

// The added indices are shifted by the vertex count from before the insertion: with 10 vertices
// here, index 2 of other becomes 12. other must be a separate mesh, because its vectors are read
// while this mesh's own grow.
void TModelMesh::Append(const TModelMesh& other) {
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

void TModelMesh::ComputeNormals() {
  std::vector<TVec3> acc(vertices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    const TVec3 pa{vertices[a].x, vertices[a].y, vertices[a].z},
        pb{vertices[b].x, vertices[b].y, vertices[b].z}, pc{vertices[c].x, vertices[c].y, vertices[c].z};
    // The cross product is left unnormalised: its length is twice the triangle's area, so large
    // triangles weigh more in the average and degenerate ones add nothing.
    const TVec3 n = Cross(Sub(pb, pa), Sub(pc, pa));
    for (uint32_t i : {a, b, c}) acc[i] = {acc[i].x + n.x, acc[i].y + n.y, acc[i].z + n.z};
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    const float l = std::sqrt(acc[i].x * acc[i].x + acc[i].y * acc[i].y + acc[i].z * acc[i].z);
    // A vertex without a usable triangle keeps the normal it had, instead of being divided by
    // zero.
    if (l > 1e-20f)
      vertices[i].nx = acc[i].x / l, vertices[i].ny = acc[i].y / l, vertices[i].nz = acc[i].z / l;
  }
}

void TModelMesh::Transform(const std::function<TVec3(const TVec3&)>& f) {
  for (TMeshVertex& v : vertices) {
    const TVec3 p = f(TVec3{v.x, v.y, v.z});
    v.x = p.x, v.y = p.y, v.z = p.z;
  }
}

void TModelMesh::Translate(float x, float y, float z) {
  for (TMeshVertex& v : vertices) v.x += x, v.y += y, v.z += z;
}

void TModelMesh::Scale(float sx, float sy, float sz) {
  for (TMeshVertex& v : vertices) {
    v.x *= sx, v.y *= sy, v.z *= sz;
    // Normals of a scaled surface scale by the inverse.
    float nx = v.nx / sx, ny = v.ny / sy, nz = v.nz / sz;
    const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (l > 0) v.nx = nx / l, v.ny = ny / l, v.nz = nz / l;
  }
  // An odd number of negative factors mirrors the mesh and turns its triangles inside out.
  // Swapping two corners restores the outward order, so a later ComputeNormals agrees with the
  // normals set above.
  if (sx * sy * sz < 0)
    for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
}

namespace {

// Turns every position and normal in the plane of two of their coordinates (member pointers):
// a' = a cos - b sin, b' = a sin + b cos.
void RotatePlane(std::vector<TMeshVertex>& vs, float degrees, float TMeshVertex::*a,
                 float TMeshVertex::*b, float TMeshVertex::*na, float TMeshVertex::*nb) {
  const float r = degrees * static_cast<float>(M_PI) / 180, c = std::cos(r), s = std::sin(r);
  for (TMeshVertex& v : vs) {
    // Both new coordinates are worked out from the old pair before either is stored.
    const float x = v.*a * c - v.*b * s, y = v.*a * s + v.*b * c;
    const float nx = v.*na * c - v.*nb * s, ny = v.*na * s + v.*nb * c;
    v.*a = x, v.*b = y, v.*na = nx, v.*nb = ny;
  }
}

}  // namespace

// RotatePlane turns its first axis towards its second, here x towards z, so the angle is negated:
// 90 degrees takes (1, 0, 0) to (0, 0, -1).
void TModelMesh::RotateY(float degrees) {
  RotatePlane(vertices, -degrees, &TMeshVertex::x, &TMeshVertex::z, &TMeshVertex::nx, &TMeshVertex::nz);
}

void TModelMesh::RotateX(float degrees) {
  RotatePlane(vertices, degrees, &TMeshVertex::y, &TMeshVertex::z, &TMeshVertex::ny, &TMeshVertex::nz);
}

void TModelMesh::RotateZ(float degrees) {
  RotatePlane(vertices, degrees, &TMeshVertex::x, &TMeshVertex::y, &TMeshVertex::nx, &TMeshVertex::ny);
}

TModelMesh Loft(int rings, int ringPoints, bool closedRing,
                const std::function<TVec3(int, int)>& ring, bool capFirst, bool capLast) {
  TModelMesh m;
  // Fewer than two rings or points give an empty mesh, which also keeps the divisions by cols - 1
  // and rings - 1 below away from zero.
  if (rings < 2 || ringPoints < 2) return m;
  // A closed ring repeats its first point so the texture's seam has its own vertices.
  const int cols = closedRing ? ringPoints + 1 : ringPoints;
  for (int k = 0; k < rings; ++k)
    for (int j = 0; j < cols; ++j)
      m.vertices.push_back(At(ring(k, j % ringPoints), static_cast<float>(j) / (cols - 1),
                              static_cast<float>(k) / (rings - 1)));
  for (int k = 0; k + 1 < rings; ++k)
    for (int j = 0; j + 1 < cols; ++j) {
      // a and b are neighbours on ring k, c and d the points after them on ring k + 1. With cols =
      // 5, k = 1 and j = 2 they are 7, 8, 12 and 13.
      const uint32_t a = k * cols + j, b = a + 1, c = a + cols, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  auto ringIdx = [&](int k) {
    std::vector<uint32_t> r;
    // Stops at ringPoints, not cols, to leave out the repeated seam point; Cap closes the ring
    // itself.
    for (int j = 0; j < ringPoints; ++j) r.push_back(k * cols + j);
    return r;
  };
  if (capFirst) Cap(m, ringIdx(0), false);
  if (capLast) Cap(m, ringIdx(rings - 1), true);
  // Cap vertices are copies of their own, so the caps' normals stay flat.
  m.ComputeNormals();
  return m;
}

// No caps are asked for, so the surface is closed at an end only if the profile reaches radius 0
// there.
TModelMesh Lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
  const int n = static_cast<int>(profile.size());
  return Loft(n, segments, true, [&](int k, int j) {
    const float a = static_cast<float>(j) / segments * 2 * static_cast<float>(M_PI);
    return TVec3{profile[k].first * std::cos(a), profile[k].second, profile[k].first * std::sin(a)};
  });
}

TModelMesh Box(float sx, float sy, float sz) {
  TModelMesh m;
  const float x = sx / 2, y = sy / 2, z = sz / 2;
  // Six faces of four vertices each, for flat shading.
  const TVec3 faces[6][4] = {
      {{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}},      // +x
      {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}},  // -x
      {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}},      // +y
      {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}},  // -y
      {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}},      // +z
      {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}},  // -z
  };
  for (const auto& f : faces) {
    const uint32_t b = static_cast<uint32_t>(m.vertices.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) m.vertices.push_back(At(f[i], uv[i][0], uv[i][1]));
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must be listed in
    // order round the face.
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  m.ComputeNormals();
  return m;
}

TModelMesh Ellipsoid(float rx, float ry, float rz, int segments, int rings) {
  std::vector<std::pair<float, float>> profile;
  for (int k = 0; k <= rings; ++k) {
    // Runs from pole to pole, -90 to 90 degrees, in rings + 1 profile points. With 10 rings, k = 5
    // is the equator: radius 1, height 0.
    const float a = -static_cast<float>(M_PI) / 2 + static_cast<float>(M_PI) * k / rings;
    profile.emplace_back(std::cos(a), std::sin(a));
  }
  TModelMesh m = Lathe(profile, segments);
  // The normals were computed on the unit sphere; Scale corrects them for the three radii.
  m.Scale(rx, ry, rz);
  return m;
}

TModelMesh Cylinder(float r0, float r1, float y0, float y1, int segments) {
  // With 12 segments the side has 2 rings of 13 vertices and each cap adds 13, so the mesh has 52
  // vertices.
  TModelMesh m = Loft(2, segments, true, [&](int k, int j) {
    const float a = static_cast<float>(j) / segments * 2 * static_cast<float>(M_PI);
    const float r = k == 0 ? r0 : r1;
    return TVec3{r * std::cos(a), k == 0 ? y0 : y1, r * std::sin(a)};
  }, true, true);
  return m;
}

TModelMesh ExtrudedOutline(const std::vector<std::pair<float, float>>& outline, float thickness) {
  const int n = static_cast<int>(outline.size());
  // The edge band, then the two faces as caps.
  return Loft(2, n, true, [&](int k, int j) {
    // The first ring lies at +z. For a counter-clockwise outline this makes the edge band and both
    // caps face outwards; a clockwise one would turn them all inwards.
    return TVec3{outline[j].first, outline[j].second, k == 0 ? thickness / 2 : -thickness / 2};
  }, true, true);
}
