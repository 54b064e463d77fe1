// The builder's joining of GMT pieces and its writing, read back with the chart's reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/coast_land_check.h"
#include "chart/gshhs_reader.h"
#include "coast_joiner.h"
#include "gshhs_fixture.h"
#include "gshhs_writer.h"

namespace {

constexpr int64_t M = 1'000'000;  // micro-degrees per degree

TShorePiece Piece(std::vector<std::pair<double, double>> xy, int level = 1) {
  TShorePiece p;
  p.Level = level;
  for (auto [x, y] : xy) p.Points.push_back({int64_t(x * M), int64_t(y * M)});
  return p;
}

TEST(CoastJoiner, JoinsPiecesCutAtBinEdgesInAnyOrderAndDirection) {
  // A square 0..2 cut at x = 1 and y = 1 into four pieces, one of them reversed, plus a whole
  // ring and a lake piece that shares an end point but not the level.
  std::vector<TShorePiece> pieces = {
      Piece({{1, 0}, {2, 0}, {2, 1}}),           Piece({{0, 1}, {0, 0}, {1, 0}}),
      Piece({{1, 2}, {2, 2}, {2, 1}}),  // reversed
      Piece({{1, 2}, {0, 2}, {0, 1}}),           Piece({{5, 5}, {6, 5}, {6, 6}, {5, 5}}),
      Piece({{2, 1}, {3, 1}, {3, 3}, {2, 1}}, 2)};
  TJoinStats stats;
  const std::vector<TShoreRing> rings = JoinShorePieces(pieces, stats);
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(stats.UnmatchedEnds, 0);
  const TShoreRing& square = rings[0];
  EXPECT_EQ(square.Level, 1);
  EXPECT_EQ(square.Points.size(), 9u);  // 8 distinct points, closed
  EXPECT_EQ(square.Points.front(), square.Points.back());
  EXPECT_EQ(rings[2].Level, 2);
}

TEST(CoastJoiner, RingAcrossTheDateLineBecomesOnePiece) {
  // GMT cuts at +-180: one piece ends at 180, the other starts at -180.
  std::vector<TShorePiece> pieces = {Piece({{-180, -17}, {-179, -17}, {-179, -16}, {-180, -16}}),
                                     Piece({{180, -16}, {179, -16}, {179, -17}, {180, -17}})};
  TJoinStats stats;
  const std::vector<TShoreRing> rings = JoinShorePieces(pieces, stats);
  ASSERT_EQ(rings.size(), 1u);
  int64_t minX = INT64_MAX, maxX = INT64_MIN;
  for (const TMicroPoint& p : rings[0].Points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_EQ(minX, 179 * M);
  EXPECT_EQ(maxX, 181 * M);
  EXPECT_EQ(GreenwichBits(rings[0]), 2);
}

TEST(CoastJoiner, RingAcrossGreenwichKeepsItsNegativeWestEnd) {
  std::vector<TShorePiece> pieces = {Piece({{-1, 50}, {1, 50}, {1, 51}, {-1, 51}, {-1, 50}})};
  TJoinStats stats;
  const auto rings = JoinShorePieces(pieces, stats);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].Points[0].x, -1 * M);
  EXPECT_EQ(GreenwichBits(rings[0]), 1);
}

std::vector<TShorePiece> AntarcticPieces() {
  // Round the pole at about 70 S in three pieces, eastwards, cut at 0 and at 180.
  return {Piece({{0, -70}, {90, -66}, {180, -72}}), Piece({{-180, -72}, {-90, -75}, {-45, -71}}),
          Piece({{-45, -71}, {0, -70}})};
}

TEST(CoastJoiner, AntarcticaRunsOnceRoundThePoleFromTheDateLine) {
  TJoinStats stats;
  const auto rings = JoinShorePieces(AntarcticPieces(), stats);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(stats.Circumpolar, 1);
  const TShoreRing& ring = rings[0];
  EXPECT_TRUE(ring.Circumpolar);
  EXPECT_EQ(ring.Points.front(), (TMicroPoint{180 * M, -72 * M}));
  EXPECT_EQ(ring.Points.back(), (TMicroPoint{-180 * M, -72 * M}));
  EXPECT_EQ(ring.Points[1], (TMicroPoint{90 * M, -66 * M}));  // westwards, geography unchanged
}

TEST(CoastJoiner, AreaOnTheSphere) {
  // One degree square at the equator: (pi R / 180)^2 ~ 12364 km2 (sin terms lower it slightly).
  const auto rings = [] {
    TJoinStats s;
    return JoinShorePieces({Piece({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})}, s);
  }();
  EXPECT_NEAR(RingAreaKm2(rings[0].Points), 12362, 5);
}

TEST(GSHHSWriter, BuiltFileReadsBackAsTheChartSeesIt) {
  TJoinStats stats;
  std::vector<TShoreRing> rings = JoinShorePieces(AntarcticPieces(), stats);
  rings[0].Level = 5;
  for (TShoreRing& r : JoinShorePieces(
           {Piece({{175, 0}, {185, 0}, {185, 1}, {175, 1}, {175, 0}}),
            Piece({{10, 50}, {11, 50}, {11, 51}, {10, 51}, {10, 50}}),
            Piece({{10.47, 50.47}, {10.53, 50.47}, {10.53, 50.53}, {10.47, 50.53}, {10.47, 50.47}},
                  2)},
           stats)) {
    rings.push_back(std::move(r));
  }
  const std::string path = WriteFixture("built.b", {});
  const TGSHHSWriteStats written = WriteGSHHSFile(path, rings);
  EXPECT_EQ(written.Polygons, 4);
  TGSHHSReader reader;
  reader.KeepEveryLevel = true;  // the small lake too
  auto list = std::make_shared<TCoastline>();
  const TGSHHSReadStats read = reader.DecodeGSHHSdata(path, *list);
  EXPECT_FALSE(read.Truncated);
  ASSERT_EQ(list->size(), 4u);
  const TGSHHSPolygon& antarctica = (*list)[0];
  EXPECT_EQ(antarctica.Level, 5);
  EXPECT_EQ(antarctica.Greenwich, 3);
  // The reader's corners at 88 S, then the pole points, then the coast from 180 W eastwards.
  EXPECT_DOUBLE_EQ(antarctica.Points[0].Lat, -88);
  EXPECT_DOUBLE_EQ(antarctica.Points[1].Lat, -90);
  EXPECT_DOUBLE_EQ(antarctica.Points[2].Lon, -180);
  EXPECT_DOUBLE_EQ(antarctica.Points.back().Lon, 180);
  for (size_t i = 1; i < list->size(); ++i) {
    const auto& pts = (*list)[i].Points;
    EXPECT_DOUBLE_EQ(pts.front().Lat, pts.back().Lat) << i;
    EXPECT_DOUBLE_EQ(pts.front().Lon, pts.back().Lon) << i;
  }
  EXPECT_EQ((*list)[1].Greenwich, 2);
  EXPECT_DOUBLE_EQ((*list)[1].LonMin, -185);
  EXPECT_EQ((*list)[3].Level, 2);
  EXPECT_LT((*list)[3].Area, 1000);  // about 29 km2: a lake the chart drops
  const TCoastLandTest land(list);
  EXPECT_TRUE(land.IsLand(-80, 30));
  EXPECT_TRUE(land.IsLand(-68, -90));  // 90 E, the coast there is at 66 S
  EXPECT_FALSE(land.IsLand(-60, 0));
  EXPECT_TRUE(land.IsLand(50.1, -10.1));
  EXPECT_FALSE(land.IsLand(50.5, -10.5));  // in the lake
}

}  // namespace
