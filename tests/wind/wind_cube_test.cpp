/*
 * Checks a grid of wind forecasts addressed by column (longitude, positive west), row (latitude)
 * and forecast index, from sampling in space and time to its text and binary forms. The sampling
 * tests fill a small cube whose values can be worked by hand, choose an interpolation method, and
 * compare what At reads back with those numbers. The format tests start from a valid text or byte
 * string, spoil one thing at a time and expect a refusal, and they also write cubes out and read
 * them back. The cube keeps its forecast interval in days while sampling takes hours, so the two
 * units meet in nearly every expected value.
 */
#include "wind/wind_cube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "util/date_time.h"
#include "util/errors.h"
#include "wind/wind_cube_file.h"

namespace {
// A cube with 4 columns, 4 rows and 4 forecasts, 1 degree apart, corner at 40N 10W,
// 12 hours between forecasts.
std::unique_ptr<TWindCube> SmallCube(float tws = 20.0f, int32_t twd = 90) {
  // With equal counts on all three axes, a mix-up of axes would not show in the size, so tests
  // that care about order set single nodes instead. The fields not assigned below keep what the
  // constructor gave them.
  auto cube = std::make_unique<TWindCube>(4, 4, 4);
  cube->fLatMin = 40;
  cube->fLonMin = 10;
  cube->fGridRes = 1;
  // The unit is days: 0.5 is 12 hours, so the four forecasts lie at 0, 12, 24 and 36 hours.
  cube->fForecastInterval = 0.5;
  cube->fTimestamp = EncodeDateTime(2026, 12, 18, 12, 0, 0);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = tws;
        n->TWD = twd;
        // The pressure grows by 1 per forecast, so an interpolated pressure shows directly which
        // point in time was read: 1001.5 means forecast coordinate 1.5.
        n->Pressure = 1000.0f + k;
        n->Temperature = 15.0f;
      }
  return cube;
}

// The result of one sampling call, kept together so that a test can check the return flag as well
// as both outputs.
struct Sample {
  bool ok;
  int32_t twd;
  float tws;
};
// Both outputs start at -1, a value the fields used here don't produce, so a test can tell outputs
// left untouched from a calm or northerly wind.
Sample At(const TWindCube& cube, double lat, double lon, double hours) {
  Sample s{false, -1, -1};
  s.ok = cube.getWindForecastSample(lat, lon, hours, s.twd, s.tws);
  return s;
}

// Fourteen header lines (indices 0 to 13) followed by 2 x 2 x 2 = 8 node lines. Other tests edit
// lines by index, for example sl[13] for the marker and sl[15] for the second node, so inserting a
// line here shifts what they spoil. The node lines run with the forecast fastest, then the row,
// then the column: node (0, 1, 1) is the fourth, with direction 40.
std::vector<std::string> ValidText() {
  return {"grib>",
          "ts=2026-12-18 06:00:00",
          "fi=0.25",
          "gr=0.5",
          "cols=3..4",
          "rows=7..8",
          "lat= 45.0000",
          "lon=  3.5000",
          "nr=2",
          "nc=2",
          "nf=2",
          "nby=99",
          "nodes=8",
          "pts>",
          "10;5.0;1013;12.5;0.0",
          "20;6.0;1012;12.0;0.1",
          "30;7.0;1011;11.5;0.2",
          "40; 8.0 ;1010;11.0;0.3",
          "350;9.0;1009;10.5;0.4",
          "0;10.0;1008;10.0;0.5",
          "359;11.0;1007;9.5;0.6",
          "1;12.0;1006;9.0;0.7"};
}
}  // namespace

TEST(WindCube, CreateSetsTheDefaults) {
  TWindCube cube(3, 2, 5);
  EXPECT_EQ(cube.getNodeCount(), 30);
  EXPECT_EQ(cube.fSpaceInterpolationMethod, imBicubic);
  EXPECT_EQ(cube.fTimeInterpolationMethod, im1Previous);
  EXPECT_EQ(cube.fGridRes, 1.0f);
  EXPECT_EQ(cube.fForecastInterval, 0.5);
  // The wind components start as NaN, so components that were never computed can't pass for a
  // calm.
  EXPECT_TRUE(std::isnan(cube.getCubeNode(2, 1, 4)->Ucmp));
  EXPECT_EQ(cube.getCubeNode(3, 0, 0), nullptr);
  EXPECT_EQ(cube.getCubeNode(0, 0, -1), nullptr);
  // Unlike getCubeNode, which answers an outside index with a null pointer, the speed getter
  // answers 0, so its caller can't tell outside from calm.
  EXPECT_EQ(cube.getWindSpeed(9, 9, 9), 0.0f);
  // The expected hours are the forecast count less two, times the interval: (5 - 2) x 12 = 36. One
  // forecast would give -12, which is held at 0.
  EXPECT_EQ(cube.upToForecast(), 36) << "5 forecasts 12 hours apart";
  EXPECT_EQ(TWindCube(1, 1, 0).upToForecast(), 0);
  EXPECT_EQ(TWindCube(1, 1, 1).upToForecast(), 0) << "one forecast: no hour, not -12";
  EXPECT_THROW(TWindCube(-1, 2, 2), Exception);
}

TEST(WindCube, CoordinatesAndTheirBounds) {
  auto cube = SmallCube();
  double c, r, f;
  // Each coordinate is the distance from the corner divided by the step: (12.25 - 10) / 1 = 2.25
  // columns, (41.5 - 40) / 1 = 1.5 rows and 0.75 / 0.5 = 1.5 forecasts. Time is in days here, not
  // hours as in At.
  EXPECT_TRUE(cube->PositionTime2CubeCoordinates(41.5, 12.25, 0.75, c, r, f));
  EXPECT_DOUBLE_EQ(c, 2.25);
  EXPECT_DOUBLE_EQ(r, 1.5);
  EXPECT_DOUBLE_EQ(f, 1.5);
  // The upper bound is the node count, not the last node: row 3.9 still counts as inside, as the
  // uniform field test relies on, while row 4.0 does not.
  EXPECT_FALSE(cube->PositionTime2CubeCoordinates(44.0, 12, 0, c, r, f)) << "row 4 is outside";
  EXPECT_DOUBLE_EQ(r, 4.0) << "outputs are written anyway";
  double lat, lon, t;
  EXPECT_TRUE(cube->CubeCoordinates2Position(2.25, 1.5, 1.5, lat, lon, t));
  EXPECT_DOUBLE_EQ(lat, 41.5);
  EXPECT_DOUBLE_EQ(lon, 12.25);
  EXPECT_DOUBLE_EQ(t, 0.75);
  // Time equal to forecasts x interval is outside; negative times too.
  EXPECT_FALSE(At(*cube, 41, 11, 48).ok);
  EXPECT_FALSE(At(*cube, 41, 11, -0.1).ok);
  EXPECT_TRUE(At(*cube, 41, 11, 47.9).ok);
  // With this switch off the sample is refused even for a place and time inside the cube, and the
  // caller's variables must keep their values.
  cube->fbInterpolaWinds = false;
  Sample s = At(*cube, 41, 11, 1);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.twd, -1) << "outputs untouched";
}

TEST(WindCube, EverySpaceMethodOnAndBetweenNodes) {
  // The rest of the field is 0 and the bump is 1, so the sampled speed equals the weight that the
  // method gives the bump's node. The bump exists in forecast 0 alone, which is enough because the
  // samples are taken at hour 0 with the default im1Previous.
  auto cube = SmallCube(0.0f, 0);
  cube->getCubeNode(2, 2, 0)->TWS = 1.0f;  // one bump at 42N 12W
  cube->getCubeNode(2, 2, 0)->TWD = 100;
  struct Case {
    const char* what;
    T2DInterpolationMethod method;
    double lat, lon;
    float tws;
  } cases[] = {
      {"previous takes the node below-left", imPrevious, 42.9, 12.9, 1.0f},
      {"nearest rounds to the closer node", imNearest, 42.4, 11.6, 1.0f},
      {"nearest leaves the bump", imNearest, 42.6, 11.6, 0.0f},
      {"bilinear on a node is that node", imBilinear, 42, 12, 1.0f},
      {"bilinear between", imBilinear, 42.5, 11.75, 0.375f},
      {"bicubic on a node is that node", imBicubic, 42, 12, 1.0f},
      // Column weight w(1) = s(1 + s - s^2) at s = 0.25, on the bump's row.
      {"bicubic kernel weight", imBicubic, 42, 11.25, 0.296875f},
      // w(2) = -(1 - s) s^2 at s = 0.25: the bump two columns on pulls negative.
      {"bicubic negative lobe", imBicubic, 42, 10.25, -0.046875f},
  };
  // The expected numbers follow from the offsets to the bump at column 2, row 2. For the bilinear
  // case, 42.5 gives a row weight of 0.5 and 11.75 a column weight of 0.75, so 0.375. For nearest,
  // row 2.4 rounds to 2 and hits the bump, while row 2.6 rounds to 3 and misses it.
  for (const Case& c : cases) {
    cube->fSpaceInterpolationMethod = c.method;
    Sample s = At(*cube, c.lat, c.lon, 0);
    ASSERT_TRUE(s.ok) << c.what;
    EXPECT_NEAR(s.tws, c.tws, 1e-6) << c.what;
  }
}

TEST(WindCube, DirectionsInterpolateAcrossNorth) {
  auto cube = SmallCube(10.0f, 350);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) cube->getCubeNode(2, r, k)->TWD = 10;
  // Both methods are held to the same linear blend for directions: a quarter of the 20 degrees
  // from 350 to 10 gives 355. The cubic weight of 0.296875 used for speeds would give 355.94,
  // reported as 356, so directions must not go through the cubic kernel.
  for (T2DInterpolationMethod m : {imBilinear, imBicubic}) {
    cube->fSpaceInterpolationMethod = m;
    EXPECT_EQ(At(*cube, 41, 11.5, 0).twd, 0) << "350 and 10 meet at 0, not 180";
    EXPECT_EQ(At(*cube, 41, 11.25, 0).twd, 355);
    EXPECT_EQ(At(*cube, 41, 11.75, 0).twd, 5);
  }
  // 359 and 0 give 359.6 at 0.6 of the way: rounding gives 360, reported as 0.
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) {
      cube->getCubeNode(1, r, k)->TWD = 359;
      cube->getCubeNode(2, r, k)->TWD = 0;
    }
  EXPECT_EQ(At(*cube, 41, 11.6, 0).twd, 0);
  // 0.4 of the way from 359 to 0 is 359.4, which rounds down and needs no wrap.
  EXPECT_EQ(At(*cube, 41, 11.4, 0).twd, 359);
  // Over time: 350 then 10 is 0 halfway with the angular rule.
  auto timed = SmallCube(10.0f, 350);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) timed->getCubeNode(c, r, 1)->TWD = 10;
  // Forecasts are 12 hours apart, so hour 6 is halfway (0) and hour 3 is a quarter of the way (350
  // + 5 = 355).
  timed->fTimeInterpolationMethod = im1linear;
  EXPECT_EQ(At(*timed, 41, 11, 6).twd, 0);
  EXPECT_EQ(At(*timed, 41, 11, 3).twd, 355);
}

TEST(WindCube, EveryTimeMethod) {
  auto cube = SmallCube();
  // The speeds differ only from forecast to forecast, so the space method has no influence. The
  // steps of 10, 20 and -10 are unequal on purpose: with equal steps the quadratic and linear
  // methods would agree.
  const float speeds[4] = {10, 20, 40, 30};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) cube->getCubeNode(c, r, k)->TWS = speeds[k];
  struct Case {
    T1DInterpolationMethod method;
    double hours;
    float tws;
  } cases[] = {
      {im1Previous, 7.2, 10},      {im1Nearest, 5.9, 10}, {im1Nearest, 6.0, 20},
      {im1linear, 6.0, 15},        {im1linear, 12.0, 20}, {im1linear, 0.0, 10},
      {im1Quadratic, 6.0, 13.75f},  // 10 + 5 + (0.5/2)(-0.5)(20 - 10)
      {im1Quadratic, 12.0, 20},
  };
  // Hours 5.9 and 6.0 pin the rounding of the nearest method: 6 / 12 = 0.5 goes up to forecast 1.
  // For the quadratic case the correction is 0.25 x -0.5 x 10 = -1.25, which takes the linear 15
  // down to 13.75.
  for (const Case& c : cases) {
    cube->fTimeInterpolationMethod = c.method;
    EXPECT_NEAR(At(*cube, 41, 11, c.hours).tws, c.tws, 1e-4) << c.method << " at " << c.hours;
  }
  // Atmospheric variables follow the same rules: pressure 1000 + k.
  cube->fTimeInterpolationMethod = im1linear;
  float p = 0;
  // The fourth argument selects the variable: 0 is pressure and 1 is temperature. At 18 hours the
  // forecast coordinate is 1.5, hence 1001.5.
  EXPECT_TRUE(cube->getAtmVarForecastSample(41.3, 11.7, 18, 0, p));
  EXPECT_NEAR(p, 1001.5f, 1e-3);
  EXPECT_TRUE(cube->getAtmVarForecastSample(41.3, 11.7, 18, 1, p));
  EXPECT_NEAR(p, 15.0f, 1e-4);
  // An index that stands for no variable is refused through the return value.
  EXPECT_FALSE(cube->getAtmVarForecastSample(41.3, 11.7, 18, 7, p));
}

TEST(WindCube, UniformFieldStaysUniformUpToItsBorders) {
  auto cube = SmallCube(20.0f, 90);
  for (T1DInterpolationMethod tm : {im1linear, im1Quadratic})
    for (T2DInterpolationMethod sm : {imBilinear, imBicubic}) {
      cube->fTimeInterpolationMethod = tm;
      cube->fSpaceInterpolationMethod = sm;
      // The last value in each list lies beyond the last node, for example row 3.9 or forecast
      // 47.5 / 12 = 3.96, where neighbours are lacking. The speed stays 20 only if the edge node
      // stands in for them and the weights add up to 1, also with the cubic's negative lobes.
      for (double lat : {40.0, 40.3, 41.5, 43.0, 43.9})
        for (double lon : {10.0, 10.2, 12.5, 13.8})
          for (double hours : {0.0, 17.0, 30.0, 42.0, 47.5}) {
            Sample s = At(*cube, lat, lon, hours);
            ASSERT_TRUE(s.ok);
            EXPECT_NEAR(s.tws, 20.0f, 1e-4) << lat << " " << lon << " " << hours;
            EXPECT_EQ(s.twd, 90);
          }
    }
  // The zero-padded reading draws the edges towards 0.
  cube->fClampToBorder = false;
  cube->fTimeInterpolationMethod = im1linear;
  cube->fSpaceInterpolationMethod = imBilinear;
  EXPECT_NEAR(At(*cube, 41, 11, 42).tws, 10.0f, 1e-4) << "last interval mixes in zeros";
  EXPECT_NEAR(At(*cube, 41, 13.5, 0).tws, 10.0f, 1e-4) << "last column mixes in zeros";
  EXPECT_NEAR(At(*cube, 41, 11, 0).tws, 20.0f, 1e-4) << "inside, both rules agree";
}

TEST(WindCube, TextFormReadsAValidCube) {
  auto cube = TWindCube::WindCubeFromSL(ValidText());
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->NumCols(), 2);
  EXPECT_EQ(cube->NumRows(), 2);
  EXPECT_EQ(cube->NumForecasts(), 2);
  EXPECT_EQ(cube->fForecastInterval, 0.25);
  EXPECT_EQ(cube->fGridRes, 0.5f);
  EXPECT_EQ(cube->fLatMin, 45.0f);
  EXPECT_EQ(cube->fLonMin, 3.5f);
  EXPECT_EQ(cube->fTimestamp, EncodeDateTime(2026, 12, 18, 6, 0, 0));
  // The text reader selects the quadratic time method, whereas the constructor starts with
  // im1Previous and the FWF reader selects im1linear.
  EXPECT_EQ(cube->fTimeInterpolationMethod, im1Quadratic);
  // Column by column, row by row, forecast by forecast.
  const TWindCubeNode* n = cube->getCubeNode(0, 1, 1);
  EXPECT_EQ(n->TWD, 40);
  // This node is written as " 8.0 " in the text, so blanks around a number must be accepted.
  EXPECT_EQ(n->TWS, 8.0f);
  EXPECT_EQ(n->Rain, 0.3f);
  // The reader computes the components from speed and direction, the cosine going to Ucmp and the
  // sine to Vcmp.
  EXPECT_NEAR(n->Ucmp, 8.0 * std::cos(40 * M_PI / 180), 1e-5);
  EXPECT_NEAR(n->Vcmp, 8.0 * std::sin(40 * M_PI / 180), 1e-5);
  EXPECT_EQ(cube->getCubeNode(1, 0, 0)->TWD, 350);
}

TEST(WindCube, TextFormRejections) {
  // Each case gets its own fresh copy with one edit, so a refusal can be put down to that edit
  // alone.
  auto with = [](std::function<void(std::vector<std::string>&)> edit) {
    std::vector<std::string> sl = ValidText();
    edit(sl);
    return sl;
  };
  // Replaces the whole line of a key in place and leaves the line count unchanged. A key that
  // isn't there changes nothing, and the case would then test the valid text.
  auto setKey = [](std::vector<std::string>& sl, const std::string& key, const std::string& v) {
    for (std::string& line : sl)
      if (line.rfind(key + "=", 0) == 0) line = key + "=" + v;
  };
  struct Case {
    const char* what;
    std::vector<std::string> text;
  } cases[] = {
      {"15 lines or fewer", with([](auto& sl) { sl.resize(15); })},
      {"first line", with([](auto& sl) { sl[0] = "grib> "; })},
      {"no pts>", with([](auto& sl) { sl[13] = "pts"; })},
      {"fi 0", with([&](auto& sl) { setKey(sl, "fi", "0"); })},
      {"fi unreadable", with([&](auto& sl) { setKey(sl, "fi", "x"); })},
      {"gr 0", with([&](auto& sl) { setKey(sl, "gr", "0.0"); })},
      {"no lat", with([&](auto& sl) { setKey(sl, "lat", "x"); })},
      {"no lon", with([](auto& sl) {
         // The key is renamed rather than removed, so the text keeps its length and a lookup that
         // only compared the first letters would wrongly find it.
         for (std::string& line : sl)
           if (line.rfind("lon=", 0) == 0) line = "longitude=5";
       })},
      {"nr 0", with([&](auto& sl) { setKey(sl, "nr", "0"); })},
      {"nc unreadable", with([&](auto& sl) { setKey(sl, "nc", "2.5"); })},
      {"nf 0", with([&](auto& sl) { setKey(sl, "nf", "0"); })},
      {"nodes 0", with([&](auto& sl) { setKey(sl, "nodes", "0"); })},
      {"negative counts", with([&](auto& sl) {
         // Two negatives multiply to a plausible count: -2 x -2 x 2 = 8 matches nodes=8 and the
         // eight node lines. Only a check of each count's sign can refuse this text.
         setKey(sl, "nr", "-2");
         setKey(sl, "nc", "-2");
       })},
      {"huge counts", with([&](auto& sl) { setKey(sl, "nr", "2000000000"); })},
      {"one node line missing", with([](auto& sl) { sl.pop_back(); })},
      {"one extra line", with([](auto& sl) { sl.push_back("1;1;1;1;1"); })},
      {"four fields", with([](auto& sl) { sl[15] = "20;6.0;1012;12.0"; })},
      {"bad direction", with([](auto& sl) { sl[15] = "2O;6.0;1012;12.0;0"; })},
      {"bad speed", with([](auto& sl) { sl[15] = "20;6,0;1012;12.0;0"; })},
  };
  for (const Case& c : cases) EXPECT_EQ(TWindCube::WindCubeFromSL(c.text), nullptr) << c.what;
  // A corner at 0 N 0 E is a corner like any other (it was taken for a missing one); pts> on
  // line 16 is still found; unknown keys are ignored.
  EXPECT_TRUE(TWindCube::WindCubeFromSL(with([&](auto& sl) { setKey(sl, "lat", "0"); })));
  EXPECT_TRUE(TWindCube::WindCubeFromSL(with([&](auto& sl) {
    setKey(sl, "lat", "0");
    setKey(sl, "lon", "0");
  })));
  EXPECT_TRUE(TWindCube::WindCubeFromSL(with([](auto& sl) {
    sl.insert(sl.begin() + 1, "color=blue");
    sl.insert(sl.begin() + 1, "model=gfs");
  })));
  EXPECT_FALSE(TWindCube::WindCubeFromSL(with([](auto& sl) {
    for (int i = 0; i < 3; ++i) sl.insert(sl.begin() + 1, "pad=1");
  }))) << "pts> on line 17";
}

TEST(WindCube, TextWriterRoundTrip) {
  auto cube = SmallCube();
  cube->fForecastInterval = 0.25;  // six hours: more than one decimal of a day
  cube->getCubeNode(1, 2, 3)->TWS = 12.34f;
  cube->getCubeNode(1, 2, 3)->Rain = 0.25f;
  cube->getCubeNode(1, 2, 3)->TWD = 271;
  std::vector<std::string> sl;
  // The requested window is larger than the cube, so it is cut to columns 0..3 and all 4 x 4 x 4 =
  // 64 nodes are written.
  cube->clipCubeToStringList(42, 12, sl);
  ASSERT_GT(sl.size(), 15u);
  EXPECT_EQ(sl[1], "ts=2026-12-18 12:00:00");
  EXPECT_EQ(sl[2], "fi=0.25");
  EXPECT_EQ(sl[3], "gr=1.000");
  EXPECT_EQ(sl[4], "cols=0..3");
  EXPECT_EQ(sl[6], "lat= 40.0000");
  EXPECT_EQ(sl[7], "lon= 10.0000");
  EXPECT_EQ(sl[12], "nodes=64");
  EXPECT_EQ(sl[13], "pts>");
  EXPECT_EQ(sl[14], "90;20.0;1000;15.0;0.0");
  auto back = TWindCube::WindCubeFromSL(sl);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fForecastInterval, 0.25);
  const TWindCubeNode* n = back->getCubeNode(1, 2, 3);
  EXPECT_EQ(n->TWD, 271);
  // Text keeps one decimal, so the comparison is with the rounded 12.3 and not with 12.34. The
  // rain of 0.25 is an exact tie and is expected to become 0.2.
  EXPECT_NEAR(n->TWS, 12.3f, 1e-5);
  EXPECT_NEAR(n->Rain, 0.2f, 1e-5);
  EXPECT_EQ(cube->getCubeNode(1, 2, 3)->AsStr, "271;12.3;1003;15.0;0.2") << "cached";
  // A window clipped at the cube's corner.
  std::vector<std::string> part;
  // The point lies 14 degrees south and 12 degrees east of the cube's corner, yet its window still
  // reaches rows 0 and 1: 4 columns x 2 rows x 4 forecasts = 32 nodes.
  cube->clipCubeToStringList(26, -2, part);
  ASSERT_GT(part.size(), 14u);
  EXPECT_EQ(part[4], "cols=0..3");
  EXPECT_EQ(part[5], "rows=0..1");
  EXPECT_EQ(part[12], "nodes=32");
  std::vector<std::string> error;
  // A window that misses the cube altogether yields one status line in place of a cube, so a
  // caller has to look at the text to notice.
  cube->clipCubeToStringList(40, 60, error);
  EXPECT_EQ(error, std::vector<std::string>{"Status: Error in CubeCoordinates2Position !!"});
}

TEST(WindCube, HeadersAndClone) {
  auto cube = SmallCube();
  cube->fTimeInterpolationMethod = im1linear;
  cube->fSpaceInterpolationMethod = imNearest;
  std::vector<std::string> sl;
  EXPECT_TRUE(cube->getCubeHeader(sl));
  ASSERT_EQ(sl.size(), 5u);
  EXPECT_EQ(sl[0], "NOAA GFS grib - " + TWindCube::SourceAddress());
  EXPECT_EQ(sl[1], "Via Tolvar webserver");
  // The header shows the interval in hours, 0.5 x 24 = 12.0, and the last hour by the same rule as
  // upToForecast: (4 - 2) x 12 = 24.
  EXPECT_EQ(sl[2], "res:1.0\u00B0 interval:12.0h");
  EXPECT_EQ(sl[3], "up to 24h");
  EXPECT_EQ(sl[4], "time:2026-12-18 12:00:00Z");
  EXPECT_EQ(cube->getShortHeader(),
            "NOAA GFS 2026-12-18 12:00Z res=1.0\u00B0 interval=12.0h up to 24h");
  // Planted so that the clone can be shown to start without cached text. A copied cache could go
  // stale once the clone's values are changed.
  cube->getCubeNode(0, 0, 0)->AsStr = "cached";
  auto clone = cube->CloneCube();
  EXPECT_EQ(clone->fTimeInterpolationMethod, im1linear);
  // The clone takes over the time method but not the space method: the source was set to imNearest
  // and the clone is back at imBicubic.
  EXPECT_EQ(clone->fSpaceInterpolationMethod, imBicubic);
  EXPECT_EQ(clone->fTimestamp, cube->fTimestamp);
  EXPECT_EQ(clone->getCubeNode(0, 0, 0)->AsStr, "");
  EXPECT_EQ(clone->getCubeNode(3, 3, 3)->Pressure, 1003.0f);
  clone->getCubeNode(0, 0, 0)->TWS = 99;
  EXPECT_EQ(cube->getCubeNode(0, 0, 0)->TWS, 20.0f) << "a clone owns its nodes";
}

TEST(WindCube, FWFRoundTripAndBadFiles) {
  auto cube = SmallCube();
  cube->getCubeNode(3, 1, 2)->TWD = 123;
  cube->getCubeNode(3, 1, 2)->Temperature = -4.5f;
  const std::string bytes = cube->FWFBytes();
  // The header takes 39 bytes and each of the 64 nodes 16. The tests below rely on this layout: a
  // 3-byte signature, the three dimensions as 32-bit integers at bytes 3, 7 and 11, and the first
  // node's direction as a float at byte 39.
  EXPECT_EQ(bytes.size(), 39u + 64u * 16u);
  const std::string path = (std::filesystem::temp_directory_path() / "wind_cube_test.fwf").string();
  ASSERT_TRUE(cube->SaveAsFWF(path));
  auto back = TWindCube::WindCubeFromFWF(path);
  EXPECT_EQ(back->fSpaceInterpolationMethod, imBicubic);
  EXPECT_EQ(back->fTimeInterpolationMethod, im1linear);
  EXPECT_EQ(back->fTimestamp, cube->fTimestamp);
  EXPECT_EQ(back->fLonMin, 10.0f);
  EXPECT_EQ(back->getCubeNode(3, 1, 2)->TWD, 123);
  EXPECT_EQ(back->getCubeNode(3, 1, 2)->Temperature, -4.5f);
  // The components are not stored in the file and the reader does not compute them, unlike the
  // text reader.
  EXPECT_TRUE(std::isnan(back->getCubeNode(3, 1, 2)->Ucmp));
  // Writing the loaded cube again must give the same bytes, which covers every stored field at
  // once, including those not compared above.
  EXPECT_EQ(back->FWFBytes(), bytes);

  // Damage to the structure is reported with the bare message. Values of no sense add a colon and
  // a reason, as the next test checks, so the exact comparison here also tells the two kinds
  // apart.
  auto expectBad = [](std::string b, const char* what) {
    try {
      TWindCube::WindCubeFromFWFBytes(b);
      ADD_FAILURE() << what;
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), "invalid FWF file format") << what;
    }
  };
  expectBad("FWX" + bytes.substr(3), "signature");
  expectBad(bytes.substr(0, 20), "short header");
  expectBad(bytes.substr(0, bytes.size() - 1), "one byte short");
  std::string huge = bytes;
  const int32_t big = 1 << 30;
  std::memcpy(&huge[3], &big, 4);
  expectBad(huge, "dimensions larger than the file");
  std::string negative = bytes;
  const int32_t minus = -4;
  std::memcpy(&negative[7], &minus, 4);
  expectBad(negative, "negative dimension");
  std::string overflow = bytes;
  const int32_t side = 1 << 21;  // 2^63 nodes: the product must not wrap round to a small count
  for (int at : {3, 7, 11}) std::memcpy(&overflow[at], &side, 4);
  expectBad(overflow, "dimensions whose product overflows");
  // A file that can't be opened is an input error, not a format error, so callers can tell the two
  // apart by type.
  EXPECT_THROW(TWindCube::WindCubeFromFWF(path + ".missing"), EInOutError);
}

// Header and node values of no sense, in both forms: each is refused with what is wrong.
TEST(WindCube, HeaderValuesOfNoSenseAreRefused) {
  // The writer does not check values, so a spoiled cube can be turned into bytes and the refusal
  // is left to the reader. For the rows past the pole the first latitude of 89 is valid by itself;
  // it is the last row, 89 + 3 x 1 = 92, that breaks the limit.
  struct Case {
    const char* what;
    void (*spoil)(TWindCube&);
    const char* message;
  } cases[] = {
      {"resolution 0", [](TWindCube& c) { c.fGridRes = 0; },
       "grid resolution not above 0 and up to 180"},
      {"resolution NaN", [](TWindCube& c) { c.fGridRes = NAN; },
       "grid resolution not above 0 and up to 180"},
      {"resolution negative", [](TWindCube& c) { c.fGridRes = -1; },
       "grid resolution not above 0 and up to 180"},
      {"infinite latitude", [](TWindCube& c) { c.fLatMin = INFINITY; },
       "first latitude outside -90..90"},
      {"latitude 95", [](TWindCube& c) { c.fLatMin = 95; }, "first latitude outside -90..90"},
      {"rows past the pole", [](TWindCube& c) { c.fLatMin = 89; },
       "rows run past the north pole"},
      {"longitude NaN", [](TWindCube& c) { c.fLonMin = NAN; },
       "first longitude outside -360..360"},
      {"interval NaN", [](TWindCube& c) { c.fForecastInterval = NAN; },
       "forecast interval not above 0 and up to 31 days"},
      {"interval 0", [](TWindCube& c) { c.fForecastInterval = 0; },
       "forecast interval not above 0 and up to 31 days"},
      {"timestamp NaN", [](TWindCube& c) { c.fTimestamp = NAN; },
       "timestamp outside the years 1900..9999"},
      {"timestamp 1e300", [](TWindCube& c) { c.fTimestamp = 1e300; },
       "timestamp outside the years 1900..9999"},
      {"wind speed NaN", [](TWindCube& c) { c.getCubeNode(1, 2, 3)->TWS = NAN; },
       "wind speed outside 0..300 knots"},
      {"wind speed -1", [](TWindCube& c) { c.getCubeNode(0, 0, 0)->TWS = -1; },
       "wind speed outside 0..300 knots"},
      {"pressure infinite", [](TWindCube& c) { c.getCubeNode(0, 0, 1)->Pressure = INFINITY; },
       "a value that is no number"},
  };
  for (const Case& c : cases) {
    auto cube = SmallCube();
    c.spoil(*cube);
    try {
      TWindCube::WindCubeFromFWFBytes(cube->FWFBytes());
      ADD_FAILURE() << c.what << ": FWF accepted";
    } catch (const EFormatError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
      // Position 0 means that the message starts with this prefix, and the reason must follow it.
      EXPECT_EQ(e.Message().rfind("invalid FWF file format: ", 0), 0u) << e.Message();
    }
  }
  // A direction the FWF float cannot turn into a whole degree.
  auto cube = SmallCube();
  std::string bytes = cube->FWFBytes();
  const float huge = 1e30f;
  // Overwrites the direction of the first node, which comes straight after the 39-byte header. The
  // value is finite, so a check for NaN and infinity alone would let it through to the integer
  // conversion.
  std::memcpy(&bytes[39], &huge, 4);
  EXPECT_THROW(TWindCube::WindCubeFromFWFBytes(bytes), EFormatError);

  // The text form: the same checks; the reason reaches the file reader's message.
  auto setKey = [](std::vector<std::string> sl, const std::string& key, const std::string& v) {
    for (std::string& line : sl)
      if (line.rfind(key + "=", 0) == 0) line = key + "=" + v;
    return sl;
  };
  struct TextCase {
    std::vector<std::string> text;
    const char* message;
  } texts[] = {
      {setKey(ValidText(), "gr", "1e300"), "grid resolution not above 0 and up to 180"},
      {setKey(ValidText(), "gr", "-0.5"), "grid resolution not above 0 and up to 180"},
      {setKey(ValidText(), "lat", "1e300"), "first latitude outside -90..90"},
      {setKey(ValidText(), "lon", "-1e300"), "first longitude outside -360..360"},
      {setKey(ValidText(), "fi", "1e300"), "forecast interval not above 0 and up to 31 days"},
      {setKey(ValidText(), "ts", "never"), "timestamp outside the years 1900..9999"},
      {[&] {
         auto sl = ValidText();
         sl.back() = "20;1e300;1012;12.0;0";
         return sl;
       }(),
       "wind speed outside 0..300 knots"},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "bad_cube.txt").string();
  for (const TextCase& c : texts) {
    std::string why;
    EXPECT_EQ(TWindCube::WindCubeFromSL(c.text, &why), nullptr) << c.message;
    EXPECT_NE(why.find(c.message), std::string::npos) << why;
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadWindCubeFile opens it; a named stream would have to be closed first.
    std::ofstream(path, std::ios::binary) << JoinTextLines(c.text);
    try {
      LoadWindCubeFile(path);
      ADD_FAILURE() << c.message;
    } catch (const EFormatError& e) {
      // The file reader must pass on the same reason that WindCubeFromSL gave, behind the path, so
      // the user learns which file is bad and why.
      EXPECT_EQ(e.Message(), path + ": invalid wind cube text: " + why);
    }
  }
}

TEST(WindCube, SamplingFromSeveralThreadsAgrees) {
  auto cube = SmallCube();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) {
        // Values differ along each axis, so a sample that mixed up nodes or picked up another
        // thread's intermediate results would change the sum.
        cube->getCubeNode(c, r, k)->TWS = static_cast<float>(c * 3 + r * 5 + k * 7);
        cube->getCubeNode(c, r, k)->TWD = (c * 40 + r * 70 + k * 100) % 360;
      }
  cube->fTimeInterpolationMethod = im1Quadratic;
  auto sweep = [&](double* sum) {
    // The largest values are 43.6, 13.64 and 46 hours, all inside the cube, so no sample is
    // skipped. The periods 37, 29 and 47 share no factor and first repeat together after 50431
    // steps, so the 20000 samples are all different.
    for (int i = 0; i < 20000; ++i) {
      int32_t d;
      float s;
      if (cube->getWindForecastSample(40 + (i % 37) * 0.1, 10 + (i % 29) * 0.13, (i % 47), d, s))
        *sum += s + d;
    }
  };
  double expected = 0;
  sweep(&expected);
  double sums[4] = {0, 0, 0, 0};
  std::vector<std::thread> threads;
  // Each thread adds to its own element, and the cube is only read while they run. Changing nodes
  // or methods during the sweep would be a data race.
  for (double& s : sums) threads.emplace_back(sweep, &s);
  for (auto& t : threads) t.join();
  // Exact equality is fair for these doubles because each thread adds the same terms in the same
  // order as the single-threaded run.
  for (double s : sums) EXPECT_EQ(s, expected);
}

TEST(WindCube, CubesAtTheZeroCornerAndAcrossTheDateLineCoverTheirPlaces) {
  // Longitudes positive west. A cube from 170 W westward across the date line to 170 E (cols
  // 170..190) was asked at 175 E as -175 and said it had no wind there.
  struct Case {
    const char* what;
    float lonMin;
    double lat, lon;
    bool covered;
  } cases[] = {
      {"inside, as the cube writes it", 170, 41, 185, true},
      {"175 E written east of the line", 170, 41, -175, true},
      {"a turn further west", 170, 41, 185 + 360, true},
      {"170 E itself, as -170", 170, 41, -171, true},
      {"160 E, outside", 170, 41, -160, false},
      {"the cube at 0 N 0 E", 0, 40.5, 0.5, true},
      {"0 N 0 E, a point just east of the corner", 0, 40.5, -0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With 21 columns of 1 degree, a place is covered when its distance west of the corner,
    // brought into 0..360, is below 21. For a corner at 170, longitude -175 gives -345 + 360 = 15,
    // the same column as 185 and 545, while -160 gives 30 and falls outside. For a corner at 0,
    // -0.5 becomes 359.5 and is outside too.
    auto cube = std::make_unique<TWindCube>(21, 4, 4);
    cube->fLatMin = 40;
    cube->fLonMin = c.lonMin;
    cube->fGridRes = 1;
    cube->fForecastInterval = 0.5;
    for (int col = 0; col < 21; ++col)
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) cube->getCubeNode(col, r, k)->TWS = 12;
    const Sample s = At(*cube, c.lat, c.lon, 1);
    EXPECT_EQ(s.ok, c.covered);
    if (c.covered) EXPECT_FLOAT_EQ(s.tws, 12);
  }
}
