#include "chart/coastline_set.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "chart/coast_land_check.h"
#include "gshhs_fixture.h"

namespace {

TEST(CoastlineSet, CacheResolutionBySizeOfTheBox) {
  struct Case {
    const char* what;
    double latMin, lonMin, latMax, lonMax;
    TCoastResolution expected;
  };
  const Case cases[] = {
      {"3 by 3 at the equator (d 4.2)", 0, 0, 3, 3, crHigh},
      {"5 degrees of latitude exactly", 10, 0, 15, 0, crHigh},
      {"4 by 4 at the equator (d 5.7)", 0, 0, 4, 4, crIntermediate},
      {"7 by 7 at the equator (d 9.9)", 0, 0, 7, 7, crIntermediate},
      {"8 by 8 at the equator (d 11.3)", 0, 0, 8, 8, crLow},
      {"9 degrees of longitude at 60 N shrink to 4.5", 59.5, 0, 60.5, 9, crHigh},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CacheResolutionFor(c.latMin, c.lonMin, c.latMax, c.lonMax), c.expected) << c.what;
  }
}

TEST(CoastlineSet, DrawResolutionByViewSpan) {
  EXPECT_EQ(DrawResolutionFor(4, 4), crHigh);
  EXPECT_EQ(DrawResolutionFor(4, 16), crLow);
  EXPECT_EQ(DrawResolutionFor(16, 4), crLow);
  EXPECT_EQ(DrawResolutionFor(10, 14.9), crIntermediate);
  EXPECT_EQ(DrawResolutionFor(5, 4), crIntermediate);
}

TEST(CoastlineSet, ListToDrawFallsBackToTheFirstLoadedOfLowIntermediateHigh) {
  TCoastlineSet set;
  TCoastResolution drawn = crHigh;
  EXPECT_EQ(set.ListToDraw(4, 4, drawn), nullptr);
  set.fCHTVectorChart_Hi = std::make_shared<const TCoastline>();
  set.fCHTVectorChart_Md = std::make_shared<const TCoastline>();
  EXPECT_EQ(set.ListToDraw(4, 4, drawn), set.fCHTVectorChart_Hi);
  EXPECT_EQ(drawn, crHigh);
  EXPECT_EQ(set.ListToDraw(4, 16, drawn), set.fCHTVectorChart_Md);  // low missing
  EXPECT_EQ(drawn, crIntermediate);
  set.fCHTVectorChart_Lo = std::make_shared<const TCoastline>();
  set.fCHTVectorChart_Hi.reset();
  EXPECT_EQ(set.ListToDraw(4, 4, drawn), set.fCHTVectorChart_Lo);  // high missing: low first
  EXPECT_EQ(drawn, crLow);
}

std::shared_ptr<const TCoastline> OneIsland() {
  auto list = std::make_shared<TCoastline>(1);
  // An island of 1 degree with its south-west corner at 10 N, 20 W (chart longitude 20).
  for (auto [lat, lon] : {std::pair{10, 20}, {10, 21}, {11, 21}, {11, 20}, {10, 20}})
    (*list)[0].InsertPoint(lat, lon);
  return list;
}

void ExpectRect(const TRectF& r, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(r.Left, left);
  EXPECT_FLOAT_EQ(r.Top, top);
  EXPECT_FLOAT_EQ(r.Right, right);
  EXPECT_FLOAT_EQ(r.Bottom, bottom);
}

TEST(CoastlineSet, PolygonCacheComesFromTheChosenResolution) {
  TCoastlineSet set;
  set.fCHTVectorChart_Hi = OneIsland();
  // Corners given upside down come out ordered.
  const auto cache = set.CreatePolygonCache(12, 22, 9, 19);
  ASSERT_NE(cache, nullptr);
  ExpectRect(cache->PolyCacheRect, 19, 9, 22, 12);
  EXPECT_TRUE(cache->HasIndex());
  EXPECT_EQ(cache->Count(), 1);
  bool collided = false;
  float lat, lon, dist;
  ASSERT_TRUE(cache->checkLandCollision(10.5f, 19.5f, 10.5f, 21.5f, collided, lat, lon, dist));
  EXPECT_TRUE(collided);
  EXPECT_NEAR(lon, 19.95f, 1e-5);
  // A box of 10 degrees needs the low resolution, which is not loaded.
  EXPECT_EQ(set.CreatePolygonCache(0, 15, 10, 25), nullptr);
}

TEST(CoastlineSet, RoutingCacheIsAtLeastTwoDegreesASide) {
  TCoastlineSet set;
  set.fCHTVectorChart_Hi = OneIsland();
  const auto cache = set.CreateRoutingPolygonCache(10.2f, 19.5f, 10.4f, 23.5f);
  ASSERT_NE(cache, nullptr);
  ExpectRect(cache->PolyCacheRect, 19.5f, 9.3f, 23.5f, 11.3f);
}

TEST(CoastlineSet, LoadsTheFilesThereAndReportsTheMissingOne) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "chart_core_tests" / "set";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto bytes = GSHHSBytes({SquareRing(1, 10, 50, 1), SquareRing(2, 12, 50, 1)});
  for (const char* name : {"gshhs_h.b", "gshhs_l.b"}) {
    std::ofstream((dir / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::array<TCoastlineLoadResult, 3> results;
  const TCoastlineSet set = LoadCoastlineSet(dir.string(), &results);
  ASSERT_TRUE(set.HiChartLoaded());
  EXPECT_EQ(set.fCHTVectorChart_Hi->size(), 2u);
  EXPECT_EQ(set.fCHTVectorChart_Md, nullptr);
  ASSERT_NE(set.fCHTVectorChart_Lo, nullptr);
  EXPECT_TRUE(results[crHigh].fParseOk);
  EXPECT_FALSE(results[crIntermediate].fParseOk);
  EXPECT_NE(results[crIntermediate].fErrorMessage.find("gshhs_i.b"), std::string::npos);
  EXPECT_EQ(results[crLow].Stats.PolygonsKept, 2);
}

TEST(CoastLandTest, DeepestPolygonDecides) {
  // Land 0..10 E, a lake 2..8 in it, an island 4..6 in the lake, and a date-line island.
  TFixturePolygon dateLine;
  dateLine.greenwich = 2;
  dateLine.xy = {
      {175000000, 0}, {185000000, 0}, {185000000, 1000000}, {175000000, 1000000}, {175000000, 0}};
  const auto bytes = GSHHSBytes({SquareRing(1, 0, 40, 10), SquareRing(2, 2, 42, 6, 2, 9999),
                                 SquareRing(3, 4, 44, 2, 3, 9999), dateLine});
  auto list = std::make_shared<TCoastline>();
  TGSHHSReader reader;
  reader.DecodeGSHHSbuffer(bytes.data(), bytes.size(), *list);
  const TCoastLandTest land(list);
  struct Case {
    const char* what;
    double lat, lon;
    bool land;
  };
  const Case cases[] = {
      {"on the land", 41, -1, true},        {"in the lake", 43, -3, false},
      {"on the island", 45, -5, true},      {"at sea", 41, -11, false},
      {"west of 180", 0.5, -178, true},     {"east of 180 (the ring runs past it)", 0.5, 178, true},
      {"beyond the ring", 0.5, 170, false},
  };
  for (const Case& c : cases) EXPECT_EQ(land.IsLand(c.lat, c.lon), c.land) << c.what;
}

}  // namespace
