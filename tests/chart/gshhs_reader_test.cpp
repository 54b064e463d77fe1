#include "chart/gshhs_reader.h"

#include <gtest/gtest.h>

#include "gshhs_fixture.h"
#include "util/errors.h"

namespace {

TCoastline Decode(const std::vector<uint8_t>& bytes, TGSHHSReadStats* stats = nullptr,
                  TViewChoice view = vwBoth) {
  TCoastline list;
  TGSHHSReader reader;
  reader.view = view;
  const TGSHHSReadStats s = reader.DecodeGSHHSbuffer(bytes.data(), bytes.size(), list);
  if (stats) *stats = s;
  return list;
}

TEST(GSHHSReader, ReadsNameColoursAndWestPositivePoints) {
  TFixturePolygon p = SquareRing(42, 10, 50, 1);
  const std::string path = WriteFixture("one.b", GSHHSBytes({p}));
  TCoastline list;
  TGSHHSReader reader;
  const TGSHHSReadStats stats = reader.DecodeGSHHSdata(path, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(reader.gshhs_filename, path);
  const TGSHHSPolygon& poly = list[0];
  EXPECT_EQ(poly.Name, "P42");
  EXPECT_EQ(poly.Color, 0xFFCD853Fu);
  EXPECT_EQ(poly.BGColor, 0xFFCD853Fu);
  EXPECT_TRUE(poly.DefaultColors);
  ASSERT_EQ(poly.Points.size(), 5u);
  EXPECT_DOUBLE_EQ(poly.Points[1].Lat, 50);
  EXPECT_DOUBLE_EQ(poly.Points[1].Lon, -11);  // 11 degrees east
  EXPECT_DOUBLE_EQ(poly.LonMin, -11);
  EXPECT_DOUBLE_EQ(poly.LonMax, -10);
  EXPECT_DOUBLE_EQ(poly.LatMin, 50);
  EXPECT_DOUBLE_EQ(poly.LatMax, 51);
  EXPECT_FALSE(stats.Truncated);
  EXPECT_EQ(stats.PointsKept, 5);
}

TEST(GSHHSReader, MissingFileIsAnInOutError) {
  TCoastline list;
  TGSHHSReader reader;
  EXPECT_THROW(reader.DecodeGSHHSdata("/nonexistent/gshhs_h.b", list), EInOutError);
}

TEST(GSHHSReader, LevelFilterAndColours) {
  struct Case {
    const char* what;
    int level;
    int32_t area;
    bool kept;
    uint32_t color;
  };
  const Case cases[] = {
      {"land of any size", 1, 0, true, 0xFFCD853F},
      {"lake of area 1000 is dropped", 2, 1000, false, 0},
      {"lake of area 1001 is kept", 2, 1001, true, 0xFF800000},
      {"small island in a lake", 3, 1000, false, 0},
      {"island in a lake", 3, 1001, true, 0xFFDDF8CC},
      {"pond in an island", 4, 1001, true, 0xFF800000},
      {"small ice front", 5, 1000, false, 0},
      {"ice front", 5, 1001, true, 0xFFF08080},
      {"grounding line of any size", 6, 0, true, 0xFFDDF8CC},
  };
  for (const Case& c : cases) {
    // The dropped polygon sits between two kept ones: skipping must land on the next header.
    const TCoastline list = Decode(GSHHSBytes(
        {SquareRing(1, 0, 0, 1), SquareRing(2, 5, 5, 1, c.level, c.area), SquareRing(3, 9, 9, 1)}));
    ASSERT_EQ(list.size(), c.kept ? 3u : 2u) << c.what;
    EXPECT_EQ(list.back().Name, "P3") << c.what;
    if (c.kept) {
      EXPECT_EQ(list[1].Color, c.color) << c.what;
    }
  }
}

TEST(GSHHSReader, ViewChoices) {
  const auto bytes = GSHHSBytes(
      {SquareRing(1, 0, 0, 1, 1), SquareRing(2, 0, 0, 1, 2, 9999), SquareRing(3, 0, 0, 1, 6)});
  EXPECT_EQ(Decode(bytes, nullptr, vwBoth).size(), 3u);
  const TCoastline land = Decode(bytes, nullptr, vwLand);
  ASSERT_EQ(land.size(), 1u);
  EXPECT_EQ(land[0].Level, 1);
  EXPECT_TRUE(Decode(bytes, nullptr, vwLargeLakes).empty());
}

TEST(GSHHSReader, LongitudeRules) {
  struct Case {
    const char* what;
    int greenwich;
    std::vector<int32_t> x;  // micro-degrees east
    std::vector<double> lon;
  };
  const Case cases[] = {
      {"190 E is 170 W", 0, {190000000}, {170}},
      {"350 E is 10 W", 0, {350000000}, {10}},
      {"a Greenwich ring keeps its negative west end", 1, {-5000000, 3000000}, {5, -3}},
      {"a date-line ring stays in one piece past 180", 2, {170000000, 190000000}, {-170, -190}},
      {"the date-line switch turns on at Greenwich",
       3,
       {190000000, 0, 190000000, 0, 190000000},
       {-190, 0, 170, 0, -190}},
  };
  for (const Case& c : cases) {
    TFixturePolygon p;
    p.greenwich = c.greenwich;
    for (int32_t x : c.x) p.xy.push_back({x, 1000000});
    const TCoastline list = Decode(GSHHSBytes({p}));
    ASSERT_EQ(list.size(), 1u) << c.what;
    ASSERT_EQ(list[0].Points.size(), c.lon.size()) << c.what;
    for (size_t i = 0; i < c.lon.size(); ++i)
      EXPECT_DOUBLE_EQ(list[0].Points[i].Lon, c.lon[i]) << c.what << " point " << i;
  }
}

TEST(GSHHSReader, AntarcticaGainsTheCornersAt88South) {
  struct Case {
    int level, greenwich;
    bool corners;
  };
  for (const Case& c : {Case{5, 3, true}, Case{6, 3, true}, Case{1, 3, false}, Case{5, 1, false}}) {
    TFixturePolygon p;
    p.level = c.level;
    p.greenwich = c.greenwich;
    p.area = 5000;
    p.xy = {{180000000, -70000000}, {10000000, -69000000}, {-180000000, -70000000}};
    const TCoastline list = Decode(GSHHSBytes({p}));
    ASSERT_EQ(list.size(), 1u);
    const auto& pts = list[0].Points;
    ASSERT_EQ(pts.size(), c.corners ? 5u : 3u) << c.level << "/" << c.greenwich;
    if (!c.corners) continue;
    EXPECT_DOUBLE_EQ(pts.front().Lat, -88);
    EXPECT_DOUBLE_EQ(pts.front().Lon, -180);
    EXPECT_DOUBLE_EQ(pts.back().Lat, -88);
    EXPECT_DOUBLE_EQ(pts.back().Lon, 180);
    EXPECT_DOUBLE_EQ(list[0].LatMin, -88);
  }
}

// Each bad file is refused whole, with the file and the fault in the message.
TEST(GSHHSReader, BadFilesAreRefusedWithWhatIsWrong) {
  auto with = [](void (*spoil)(TFixturePolygon&)) {
    TFixturePolygon p = SquareRing(7, 1, 1, 1);
    spoil(p);
    return GSHHSBytes({SquareRing(1, 0, 0, 1), p});
  };
  std::vector<uint8_t> good = GSHHSBytes({SquareRing(1, 0, 0, 1), SquareRing(2, 3, 3, 1)});
  auto cut = [&](size_t less) { return std::vector<uint8_t>(good.begin(), good.end() - less); };
  std::vector<uint8_t> shortHeader = good;
  shortHeader.resize(good.size() + 43, 0xAB);
  std::vector<uint8_t> badBox = good;
  PutBigEndian(badBox, 9);  // a third polygon whose latitude box reaches 95 N
  for (int32_t w : {1, 1, 0, 0, 0, 95000000, 0, 0, -1, -1}) PutBigEndian(badBox, w);
  PutBigEndian(badBox, 0);
  PutBigEndian(badBox, 0);
  std::vector<uint8_t> text(200, 'x');
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "holds no polygon"},
      {"text", text,
       "polygon 1 (id 2021161080) has 2021161080 points but the file ends after 19"},
      {"short header at the end", shortHeader, "ends inside the header of polygon 3"},
      {"half a point record", cut(3), "polygon 2 (id 2) has 5 points but the file ends after 4"},
      {"count far past the end", with([](TFixturePolygon& p) { p.n = 0x7FFFFFFF; }),
       "polygon 2 (id 7) has 2147483647 points but the file ends after 5"},
      {"count one past the end", with([](TFixturePolygon& p) { p.n = 6; }),
       "polygon 2 (id 7) has 6 points but the file ends after 5"},
      {"negative count", with([](TFixturePolygon& p) { p.n = -5; }),
       "polygon 2 (id 7) has a point count of -5"},
      {"no points", with([](TFixturePolygon& p) { p.n = 0; }),
       "polygon 2 (id 7) has a point count of 0"},
      {"level 0", with([](TFixturePolygon& p) { p.level = 0; }),
       "polygon 2 (id 7) has level 0, not 1 to 6"},
      {"level 7", with([](TFixturePolygon& p) { p.level = 7; }),
       "polygon 2 (id 7) has level 7, not 1 to 6"},
      {"negative id", with([](TFixturePolygon& p) { p.id = -3; }),
       "polygon 2 (id -3) has a negative id"},
      {"negative area", with([](TFixturePolygon& p) { p.area = -1; }),
       "polygon 2 (id 7) has a negative area"},
      {"latitude box", badBox, "polygon 3 (id 9) has a latitude box outside -90..90"},
      {"point at 91 N", with([](TFixturePolygon& p) { p.xy[2].second = 91000000; }),
       "polygon 2 (id 7) point 3 lies outside the globe"},
      {"point at 400 E", with([](TFixturePolygon& p) { p.xy[0].first = 400000000; }),
       "polygon 2 (id 7) point 1 lies outside the globe"},
  };
  for (const Case& c : cases) {
    TCoastline list;
    TGSHHSReader reader;
    reader.gshhs_filename = "bad.b";
    try {
      reader.DecodeGSHHSbuffer(c.bytes.data(), c.bytes.size(), list);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), std::string("Coastline file \"bad.b\": ") + c.message + ".")
          << c.what;
    }
  }
  // The filter never hides a fault: a bad polygon of a level that is not kept is refused too.
  TCoastline list;
  TGSHHSReader reader;
  reader.view = vwLand;
  const auto lake = with([](TFixturePolygon& p) { p.level = 2; p.n = 99; });
  EXPECT_THROW(reader.DecodeGSHHSbuffer(lake.data(), lake.size(), list), EFormatError);
}

TEST(GSHHSReader, ADirectoryIsRefusedBeforeAnyRead) {
  TCoastline list;
  TGSHHSReader reader;
  EXPECT_THROW(reader.DecodeGSHHSdata(std::filesystem::temp_directory_path().string(), list),
               EInOutError);
}

TEST(GSHHSReader, GarbageNeverCrashes) {
  // Deterministic pseudo-random bytes of many lengths: each is read whole or refused.
  uint32_t state = 12345;
  for (size_t length = 0; length < 2000; length += 37) {
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    TCoastline list;
    TGSHHSReader reader;
    try {
      const TGSHHSReadStats stats = reader.DecodeGSHHSbuffer(bytes.data(), bytes.size(), list);
      EXPECT_LE(stats.PointsKept, int64_t(length / 8) + 2 * int64_t(list.size()));
    } catch (const EFormatError&) {
    }
  }
}

}  // namespace
