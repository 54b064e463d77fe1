#include "view3d/sail_surface.h"
#include "view3d/wind_arrow_surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectFacesEqual(const TPlaneMesh& m) {
  for (int r = 0; r <= m.SubdivisionsHeight(); ++r)
    for (int c = 0; c <= m.SubdivisionsWidth(); ++c) {
      const TMeshVertex &f = m.Front(c, r), &b = m.Back(c, r);
      ASSERT_EQ(f.x, b.x);
      ASSERT_EQ(f.y, b.y);
      ASSERT_EQ(f.z, b.z);
    }
}

}  // namespace

TEST(SailChordAt, ProfilesOfMainAndJib) {
  const TSailParams main;  // the creation defaults
  struct Case {
    float h, chord;
  };
  for (Case k : {Case{0, 3.5f}, {5, 2.65f}, {10, 0.8f}, {10.01f, 0}, {-0.1f, 0}})
    EXPECT_NEAR(SailChordAt(main, TSailShape::shapeMain, k.h), k.chord, 1e-5) << k.h;
  // Symmetric uses the same profile; a zero height gives no chord anywhere.
  // m1 = -0.17, m2 = -0.02: 3.5 - 0.425 + 0.125 at a quarter of the height.
  EXPECT_NEAR(SailChordAt(main, TSailShape::shapeSimetric, 2.5f), 3.2f, 1e-5);
  TSailParams flat = main;
  flat.ht = 0;
  EXPECT_EQ(SailChordAt(flat, TSailShape::shapeMain, 0), 0);

  // The scene's jib: straight from 0.1 at the foot to 1.8 at 0.6, then the quadratic.
  TSailParams jib{0.1f, 0.2f, 1.5f, 3, 0.6f, 1.8f};
  EXPECT_NEAR(SailChordAt(jib, TSailShape::shapeJib, 0), 0.1f, 1e-6);
  EXPECT_NEAR(SailChordAt(jib, TSailShape::shapeJib, 0.3f), 0.95f, 1e-6);
  EXPECT_NEAR(SailChordAt(jib, TSailShape::shapeJib, 0.6f), 1.8f, 1e-6);
  EXPECT_NEAR(SailChordAt(jib, TSailShape::shapeJib, 1.5f), 1.5f, 1e-6);
  EXPECT_NEAR(SailChordAt(jib, TSailShape::shapeJib, 3), 0.2f, 1e-6);
  // Two coinciding heights of the quadratic: no chord, no division by zero.
  TSailParams odd = jib;
  odd.hx = 1.5f;
  EXPECT_EQ(SailChordAt(odd, TSailShape::shapeJib, 2), 0);
}

TEST(SailSurface, ParametricRows) {
  TzelSailSurface s;  // main, 16 x 10, the creation defaults
  s.SetVersion(2);
  for (int r = 0; r <= 10; ++r) {
    const float chord = SailChordAt(s.fSailParams, TSailShape::shapeMain, static_cast<float>(r));
    const float step = chord / 3.5f * 0.5f / 16;
    for (int c = 0; c <= 16; c += 4) {
      const TMeshVertex& v = s.Front(c, r);
      EXPECT_NEAR(v.x, c * step, 1e-5) << c << "," << r;
      EXPECT_NEAR(v.y, -0.5f + r / 10.0f, 1e-5);
      EXPECT_NEAR(v.z, -c * (16 - c) * step * 0.1f, 1e-6);
    }
  }
  ExpectFacesEqual(s);
  // Setting the same version again does not rebuild; camber to the other side does.
  s.fCamberRight = false;
  s.SetVersion(2);
  EXPECT_LT(s.Front(8, 0).z, 0);
  s.SetVersion(3);
  EXPECT_GT(s.Front(8, 0).z, 0);

  // Symmetric sails start at -chord / 2.
  TzelSailSurface sym;
  sym.fSailShape = TSailShape::shapeSimetric;
  sym.SetVersion(2);
  EXPECT_NEAR(sym.Front(0, 0).x, -3.5f / 2, 1e-6);
}

TEST(SailSurface, ZeroHeightLeavesEveryRowUntouched) {
  TzelSailSurface s;
  s.fSailParams.ht = 0;
  const std::vector<TMeshVertex> before = s.Vertices();
  s.SetVersion(7);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(s.Vertices()[i].x, before[i].x);
    EXPECT_EQ(s.Vertices()[i].z, before[i].z);
  }
}

TEST(SailSurface, RowsFromASailLine) {
  TzelSailSurface s;  // the scene's main sail
  s.fSailParams = TSailParams{1.5f, 0.35f, 1.2f, 4.5f, 1, 3.5f};
  const TPointF_Array line{{0, 0}, {0.1f, -0.5f}, {0.15f, -1.0f}};
  s.SetSubdivisions(2, 10);
  s.SetMeshWith2Dline(line);
  EXPECT_EQ(s.NbMesh(), 33);
  for (int r = 0; r <= 10; ++r) {
    const float v = -0.5f + r / 10.0f;
    const float k = SailChordAt(s.fSailParams, TSailShape::shapeMain, (v + 0.5f) * 4.5f) / 1.5f;
    for (int c = 0; c <= 2; ++c) {
      EXPECT_NEAR(s.Front(c, r).x, -line[c].y * k, 1e-6);
      EXPECT_NEAR(s.Front(c, r).y, v, 1e-6);
      EXPECT_NEAR(s.Front(c, r).z, -line[c].x * k, 1e-6);
    }
  }
  // At the foot the section is the line itself (chord = the normalising chord).
  EXPECT_NEAR(s.Front(1, 0).x, 0.5f, 1e-6);
  EXPECT_NEAR(s.Front(2, 0).z, -0.15f, 1e-6);
  ExpectFacesEqual(s);

  // More columns than points: the last point fills the rest. One point: a degenerate sail.
  s.SetSubdivisions(4, 10);
  s.SetMeshWith2Dline(line);
  EXPECT_EQ(s.Front(4, 3).x, s.Front(2, 3).x);
  s.SetMeshWith2Dline({{0.2f, -0.3f}});
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(s.Front(c, 5).x, s.Front(0, 5).x);
  // No point: nothing changes.
  const float x = s.Front(2, 2).x;
  s.SetMeshWith2Dline({});
  EXPECT_EQ(s.Front(2, 2).x, x);

  // A jib is offset by nothing and normalised by its break-point chord.
  TzelSailSurface jib;
  jib.fSailShape = TSailShape::shapeJib;
  jib.fSailParams = TSailParams{0.1f, 0.2f, 1.5f, 3, 0.6f, 1.8f};
  jib.SetSubdivisions(2, 10);
  jib.SetMeshWith2Dline(line);
  EXPECT_NEAR(jib.Front(2, 0).z, -0.15f * 0.1f / 1.8f, 1e-6);
  ExpectFacesEqual(jib);
}

TEST(WindArrow, ShapeAndRipple) {
  TWindArrowSurface a;
  EXPECT_EQ(a.SubdivisionsWidth(), 2);
  EXPECT_EQ(a.SubdivisionsHeight(), 25);
  a.SetVersion(3);
  float zmax = 0;
  for (int r = 0; r <= 25; ++r) {
    const float v = -0.5f + r / 25.0f;
    // Rows at t = 0: 0.8 sin((r + 10) / 1.1).
    EXPECT_NEAR(a.Front(1, r).z, 0.8f * std::sin((r + 10) / 1.1f), 1e-5);
    zmax = std::max(zmax, std::fabs(a.Front(0, r).z));
    if (v < 0.3f) {
      EXPECT_NEAR(a.Front(2, r).x, 0.3125f, 1e-6);
    }
  }
  EXPECT_NEAR(zmax, 0.8f, 0.02f);
  for (int c = 0; c <= 2; ++c) EXPECT_NEAR(a.Front(c, 25).x, 0, 1e-6);  // the tip
  EXPECT_NEAR(a.Front(0, 20).x, -1.0f, 1e-5);  // v = 0.3: the head's widest row
  ExpectFacesEqual(a);
  EXPECT_NEAR(a.fWaveSystem.fTime, 0.01f, 1e-7);
  a.Render();
  EXPECT_NEAR(a.Front(1, 0).z, 0.8f * std::sin(10 / 1.1f - 20 * 0.01f), 1e-5);
}
