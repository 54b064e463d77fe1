// The smoothing of a swept polar: single-peaked curves, never slower in more wind, the rest of
// the table left alone; and the sweep's tsv read back.
#include <gtest/gtest.h>

#include "sweep.h"

namespace {

using TTable = std::vector<std::vector<double>>;  // [twa][tws]

TEST(PolarSmooth, ASmoothTableIsLeftAlone) {
  TTable t = {{1, 2}, {3, 4}, {5, 6}, {4, 5}};
  const TTable before = t;
  SmoothPolarTable(t);
  EXPECT_EQ(t, before);
}

TEST(PolarSmooth, AWiggleEitherSideOfThePeakIsFittedNotRaised) {
  // One wind speed: 1 3 2 4 (peak) 2 3 1. Least squares: the violating pairs take their mean.
  TTable t = {{1}, {3}, {2}, {4}, {2}, {3}, {1}};
  SmoothPolarTable(t);
  const double want[] = {1, 2.5, 2.5, 4, 2.5, 2.5, 1};
  for (size_t a = 0; a < t.size(); ++a) EXPECT_DOUBLE_EQ(t[a][0], want[a]) << a;
}

TEST(PolarSmooth, ALuckyCellInABreezeComesDownToItsNeighboursLine) {
  // One angle at 4, 6, 8, 10, 12, 16 knots: the 12-knot cell stands above the line from 10 to
  // 16 and comes down onto it (5.46 + 2/6 of 1.42); the light-air rise, convex, is left alone.
  TTable t = {{3.51, 4.14, 4.81, 5.46, 6.44, 6.88}};
  SmoothPolarTable(t, {4, 6, 8, 10, 12, 16});
  const double want[] = {3.51, 4.14, 4.81, 5.46, 5.46 + 1.42 / 3, 6.88};
  for (size_t w = 0; w < 6; ++w) EXPECT_NEAR(t[0][w], want[w], 1e-9) << w;
}

TEST(PolarSmooth, MoreWindIsNeverSlower) {
  TTable t = {{1, 0.5, 2}, {2, 3, 2.5}, {1.5, 2, 2.2}};
  SmoothPolarTable(t);
  for (const auto& row : t)
    for (size_t w = 1; w < row.size(); ++w) EXPECT_GE(row[w], row[w - 1]);
  for (size_t w = 0; w < 3; ++w) {  // and each curve keeps one maximum
    int peaks = 0;
    for (size_t a = 0; a < t.size(); ++a) {
      const bool up = a == 0 || t[a][w] > t[a - 1][w];
      size_t b = a;
      while (b + 1 < t.size() && t[b + 1][w] == t[a][w]) ++b;
      const bool down = b + 1 == t.size() || t[b + 1][w] < t[a][w];
      if (up && down) ++peaks;
    }
    EXPECT_EQ(peaks, 1) << w;
  }
}

TEST(PolarSmooth, SweepTextReadsBackAndBadTextIsRefused) {
  TSweepResult r;
  r.tws = {6, 10};
  r.twa = {60, 90};
  r.sails = {bstJib, bstMainOnly};
  r.cells.assign(2, std::vector<std::vector<TSweepCell>>(2, std::vector<TSweepCell>(2)));
  r.cells[0][0][0].speed = 3.5;
  r.cells[1][1][1].speed = 6.25;
  const std::string text = FormatSweepTSV(r);
  TSweepResult back;
  std::string error;
  ASSERT_TRUE(ReadSweepTSV(text, back, error)) << error;
  EXPECT_EQ(back.tws, r.tws);
  EXPECT_EQ(back.twa, r.twa);
  EXPECT_EQ(back.sails, r.sails);
  EXPECT_EQ(FormatSweepTSV(back), text);
  for (const char* bad : {"# jib\nTWA\\TWS\t6\n60\tfast\n", "# kite\nTWA\\TWS\t6\n60\t1\n",
                          "TWA\\TWS\t6\n60\t1\n", "# jib\nTWA\\TWS\t6\t8\n60\t1\n", ""}) {
    EXPECT_FALSE(ReadSweepTSV(bad, back, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
