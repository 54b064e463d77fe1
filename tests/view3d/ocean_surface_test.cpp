#include "view3d/ocean_surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A wave system with only wave k (0-based) kept.
TWaveSystem OnlyWave(int k) {
  TWaveSystem w;
  for (int i = 0; i < 5; ++i)
    if (i != k) w.fAmplitude[i] = 0;
  return w;
}

// The main sea of the 3D window: 60 x 60 units, 120 x 120 subdivisions.
struct MainSea {
  TWaveSystem waves;
  TOceanSurface sea;
  explicit MainSea(TWaveSystem w) : waves(w) {
    sea.SetSize(60, 60);
    sea.SetSubdivisions(120, 120);
    sea.SetWaveSystem(&waves);
    sea.fUseTasks = false;
  }
};

}  // namespace

TEST(WaveSystem, DefaultsAndContribution) {
  TWaveSystem w;
  EXPECT_FLOAT_EQ(w.fAmplitude[0], 2.5f);
  EXPECT_FLOAT_EQ(w.fLongueur[1], 2.1f);
  EXPECT_FLOAT_EQ(w.fVitesse[2], 3.2f);
  EXPECT_FLOAT_EQ(w.fOrigine[1].y, 10);
  EXPECT_FLOAT_EQ(w.fTime, 0);
  // 2.5e-3 sin(sqrt(6) / 5), worked by hand.
  EXPECT_NEAR(WaveContribution(w.Wave(0), TVec3{0, 0, 0}, 0), 1.1763396e-3, 1e-9);
  // Wave 3 at (2, -3, 0), t = 0.5: 1.5e-3 sin(sqrt(51) / 4.2 - 1.6).
  EXPECT_NEAR(WaveContribution(w.Wave(2), TVec3{2, -3, 0}, 0.5f), 1.5025772e-4, 1e-9);
  // Flat and zero-length waves give nothing (and no division by zero).
  for (auto [amp, len] : {std::pair{0.f, 5.f}, {1.f, 0.f}, {1.f, -2.f}, {-1.f, 5.f}})
    EXPECT_EQ(WaveContribution(TWaveRec{{}, amp, len, 1}, TVec3{3, 4, 0}, 0.2f), 0);
  w.IncTime();
  w.IncTime();
  EXPECT_NEAR(w.WaveTime(), 0.02f, 1e-7);
}

TEST(OceanSurface, HeightsFollowTheWavesAndTheClockAdvances) {
  MainSea m{OnlyWave(2)};
  m.waves.fTime = 0.5f;
  m.sea.UpdateWaves();
  // Column 62, row 57 is grid point (2, -3): 100 x the contribution worked above.
  EXPECT_NEAR(m.sea.Front(62, 57).z, 0.015025772f, 1e-6);
  EXPECT_EQ(m.sea.Front(62, 57).z, m.sea.Back(62, 57).z);
  EXPECT_NEAR(m.waves.fTime, 0.51f, 1e-6);
  // Every point of both faces carries the sum of the five waves at that time.
  MainSea all{TWaveSystem{}};
  all.sea.UpdateWaves();
  for (int r = 0; r <= 120; r += 17)
    for (int c = 0; c <= 120; c += 13) {
      float h = 0;
      for (int k = 0; k < 5; ++k) h += WaveContribution(all.waves.Wave(k), TVec3{c - 60.f, r - 60.f, 0}, 0);
      EXPECT_NEAR(all.sea.Front(c, r).z, h * 100, 1e-5) << c << "," << r;
      EXPECT_EQ(all.sea.Front(c, r).z, all.sea.Back(c, r).z);
    }
}

TEST(OceanSurface, HeightAndPitchAtAPoint) {
  MainSea m{OnlyWave(2)};
  m.waves.fTime = 0.5f;
  float h = 0, pitch = 0;
  // Scene point (1, _, -1.5) is grid point (2, -3); heading 90 looks along grid -x.
  ASSERT_TRUE(m.sea.calcWaveAmplitudeAndPitch(TVec3{1, 0, -1.5f}, 90, h, pitch));
  EXPECT_NEAR(h, 0.015025772f, 1e-6);
  EXPECT_NEAR(pitch, 3.16855f, 2e-3);
  // The surface's own position shifts the grid point (x subtracted, z added).
  m.sea.fPosition = TVec3{4, 0, 2};
  ASSERT_TRUE(m.sea.calcWaveAmplitudeAndPitch(TVec3{5, 0, -3.5f}, 90, h, pitch));
  EXPECT_NEAR(h, 0.015025772f, 1e-6);

  TOceanSurface alone;
  EXPECT_FALSE(alone.calcWaveAmplitudeAndPitch(TVec3{}, 0, h, pitch));
}

TEST(OceanSurface, FlatSeaAndClippedPitch) {
  TWaveSystem flat;
  flat.fAmplitude = {0, 0, 0, 0, 0};
  MainSea m{flat};
  m.sea.UpdateWaves();
  for (const TMeshVertex& v : m.sea.Vertices()) ASSERT_EQ(v.z, 0);
  float h = 1, pitch = 1;
  ASSERT_TRUE(m.sea.calcWaveAmplitudeAndPitch(TVec3{3, 0, 7}, 45, h, pitch));
  EXPECT_EQ(h, 0);
  EXPECT_EQ(pitch, 0);

  // A steep short wave: the slope sum passes 1/300, s is clipped to +-1 and the pitch to 25.
  TWaveSystem steep = OnlyWave(0);
  steep.fAmplitude[0] = 30;
  steep.fLongueur[0] = 0.3f;
  MainSea s{steep};
  bool sawClip = false;
  for (float cap = 0; cap < 360; cap += 15) {
    ASSERT_TRUE(s.sea.calcWaveAmplitudeAndPitch(TVec3{2, 0, 1}, cap, h, pitch));
    EXPECT_LE(std::fabs(pitch), 25);
    sawClip = sawClip || std::fabs(pitch) == 25;
  }
  EXPECT_TRUE(sawClip);
}

TEST(OceanSurface, MoveTextureByShiftsTextureAndTheTravellingWaves) {
  TWaveSystem w;
  TOceanSurface sea;
  sea.SetSize(60, 60);
  sea.SetWaveSystem(&w);
  sea.fUseTasks = false;
  std::vector<TMeshVertex> before = sea.Vertices();
  float h1 = 0, h3 = 0, p = 0;
  // Waves 1 and 2 alone, and waves 3 to 5 alone, before the move.
  TWaveSystem w12 = w, w35 = w;
  w12.fAmplitude = {2.5f, 1.1f, 0, 0, 0};
  w35.fAmplitude = {0, 0, 1.5f, 0.5f, 0.7f};
  auto heightWith = [&](TWaveSystem& ws) {
    sea.SetWaveSystem(&ws);
    float h = 0;
    sea.calcWaveAmplitudeAndPitch(TVec3{2, 0, 3}, 0, h, p);
    return h;
  };
  const float a12 = heightWith(w12), a35 = heightWith(w35);
  sea.MoveTextureBy(1, 0);
  EXPECT_FLOAT_EQ(sea.fVirtualSeaOrigin.x, -1);
  // Every point's u grew by 1/60, v did not move.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(sea.Vertices()[i].u, before[i].u + 1.0f / 60, 1e-6);
    EXPECT_FLOAT_EQ(sea.Vertices()[i].v, before[i].v);
  }
  h1 = heightWith(w12);
  h3 = heightWith(w35);
  EXPECT_NE(h1, a12);
  EXPECT_EQ(h3, a35);
  // The travelling waves' origins moved by -1 unit x 30 / 60 subdivisions per unit.
  TWaveRec moved = w12.Wave(0);
  moved.origin.x -= 0.5f;
  TWaveRec moved2 = w12.Wave(1);
  moved2.origin.x -= 0.5f;
  const TVec3 q{2 * 0.5f, 3 * 0.5f, 0};
  EXPECT_NEAR(h1, 100 * (WaveContribution(moved, q, 0) + WaveContribution(moved2, q, 0)), 1e-6);
  EXPECT_FLOAT_EQ(WrapUnit(-0.25f), 0.75f);
}

TEST(OceanSurface, TextureWrapsAsAWholeNeverTearing) {
  // After sliding past a whole repeat, neighbours still lie one subdivision apart in u and v
  // (a point wrapped alone would stretch the whole texture over its triangles), and the
  // shift is back within one repeat.
  TOceanSurface sea;
  sea.SetSize(60, 60);
  for (int i = 0; i < 75; ++i) sea.MoveTextureBy(1, -0.7f);
  EXPECT_GE(sea.TextureOffsetU(), 0);
  EXPECT_LT(sea.TextureOffsetU(), 1);
  EXPECT_NEAR(sea.TextureOffsetU(), 15.0f / 60, 1e-4);
  for (int r = 0; r <= 30; ++r)
    for (int c = 0; c < 30; ++c) {
      ASSERT_NEAR(sea.Front(c + 1, r).u - sea.Front(c, r).u, 1.0f / 30, 1e-5) << c << "," << r;
      if (r < 30) ASSERT_NEAR(sea.Front(c, r).v - sea.Front(c, r + 1).v, 1.0f / 30, 1e-5);
    }
  std::string points, coords;
  TOceanSurface small;
  small.SetSubdivisions(1, 1);
  small.GetPointsTexCoordinates(points, coords);
  EXPECT_EQ(points, "-0.5 -0.5 0, 0.5 -0.5 0, -0.5 0.5 0, 0.5 0.5 0");
  EXPECT_EQ(coords, "0 1, 1 1, 0 0, 1 0");
  EXPECT_FLOAT_EQ(WrapUnit(1.0f), 0.0f);
}

TEST(OceanSurface, PoolUpdateMatchesTheDirectOne) {
  MainSea direct{TWaveSystem{}}, pooled{TWaveSystem{}};
  pooled.sea.fUseTasks = true;
  for (int frame = 0; frame < 3; ++frame) {
    direct.sea.Render();
    pooled.sea.Render();  // starts the update on a pool thread
    pooled.sea.WaitForUpdate();
    EXPECT_EQ(direct.sea.Vertices()[777].z, pooled.sea.Vertices()[777].z);
    EXPECT_EQ(direct.waves.fTime, pooled.waves.fTime);
  }
  // Waves off: the heights and the clock stand still.
  pooled.sea.fActiveWaves = false;
  const float t = pooled.waves.fTime;
  pooled.sea.Render();
  EXPECT_EQ(pooled.waves.fTime, t);
}

// Surfaces sharing one wave system, updated on pool threads while the owner changes the
// waves and advances the clock: each update works on what it was handed when it started.
TEST(OceanSurface, SharedWavesHandedByValue) {
  TWaveSystem shared;
  shared.fTime = 0.3f;
  std::array<TOceanSurface, 4> tiles;
  for (TOceanSurface& t : tiles) {
    t.SetSize(30, 60);
    t.SetSubdivisions(15, 30);
    t.SetWaveSystem(&shared);
    t.fAdvancesClock = false;
  }
  TWaveSystem then = shared;
  for (TOceanSurface& t : tiles) t.Render();
  // The owner, meanwhile: one step of the clock, a new wave 3.
  shared.IncTime();
  shared.fAmplitude[2] = 9;
  for (TOceanSurface& t : tiles) t.WaitForUpdate();
  EXPECT_FLOAT_EQ(shared.fTime, 0.31f);  // the surfaces did not touch it
  TOceanSurface serial;
  serial.SetSize(30, 60);
  serial.SetSubdivisions(15, 30);
  serial.SetWaveSystem(&then);
  serial.UpdateWaves();
  for (const TOceanSurface& t : tiles)
    for (size_t i = 0; i < t.Vertices().size(); ++i) ASSERT_EQ(t.Vertices()[i].z, serial.Vertices()[i].z);
}

// A sea whose edge runs into the tiles around: inside it keeps its own waves, at the edge it
// has the tiles' waves, and a tile placed beside it has the same heights along the join.
TEST(OceanSurface, EdgeMeetsTheTileBeside) {
  TWaveSystem own, outer;
  outer.fOrigine[0] = TVec3{40, -3, 0};
  TOceanSurface sea, tile;
  sea.SetSize(60, 60);
  sea.SetSubdivisions(120, 120);
  sea.SetWaveSystem(&own);
  sea.fEdgeWaveSystem = &outer;
  sea.fEdgeScale = 0.25f;
  sea.fEdgeWidth = 12;
  sea.fUseTasks = tile.fUseTasks = false;
  // The tile east of the sea: 40 x 40 at x = 40, 2 units a subdivision, grid in the sea's frame.
  tile.SetSize(40, 40);
  tile.SetSubdivisions(20, 20);
  tile.SetWaveSystem(&outer);
  tile.fGridOffset = TVec3{40 * 0.5f, 0, 0};
  for (TOceanSurface* s : {&sea, &tile}) {
    s->MoveTextureBy(3, -2);  // the travelling waves move alike on both
    s->UpdateWaves();
  }
  // The sea's east edge (column 120) against the tile's column 5 (x = 30), every 2 units.
  for (int k = 0; k <= 20; ++k)
    EXPECT_NEAR(sea.Front(120, 20 + 4 * k).z, tile.Front(5, k).z, 1e-6) << k;
  // The middle of the sea is its own.
  TOceanSurface plain;
  plain.SetSize(60, 60);
  plain.SetSubdivisions(120, 120);
  plain.SetWaveSystem(&own);
  plain.fUseTasks = false;
  plain.MoveTextureBy(3, -2);
  own.fTime = 0;
  plain.UpdateWaves();
  for (int c = 13; c <= 107; c += 47) EXPECT_EQ(sea.Front(c, 60).z, plain.Front(c, 60).z);
}
