#include "chart/coast_drawing_copy.h"

#include <gtest/gtest.h>

namespace {

TCoastline TwoIslands() {
  TCoastline list(2);
  // One island at 10..11 N, 20..21 (west-positive), a lake-coloured one far away.
  for (auto [lat, lon] : {std::pair{10.0, 20.0}, {10, 21}, {11, 21}, {11, 20}, {10, 20}})
    list[0].InsertPoint(lat, lon);
  list[0].Color = list[0].BGColor = 0xFFCD853F;
  for (auto [lat, lon] : {std::pair{40.0, 60.0}, {40, 61}, {41, 61}, {40, 60}})
    list[1].InsertPoint(lat, lon);
  list[1].Color = list[1].BGColor = 0xFF800000;
  return list;
}

TEST(CoastDrawingCopy, RebuildClipsToTwiceTheViewAndKeepsColours) {
  TCoastDrawingCopy copy;
  EXPECT_FALSE(copy.IsValidFor(19, 9, 23, 13));
  copy.Rebuild(TwoIslands(), 20.5, 9, 24.5, 13);  // 4 by 4 degrees: 2 degrees of margin
  EXPECT_EQ(copy.fCacheVersion, 1);
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Left, 18.5f);
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Right, 26.5f);
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Top, 7);
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Bottom, 15);
  ASSERT_EQ(copy.fCHTPolyCache.size(), 1u);
  EXPECT_EQ(copy.fCHTPolyCache[0].Color, 0xFFCD853Fu);
  EXPECT_DOUBLE_EQ(copy.fCHTPolyCache[0].LonMax, 21);
  // A small view gets at least half a degree of margin.
  copy.Rebuild(TwoIslands(), 20.4, 10.4, 20.6, 10.6);
  EXPECT_EQ(copy.fCacheVersion, 2);
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Left, 19.9f);
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Bottom, 11.1f);
  EXPECT_DOUBLE_EQ(copy.fCHTPolyCache[0].LonMax, 21);
}

TEST(CoastDrawingCopy, ValidWhileTheViewStaysInsideAndTheCopyIsNotFarTooBig) {
  TCoastDrawingCopy copy;
  copy.Rebuild(TwoIslands(), 15, 5, 25, 15);  // a 10 by 10 view: bounds 10..30, 0..20
  struct Case {
    const char* what;
    double lonMn, latMn, lonMx, latMx;
    bool valid;
  };
  const Case cases[] = {
      {"the same view", 15, 5, 25, 15, true},
      {"panned inside the bounds", 12, 2, 22, 12, true},
      {"touching the bounds (strict containment)", 10, 5, 20, 15, false},
      {"panned out of the bounds", 25, 5, 35, 15, false},
      {"zoomed to 3.5 degrees: the copy is over 5 views each way", 18, 8, 21.5, 11.5, false},
      {"zoomed to 2 degrees: too small a view to care", 18, 8, 20, 10, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy.IsValidFor(c.lonMn, c.latMn, c.lonMx, c.latMx), c.valid) << c.what;
  }
  copy.ResetPolyCache();
  EXPECT_TRUE(copy.fCHTPolyCache.empty());
  EXPECT_FLOAT_EQ(copy.fCHTPolyCacheBounds.Right, 0);
  EXPECT_FALSE(copy.IsValidFor(15, 5, 25, 15));
}

}  // namespace
