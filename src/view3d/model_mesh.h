#pragma once
// Triangle meshes of the 3D view's models, built procedurally: surfaces of revolution, lofts of
// cross-sections, boxes, and their placement. Axes of the 3D window: y up, a model's front
// towards -z.

#include "view3d/plane_mesh.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TModelMesh {
  std::vector<TMeshVertex> vertices;
  std::vector<uint32_t> indices;

  void Append(const TModelMesh& other);
  // Smooth normals from the triangles (shared vertices are averaged).
  void ComputeNormals();
  // Moves every vertex by f (position only; call ComputeNormals after a non-rigid change).
  void Transform(const std::function<TVec3(const TVec3&)>& f);
  void Translate(float x, float y, float z);
  void Scale(float sx, float sy, float sz);
  // Turns about the y axis by degrees (x towards -z for positive angles), normals too.
  void RotateY(float degrees);
  void RotateX(float degrees);
  void RotateZ(float degrees);
};

// Rings of `ringPoints` points joined in order; ring k point j is ring(k, j). Texture u runs
// round a ring, v along the rings. Closed rings wrap round; caps close the first and last.
TModelMesh Loft(int rings, int ringPoints, bool closedRing,
                const std::function<TVec3(int ring, int point)>& ring, bool capFirst = false,
                bool capLast = false);
// A surface of revolution about y: profile points (radius, height) from bottom to top.
TModelMesh Lathe(const std::vector<std::pair<float, float>>& profile, int segments);
TModelMesh Box(float sx, float sy, float sz);
// An ellipsoid of radii (rx, ry, rz), centre at the origin.
TModelMesh Ellipsoid(float rx, float ry, float rz, int segments = 16, int rings = 10);
// A cylinder along y from y0 to y1, radii r0 at the bottom and r1 at the top.
TModelMesh Cylinder(float r0, float r1, float y0, float y1, int segments = 12);
// A flat polygon in the x-y plane (convex, counter-clockwise), extruded by `thickness` along z
// and centred on z = 0: fins, flukes, keels, rudders.
TModelMesh ExtrudedOutline(const std::vector<std::pair<float, float>>& outline, float thickness);
