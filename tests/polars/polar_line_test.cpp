/*
 * Feeds small hand-made polar lines to the lookup functions and compares the answers with numbers
 * worked out by hand. A speed is read from one line by wind angle, a line is picked from a list by
 * wind speed, and courses are then derived from a line's points and the wind direction. Most
 * results come back through reference parameters, so the tests also pin what those hold when there
 * is no result. Each test builds its own lines and lists and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "polars/polar_line.h"
#include "polars/polar_line_list.h"
#include "polars/sail_names.h"
#include "polars/vmc_sensibility_list.h"

namespace {
// The points go in through Add in the order given, and the callers list them by rising angle.
// Sorted insertion is AddOrdenado's task and has its own test.
std::unique_ptr<TPolarLine> MakeLine(double ws, std::vector<TPolarLinePt> pts) {
  auto line = std::make_unique<TPolarLine>(ws);
  for (const auto& p : pts) line->Add(p);
  return line;
}
}  // namespace

TEST(PolarLine, SpeedAtAnAngle) {
  // At 60 degrees the speed is 6 + (60 - 45) / (90 - 45) * (8 - 6) = 6.6667. Speeds are
  // interpolated but sails are not: the 45-degree point's sail 2 holds until 90 is reached.
  auto line = MakeLine(10, {{0, 0.0, 1}, {45, 6.0, 2}, {90, 8.0, 3}});
  struct Case {
    const char* what;
    int angle;
    double speed;
    int sail;
  } cases[] = {
      {"between points, sail of the lower point", 60, 6.6667, 2},
      {"exactly on a point", 45, 6.0, 2},
      {"on the last point", 90, 8.0, 3},
      {"beyond the last angle the last point holds", 120, 8.0, 3},
  };
  for (const Case& c : cases) {
    // No case expects -7, so a lookup that left sail unwritten would show up.
    int sail = -7;
    EXPECT_NEAR(line->WindAngle2BoatSpeed(c.angle, sail), c.speed, 1e-3) << c.what;
    EXPECT_EQ(sail, c.sail) << c.what;
  }
  // A line needs two points to answer: with one, even its own angle gives 0 and sail keeps the
  // caller's value. Callers must therefore set sail beforehand.
  auto single = MakeLine(10, {{90, 7.0, 1}});
  int sail = -7;
  EXPECT_EQ(single->WindAngle2BoatSpeed(90, sail), 0.0) << "one point gives 0";
  EXPECT_EQ(sail, -7);
}

TEST(PolarLine, ZeroBetweenPointsDoesNotFallBack) {
  // The interpolated speed between two zero points is 0, and stays 0.
  auto line = MakeLine(10, {{0, 0.0, 1}, {20, 0.0, 1}, {90, 8.0, 3}});
  int sail = 0;
  EXPECT_EQ(line->WindAngle2BoatSpeed(10, sail), 0.0);
  // Below the first angle the first point holds.
  auto later = MakeLine(10, {{40, 5.0, 4}, {90, 8.0, 3}});
  EXPECT_EQ(later->WindAngle2BoatSpeed(20, sail), 5.0);
  EXPECT_EQ(sail, 4);
}

TEST(PolarLine, OrderedInsertKeepsArrivalOrderOfEqualAngles) {
  // The sail numbers serve as labels for the arrival order. Angles 90, 30, 90, 60 end up as 30,
  // 60, 90, 90, and sail 1 stays ahead of sail 3 because an equal angle is inserted behind those
  // already there.
  TPolarLine line(8);
  line.AddOrdenado({90, 1.0, 1});
  line.AddOrdenado({30, 2.0, 2});
  line.AddOrdenado({90, 3.0, 3});
  line.AddOrdenado({60, 4.0, 4});
  ASSERT_EQ(line.Count(), 4);
  EXPECT_EQ(line[0].SailNumber, 2);
  EXPECT_EQ(line[1].SailNumber, 4);
  EXPECT_EQ(line[2].SailNumber, 1);
  EXPECT_EQ(line[3].SailNumber, 3);
  // The leading spaces belong to the text: the number has one decimal and fills five characters.
  EXPECT_EQ(line.WindSpeedAsStr(), "  8.0 kn");
}

TEST(PolarLineList, FindLine) {
  TPolarLineList list;
  // The lines arrive unsorted and have no points, since the search needs only their wind speeds.
  for (double ws : {14.0, 6.0, 10.0}) list.AddLineOrdenada(MakeLine(ws, {}));
  // 10.015 is close enough to 10 to count as that line in both directions, while 11 lies truly
  // between 10 and 14. The ends differ: nothing lies below 4, so that search gives null, but
  // searching upwards from 20 still gives the top line, 14.
  struct Case {
    double ws;
    bool below;
    double expected;  // -1: none
  } cases[] = {{10.015, true, 10}, {10.015, false, 10}, {11, true, 10}, {11, false, 14},
               {4, true, -1},      {4, false, 6},       {20, true, 14}, {20, false, 14}};
  for (const Case& c : cases) {
    TPolarLine* line = list.FindLine(c.ws, c.below);
    if (c.expected < 0) {
      EXPECT_EQ(line, nullptr) << c.ws;
    } else {
      ASSERT_NE(line, nullptr) << c.ws;
      EXPECT_EQ(line->WindSpeed, c.expected) << c.ws << (c.below ? " below" : " above");
    }
  }
  EXPECT_EQ(TPolarLineList().FindLine(10, true), nullptr);
}

TEST(PolarLineList, VMCSkipsTheLastPointAndPrefersStarboard) {
  // Wind blowing towards 180 comes from 0 (r = 360). Destination 0: dead upwind.
  auto line = MakeLine(10, {{40, 5.0, 1}, {90, 7.0, 1}, {180, 9.0, 2}});
  double bs = -1, course = -1, vmc = -1;
  EXPECT_TRUE(LineCalcVMC(*line, 180, 0, bs, course, vmc));
  // Best is the 40-degree point: cos(40) * 5 = 3.83; courses 400 and 320 are 40 away from 0 only
  // without wrapping for the latter: |320 - 0| = 320, cos 320 = cos 40. Starboard (400) first:
  // |400 - 0| = 400, cos 400 = cos 40; ties keep the earlier one.
  EXPECT_NEAR(vmc, 5.0 * std::cos(40 * M_PI / 180), 1e-9);
  // Courses are not wrapped here: r + 40 = 360 + 40 = 400, and callers have to expect values of
  // 360 and more.
  EXPECT_EQ(course, 400);
  EXPECT_EQ(bs, 5.0);
  // Towards 150 the 180-degree point (course 540, cos 30 * 9) would be best, but the last point
  // is not examined: the 90-degree point on starboard (course 450, cos 60 * 7) wins.
  EXPECT_TRUE(LineCalcVMC(*line, 180, 150, bs, course, vmc));
  EXPECT_EQ(bs, 7.0);
  EXPECT_EQ(course, 450);
  EXPECT_NEAR(vmc, 3.5, 1e-9);
  // With the last point left out, a single point leaves nothing to examine. The call returns false
  // and sets vmc to 0, overwriting the 3.5 from before.
  auto one = MakeLine(10, {{90, 7.0, 1}});
  EXPECT_FALSE(LineCalcVMC(*one, 180, 0, bs, course, vmc));
  EXPECT_EQ(vmc, 0.0);
}

TEST(PolarLineList, SnapUsesTheNearestPolarCourse) {
  auto line = MakeLine(6, {{40, 5.0, 1}, {90, 7.0, 1}, {150, 6.0, 1}});
  struct Case {
    // Candidates are r plus and minus each angle, wrapped into a full circle, unlike the courses
    // of LineCalcVMC. For wind 270, r is 450 - 360 = 90, and 90 - 150 = -60 becomes 300; course
    // 100 is 30 away from 130 but 50 away from 50.
    int windDir, course, expected;
  } cases[] = {
      {180, 45, 40},    // r = 360: candidates 40, 320, 90, 270, 150, 210
      {180, 100, 90},   //
      {180, 300, 320},  //
      {0, 170, 140},    // r = 180: candidates 220, 140, 270, 90, 330, 30
      {270, 100, 130},  // r = 90: candidates 130, 50, 180, 0, 240, 300
  };
  for (const Case& c : cases) {
    // The course is snapped in place, so a copy keeps the table's value for the failure message.
    int course = c.course;
    LineSnapCourseToPolarVertice(*line, c.windDir, course);
    EXPECT_EQ(course, c.expected) << c.windDir << " " << c.course;
  }
}

TEST(PolarLineList, SensibilityPolygonIsSeparatedByOrigins) {
  auto line = MakeLine(10, {{0, 0.0, 1}, {45, 6.0, 1}, {90, 8.0, 1}, {135, 7.0, 1}, {180, 5.0, 1}});
  TVMCSensibilityList list;
  // Wind from 0 (towards 180), destination 90 (a beam reach on starboard).
  LineCalcVMCSensibility(*line, 180, 90, 6.0, list);
  ASSERT_GE(list.Count(), 4);
  EXPECT_EQ(list[0].srCourse, 0);
  EXPECT_EQ(list[0].srVMC, 0.0f);
  EXPECT_EQ(list[list.Count() - 1].srVMC, 0.0f);
  bool sawBeam = false;
  for (int i = 1; i < list.Count(); ++i) {
    EXPECT_FALSE(list[i].srVMC == 0 && list[i - 1].srVMC == 0) << "separators never repeat";
    // Apart from the zero separators, only courses reaching the 6.0 passed in are listed. The
    // small tolerance allows for single precision.
    if (list[i].srVMC > 0) {
      EXPECT_GE(list[i].srVMC, 6.0f - 1e-4f);
    }
    // The 90-degree point heads straight for the destination, so its VMC is its full speed of 8,
    // above the limit.
    if (list[i].srCourse == 90) sawBeam = true;
  }
  EXPECT_TRUE(sawBeam);
  double x;
  EXPECT_TRUE(InterpolateCrossing(0, 0, 10, 10, 5, x));
  EXPECT_EQ(x, 5);
  // A level segment at 3 never reaches 5 and has no crossing. Two coincident points do count as
  // one, at their common x, although they lie at 3 as well.
  EXPECT_FALSE(InterpolateCrossing(0, 3, 10, 3, 5, x));
  EXPECT_TRUE(InterpolateCrossing(4, 3, 4, 3, 5, x));
  EXPECT_EQ(x, 4);
}

TEST(PolarLineList, MaximumSpeedAngleIgnoresTheLastPoint) {
  // 110 and 150 tie at 8.0 and the earlier point is kept; the 9.0 at 180 does not count.
  auto line = MakeLine(10, {{45, 6.0, 1}, {110, 8.0, 1}, {150, 8.0, 1}, {180, 9.0, 1}});
  EXPECT_EQ(LineWindAngleForMaximumSpeed(*line), 110);
}

TEST(SailNames, DefaultVocabulary) {
  EXPECT_EQ(DefaultSailNumber2SailName(8), "Gen");
  EXPECT_EQ(DefaultSailNumber2SailName(3), "3");
  // The two mappings are not inverses: sail 2 gives icon 3, but icon 3 gives sail 32. Converting
  // there and back can change the sail.
  EXPECT_EQ(DefaultSailNumber2IconIndex(2), 3);
  EXPECT_EQ(DefaultSailNumber2IconIndex(128), -1);
  EXPECT_EQ(DefaultIconIndex2SailNumber(1), 4);
  EXPECT_EQ(DefaultIconIndex2SailNumber(3), 32);
  EXPECT_EQ(DefaultIconIndex2SailNumber(6), -1);
}

TEST(VMCSensibilityList, SeparatorsNeverRepeat) {
  TVMCSensibilityList list;
  list.AddPoint(0, 0);
  // Dropped although its course differs from the first point's: only the zero VMC matters. The
  // last zero is kept because it follows a 3.
  list.AddPoint(5, 0);
  list.AddPoint(10, 3);
  list.AddPoint(0, 0);
  EXPECT_EQ(list.Count(), 3);
}
