#include "view3d/model_mesh.h"
#include "view3d/scenery_models.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Share of vertices whose normal points away from the mesh's centre: near 1 for a closed,
// convex-ish part built the right way out (a mesh turned inside out is drawn black).
double OutwardShare(const TModelMesh& m) {
  TVec3 c{};
  for (const TMeshVertex& v : m.vertices) c.x += v.x, c.y += v.y, c.z += v.z;
  const float n = static_cast<float>(m.vertices.size());
  c = {c.x / n, c.y / n, c.z / n};
  int out = 0;
  for (const TMeshVertex& v : m.vertices)
    if ((v.x - c.x) * v.nx + (v.y - c.y) * v.ny + (v.z - c.z) * v.nz > 0) ++out;
  return static_cast<double>(out) / m.vertices.size();
}

}  // namespace

TEST(ModelMesh, PrimitivesFaceOutwards) {
  EXPECT_GT(OutwardShare(Ellipsoid(1, 2, 0.5f)), 0.97);
  EXPECT_EQ(OutwardShare(Cylinder(1, 0.5f, -1, 1)), 1.0);
  EXPECT_EQ(OutwardShare(Box(1, 2, 3)), 1.0);
  EXPECT_EQ(OutwardShare(ExtrudedOutline({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0.5f)), 1.0);
  TModelMesh b = Box(1, 1, 1);
  b.Scale(-1, 1, 1);  // a mirror keeps the triangles facing out
  EXPECT_EQ(OutwardShare(b), 1.0);
}

TEST(ModelMesh, EveryPartIsAValidMesh) {
  for (const std::string& name : ModelPartNames()) {
    const TModelMesh m = BuildModelPart(name);
    ASSERT_FALSE(m.vertices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << name;
    for (const TMeshVertex& v : m.vertices) {
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << name;
      ASSERT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz)) << name;
    }
  }
  for (const char* closed : {"dolphin.body", "buoy.float", "barrel.body", "rock.stone"})
    EXPECT_GT(OutwardShare(BuildModelPart(closed)), 0.8) << closed;
  EXPECT_TRUE(BuildModelPart("no.such").vertices.empty());
  // The hull is as long as the boat and floats with its deck above the water.
  const TModelMesh hull = BuildModelPart("boat.topsides");
  float zmin = 1e9, zmax = -1e9, ymax = -1e9;
  for (const TMeshVertex& v : hull.vertices) zmin = std::min(zmin, v.z), zmax = std::max(zmax, v.z), ymax = std::max(ymax, v.y);
  EXPECT_NEAR(zmax - zmin, kBoatLength, 0.05);
  EXPECT_GT(ymax, 0.3);
}

TEST(ModelMesh, HeightmapFollowsTheGrayValues) {
  // A 3 x 3 picture with a white centre: one peak in the middle of a 30 x 30 grid.
  const std::vector<uint8_t> gray{0, 0, 0, 0, 255, 0, 0, 0, 0};
  const TModelMesh m = HeightmapMesh(gray, 3, 3, 30, 5, 30, 1);
  ASSERT_EQ(m.vertices.size(), 9u);
  EXPECT_FLOAT_EQ(m.vertices[4].y, 5);
  EXPECT_FLOAT_EQ(m.vertices[0].x, -15);
  EXPECT_FLOAT_EQ(m.vertices[8].z, 15);
  for (const TMeshVertex& v : m.vertices) EXPECT_GT(v.ny, 0);  // lit from above
  EXPECT_TRUE(HeightmapMesh(gray, 3, 3, 30, 5, 30, 5).vertices.empty());
  EXPECT_TRUE(HeightmapMesh({1, 2}, 3, 3, 30, 5, 30, 1).vertices.empty());  // short buffer
}

TEST(ModelMesh, TurnsAboutEachAxis) {
  // A point on +x turned a quarter about y goes to -z; on +y about x goes to +z; on +x about z
  // goes to +y. Normals turn with the positions.
  struct Case {
    void (TModelMesh::*turn)(float);
    TVec3 from, to;
  };
  for (const Case& k : {Case{&TModelMesh::RotateY, {1, 0, 0}, {0, 0, -1}},
                        Case{&TModelMesh::RotateX, {0, 1, 0}, {0, 0, 1}},
                        Case{&TModelMesh::RotateZ, {1, 0, 0}, {0, 1, 0}}}) {
    TModelMesh m;
    TMeshVertex v;
    v.x = k.from.x, v.y = k.from.y, v.z = k.from.z;
    v.nx = k.from.x, v.ny = k.from.y, v.nz = k.from.z;
    m.vertices.push_back(v);
    (m.*k.turn)(90);
    EXPECT_NEAR(m.vertices[0].x, k.to.x, 1e-6);
    EXPECT_NEAR(m.vertices[0].y, k.to.y, 1e-6);
    EXPECT_NEAR(m.vertices[0].z, k.to.z, 1e-6);
    EXPECT_NEAR(m.vertices[0].nz, k.to.z, 1e-6);
  }
}
