#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "chart/cht_polygon_cache.h"

namespace {

TChtSlimPolygon Slim(std::vector<TPointF> pts) {
  TChtSlimPolygon s;
  s.SetPoints(std::move(pts));
  return s;
}

// A cache over x 0..10, y 0..10 with a diamond island |x - 5| + |y - 5| <= 2, its edges in the
// order south-west, south-east, north-east, then the closing north-west edge.
TChtPolygonCache IslandCache(bool indexed) {
  TChtPolygonCache cache;
  cache.PolyCacheRect = {0, 0, 10, 10};
  cache.Add(Slim({{3, 5}, {5, 3}, {7, 5}, {5, 7}}));  // open: the closing edge closes it
  if (indexed) cache.BuildIndex();
  return cache;
}

struct TLegAnswer {
  bool answered = false;
  bool collided = false;
  float lat = -1, lon = -1, dist = -1;
};

TLegAnswer Ask(const TChtPolygonCache& cache, TPointF s, TPointF e, bool scan = false) {
  TLegAnswer a;
  a.collided = true;  // must be overwritten when the cache answers
  a.answered =
      scan ? cache.checkLandCollisionScan(s.y, s.x, e.y, e.x, a.collided, a.lat, a.lon, a.dist)
           : cache.checkLandCollision(s.y, s.x, e.y, e.x, a.collided, a.lat, a.lon, a.dist);
  return a;
}

class LandCollision : public testing::TestWithParam<bool> {};

TEST_P(LandCollision, LegsAgainstAnIsland) {
  const TChtPolygonCache cache = IslandCache(GetParam());
  struct Case {
    const char* what;
    TPointF s, e;
    bool collided;
    TPointF stop;  // when collided
    float dist;
  };
  const Case cases[] = {
      {"clear leg", {1, 1}, {3, 2}, false, {}, 0},
      {"crossing the west shore", {1, 5.5f}, {5, 5.5f}, true, {3.25f, 5.5f}, 2.5f},
      {"two crossings: 90% of the way to the nearer",
       {9, 5.5f},
       {1, 5.5f},
       true,
       {6.75f, 5.5f},
       2.5f},
      {"ending exactly on an edge", {1, 1}, {4, 4}, true, {3.7f, 3.7f}, std::sqrt(18.f)},
      {"parallel to an edge", {2, 5}, {4, 3}, false, {}, 0},
      {"grazing a vertex: the boxes only touch", {1, 1}, {5, 3}, false, {}, 0},
      // The crossing at the start is the nearest, even though a later one is met after it.
      {"starting on the shore, across the island", {4, 4}, {6.5f, 6.5f}, true, {4, 4}, 0},
  };
  for (const Case& c : cases) {
    const TLegAnswer a = Ask(cache, c.s, c.e);
    ASSERT_TRUE(a.answered) << c.what;
    EXPECT_EQ(a.collided, c.collided) << c.what;
    if (!c.collided) {
      EXPECT_EQ(a.dist, -1) << c.what << ": outputs touched without a collision";
      continue;
    }
    EXPECT_NEAR(a.lon, c.stop.x, 1e-4) << c.what;
    EXPECT_NEAR(a.lat, c.stop.y, 1e-4) << c.what;
    EXPECT_NEAR(a.dist, c.dist, 1e-4) << c.what;
  }
}

TEST_P(LandCollision, ParallelAndCollinearLegsDoNotCollide) {
  TChtPolygonCache cache;
  cache.PolyCacheRect = {0, 0, 10, 10};
  cache.Add(Slim({{2, 2}, {8, 8}}));  // one diagonal edge
  if (GetParam()) cache.BuildIndex();
  EXPECT_FALSE(Ask(cache, {1, 2}, {7, 8}).collided);  // parallel, one unit to the left
  EXPECT_FALSE(Ask(cache, {1, 1}, {9, 9}).collided);  // collinear, through the whole edge
  EXPECT_TRUE(Ask(cache, {2, 8}, {8, 2}).collided);
}

TEST_P(LandCollision, CannotAnswerOutsideItsRectangle) {
  const TChtPolygonCache cache = IslandCache(GetParam());
  struct Case {
    const char* what;
    TPointF s, e;
  };
  for (const Case& c :
       {Case{"start west of it", {-1, 5}, {5, 5}}, Case{"end north of it", {5, 1}, {5, 11}},
        Case{"end on its right side (half-open)", {5, 1}, {10, 5}},
        Case{"start on its top side (half-open)", {5, 10}, {5, 1}}}) {
    TLegAnswer a;
    a.collided = true;
    a.answered =
        cache.checkLandCollision(c.s.y, c.s.x, c.e.y, c.e.x, a.collided, a.lat, a.lon, a.dist);
    EXPECT_FALSE(a.answered) << c.what;
    EXPECT_TRUE(a.collided) << c.what << ": Collided changed";
    EXPECT_EQ(a.dist, -1) << c.what;
  }
  // The left and bottom sides belong to the cache.
  EXPECT_TRUE(Ask(cache, {0, 0}, {1, 1}).answered);
}

TEST_P(LandCollision, EmptyCacheAnswersClear) {
  TChtPolygonCache cache;
  cache.PolyCacheRect = {0, 0, 10, 10};
  if (GetParam()) cache.BuildIndex();
  const TLegAnswer a = Ask(cache, {1, 1}, {9, 9});
  EXPECT_TRUE(a.answered);
  EXPECT_FALSE(a.collided);
}

INSTANTIATE_TEST_SUITE_P(ScanAndIndex, LandCollision, testing::Bool(),
                         [](const auto& info) { return info.param ? "Indexed" : "Scan"; });

// A jagged coast of many random star-shaped islands, clipped by the cache's edges like a real one.
TChtPolygonCache RandomArchipelago(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> at(0.f, 5.f), radius(0.02f, 0.4f), jitter(0.3f, 1.f);
  TChtPolygonCache cache;
  cache.PolyCacheRect = {-10, 40, -5, 45};
  for (int k = 0; k < 150; ++k) {
    const float cx = -10 + at(rng), cy = 40 + at(rng), r = radius(rng);
    const int n = 5 + k % 40;
    std::vector<TPointF> pts;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      const float rr = r * jitter(rng);
      pts.push_back({std::clamp(cx + rr * float(std::cos(a)), -10.f, -5.f),
                     std::clamp(cy + rr * float(std::sin(a)), 40.f, 45.f)});
    }
    if (k % 3 == 0) pts.push_back(pts.front());  // some rings closed explicitly
    cache.Add(Slim(std::move(pts)));
  }
  // Shared vertices and axis-aligned edges, where exact ties and strict boxes matter.
  cache.Add(Slim({{-9, 41}, {-8, 41}, {-8, 42}, {-9, 42}}));
  cache.Add(Slim({{-8, 41}, {-7, 41}, {-7, 42}, {-8, 42}}));
  return cache;
}

TEST(LandCollisionIndex, AgreesExactlyWithThePlainScan) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    TChtPolygonCache cache = RandomArchipelago(seed);
    cache.BuildIndex();
    ASSERT_TRUE(cache.HasIndex());
    std::mt19937 rng(seed * 977);
    std::uniform_real_distribution<float> x(-10.f, -5.f), y(40.f, 45.f), step(-0.5f, 0.5f);
    std::vector<TPointF> vertices;
    for (const TChtSlimPolygon& p : cache.Polygons)
      vertices.insert(vertices.end(), p.Points.begin(), p.Points.end());
    int collisions = 0;
    for (int i = 0; i < 20000; ++i) {
      TPointF s{x(rng), y(rng)}, e;
      switch (i % 5) {
        case 0:  // long legs across the whole cache
          e = {x(rng), y(rng)};
          break;
        case 1:  // due north or south, due east or west
          e = i % 2 ? TPointF{s.x, y(rng)} : TPointF{x(rng), s.y};
          break;
        case 2:  // from a coastline vertex
          s = vertices[rng() % vertices.size()];
          e = {std::clamp(s.x + step(rng), -10.f, -5.0001f),
               std::clamp(s.y + step(rng), 40.f, 44.9999f)};
          break;
        default:  // routing-sized legs
          e = {std::clamp(s.x + step(rng), -10.f, -5.0001f),
               std::clamp(s.y + step(rng), 40.f, 44.9999f)};
      }
      const TLegAnswer fast = Ask(cache, s, e), plain = Ask(cache, s, e, true);
      ASSERT_EQ(fast.answered, plain.answered) << i;
      ASSERT_EQ(fast.collided, plain.collided)
          << "leg " << i << " " << s.x << "," << s.y << " -> " << e.x << "," << e.y;
      ASSERT_EQ(fast.lat, plain.lat) << i;
      ASSERT_EQ(fast.lon, plain.lon) << i;
      ASSERT_EQ(fast.dist, plain.dist) << i;
      collisions += plain.collided;
    }
    // The legs must exercise both answers for the comparison to mean anything.
    EXPECT_GT(collisions, 2000);
    EXPECT_LT(collisions, 18000);
  }
}

TEST(LandCollisionIndex, LongEdgesDoNotBlowUpTheIndex) {
  // Thousands of edges each spanning the whole cache, as a hostile file could give: put in every
  // cell they meet, they would need millions of entries.
  TChtPolygonCache cache;
  cache.PolyCacheRect = {0, 0, 10, 10};
  std::vector<TPointF> zigzag;
  for (int i = 0; i < 4000; ++i) zigzag.push_back({i % 2 ? 9.99f : 0.01f, 0.01f + i * 0.0025f});
  cache.Add(Slim(std::move(zigzag)));
  cache.BuildIndex();
  ASSERT_TRUE(cache.HasIndex());
  EXPECT_LE(cache.IndexEntries(), 8u * 4000 + 4096);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> at(0.f, 9.99f);
  for (int i = 0; i < 2000; ++i) {
    const TPointF s{at(rng), at(rng)}, e{at(rng), at(rng)};
    const TLegAnswer fast = Ask(cache, s, e), plain = Ask(cache, s, e, true);
    ASSERT_EQ(fast.collided, plain.collided) << i;
    ASSERT_EQ(fast.lat, plain.lat) << i;
    ASSERT_EQ(fast.lon, plain.lon) << i;
  }
}

TEST(LandCollisionIndex, AddingAPolygonDropsTheIndex) {
  TChtPolygonCache cache = IslandCache(true);
  cache.Add(Slim({{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  EXPECT_FALSE(cache.HasIndex());
  EXPECT_TRUE(Ask(cache, {0.5f, 1.5f}, {3, 1.5f}).collided);  // the scan sees the new one
}

}  // namespace
