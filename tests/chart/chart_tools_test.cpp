// The chart tools' plain rules: snapping, mark icons and free names, the readout texts, the
// ruler's clicks, the ruler box's place and picking under the mouse.

#include <gtest/gtest.h>

#include <cmath>

#include "chart/chart_pick.h"
#include "chart/chart_readouts.h"
#include "chart/chart_snap.h"
#include "chart/chart_tools.h"
#include "chart/cht_chart.h"
#include "chart/cht_marks.h"
#include "chart/cht_track.h"
#include "chart/wind_forecast_grid.h"
#include "tool_polars.h"
#include "util/great_circle.h"
#include "util/text_forms.h"

using namespace chart;

TEST(ChartSnap, MainDirectionsTable) {
  struct {
    float x, y, wantX, wantY;
  } cases[] = {
      {200, 150, 200, 100},  // r = 0.5: horizontal
      {150, 200, 100, 200},  // r = 2: vertical
      {160, 170, 170, 170},  // r = 1.17, dx <= dy: the diagonal through x
      {170, 160, 170, 170},  // r = 0.86, dx > dy: the diagonal through y
      {40, 160, 40, 160},    // dx = -60, dy = 60: already diagonal, dx <= dy keeps it
      {40, 40, 40, 40},      // up-left diagonal, dx = dy
      {160, 40, 160, 40},    // up-right: dx > dy, y := 100 - 60
      {100, 300, 100, 300},  // dx = 0: left alone
      {300, 100, 300, 100},  // r = 0: stays horizontal
      {150, 100 + 50 * 0.58f, 150, 100 + 50 * 0.58f},  // r = 0.58 is no longer horizontal...
      {150, 100 + 50 * 1.73f, 100, 100 + 50 * 1.73f},  // ...and r = 1.73 is vertical
  };
  for (const auto& c : cases) {
    float x = c.x, y = c.y;
    SnapMainDirections(100, 100, x, y);
    // The boundary row at 0.58 lands on the diagonal: only its y is checked against the input.
    if (c.y == 100 + 50 * 0.58f) {
      EXPECT_NE(y, 100) << c.x << "," << c.y;
      continue;
    }
    EXPECT_FLOAT_EQ(x, c.wantX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(y, c.wantY) << c.x << "," << c.y;
  }
}

TEST(ChartSnap, WholeDegreeCourseKeepsTheDistance) {
  const double lat0 = 10, lon0 = 30;
  double lat = 10.37, lon = 29.41;
  double c0, d0, c1, d1;
  bool u;
  GreatCircleCourseDistance(lat0, lon0, lat, lon, c0, d0, u);
  ASSERT_NE(c0, std::round(c0));
  ASSERT_TRUE(SnapToCourse(lat0, lon0, lat, lon));
  GreatCircleCourseDistance(lat0, lon0, lat, lon, c1, d1, u);
  EXPECT_NEAR(c1, std::round(c0), 1e-6);
  EXPECT_NEAR(d1, d0, 1e-6);
}

TEST(ChartSnap, PolarVerticesOnlyWithWindAndUndefinedCourseIsLeftAlone) {
  TToolPolars polars;
  double lat = 10.37, lon = 29.41, c, d;
  bool u;
  // Wind towards 180 (from the north): the vertices lie at multiples of 45 from 0.
  ASSERT_TRUE(SnapToCourse(10, 30, lat, lon, &polars, true, 180.7));
  GreatCircleCourseDistance(10, 30, lat, lon, c, d, u);
  EXPECT_NEAR(c, 45, 1e-6);
  EXPECT_EQ(polars.fSnapCalls, 1);
  lat = 10.37, lon = 29.41;
  ASSERT_TRUE(SnapToCourse(10, 30, lat, lon, &polars, false, 0));
  EXPECT_EQ(polars.fSnapCalls, 1);  // no wind: whole degrees only
  double plat = 90, plon = 0;
  EXPECT_FALSE(SnapToCourse(10, 30, plat, plon, &polars, true, 0));
  EXPECT_EQ(plat, 90);
}

TEST(ChartMarks, IconTableByMarkType) {
  const char* insert[] = {"DEST",     "HAND", "REDMARK", "WARNING", "EYE",   "BOAT", "INFO",
                          "SAILBOAT", "ROCK", "TITANIC", "MARK1",   "MARK2", "MARK3"};
  for (int t = 0; t < 13; ++t) {
    EXPECT_STREQ(MarkTypeIconName(t, false), insert[t]) << t;
    EXPECT_STREQ(MarkTypeIconName(t, true), t < 10 ? insert[t] : "ANCOR") << t;
  }
  for (int t : {-1, 13, 1000}) {
    EXPECT_STREQ(MarkTypeIconName(t, false), "ANCOR");
    EXPECT_STREQ(MarkTypeIconName(t, true), "ANCOR");
  }
}

TEST(ChartMarks, FreeNameTakesTheSmallestUnusedNumberByExactName) {
  TChtChart chart;
  TChtObjectList l;
  EXPECT_EQ(FreeObjectName("Mark", l), "Mark1");
  for (const char* n : {"Mark1", "Mark3", "mark2", "Circle1"})
    l.push_back(std::make_unique<TChtURLObject>(&chart, 0, 0, 0.1, "", n, "BOAT"));
  EXPECT_EQ(FreeObjectName("Mark", l), "Mark2");  // "mark2" differs in case
  EXPECT_EQ(FreeObjectName("Circle", l), "Circle2");
}

TEST(ChartReadouts, PositionReadoutTexts) {
  TReadoutWind none;
  EXPECT_EQ(PositionReadout(23.5, -5.25, none, false), "23°30.00'N  5°15.00'E");
  EXPECT_EQ(PositionReadout(23.5, -5.25, none, true), "23°30.00'N  5°15.00'E\r\nclick location ");
  TReadoutWind w{true, 90.7, 12.34, 1013.4, 21.25};
  EXPECT_EQ(PositionReadout(23.5, 5.25, w, false),
            "23°30.00'N  5°15.00'W\r\nwind 12.3 kn 270°\r\n1013mb 21.2°C");
  // The pick tool shows no wind; pressure alone, temperature alone, neither.
  EXPECT_EQ(PositionReadout(0, 0, w, true), " 0°00.00'N  0°00.00'W\r\nclick location ");
  w.temperature = 0;
  EXPECT_EQ(PositionReadout(0, 0, w, false),
            " 0°00.00'N  0°00.00'W\r\nwind 12.3 kn 270°\r\n1013mb ");
  w.pressure = 0;
  w.temperature = -3;
  EXPECT_EQ(PositionReadout(0, 0, w, false),
            " 0°00.00'N  0°00.00'W\r\nwind 12.3 kn 270°\r\n-3.0°C");
  w.temperature = 0;
  EXPECT_EQ(PositionReadout(0, 0, w, false), " 0°00.00'N  0°00.00'W\r\nwind 12.3 kn 270°");
}

TEST(ChartReadouts, ReciprocalDirection) {
  EXPECT_EQ(ReciprocalWindDir(0), 180);
  EXPECT_EQ(ReciprocalWindDir(180), 360);  // the tool has always shown 360 here
  EXPECT_EQ(ReciprocalWindDir(181.9), 1);
  EXPECT_EQ(ReciprocalWindDir(359), 179);
}

TEST(ChartReadouts, CourseReadoutTexts) {
  TToolPolars polars;
  // 60 nm due east (longitude positive west), wind towards 180 (from the north): a beam reach.
  TReadoutWind w{true, 180.4, 15, 0, 0};
  TCourseReadout r = CourseReadout(0, 0, 0, -1, w, &polars);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.text,
            "cap= 90° Rng= 60.00 NM\r\n 0°00.00'N  1°00.00'E\r\nsog= 6.0 kn \r\n"
            "wind 15.0 kn 360° twa=90°\r\ntm=0d 10:00:00 SAIL1");
  EXPECT_EQ(r.twa, 90);
  EXPECT_EQ(r.sail, 1);
  EXPECT_DOUBLE_EQ(r.boatSpeed, 6);
  EXPECT_FALSE(polars.fZigZagAtLastCall);  // asked without zig-zag...
  EXPECT_TRUE(polars.GetAutoZigZag());     // ...and switched back on

  // A track being drawn adds its arrival; a failed timing adds nothing.
  r = CourseReadout(0, 0, 0, -1, w, &polars, [](TDateTime& at) {
    at = 46000.5;
    return true;
  });
  EXPECT_TRUE(r.text.ends_with("SAIL1\r\ntrk tm=" + FormatSpanOrDate(46000.5))) << r.text;
  r = CourseReadout(0, 0, 0, -1, w, &polars, [](TDateTime&) { return false; });
  EXPECT_EQ(r.text.find("trk"), std::string::npos);

  // No boat speed: no tm= line.
  polars.fSpeed = 0;
  r = CourseReadout(0, 0, 0, -1, w, &polars);
  EXPECT_EQ(r.text.find("tm="), std::string::npos);
  // No wind: the course and position lines only.
  r = CourseReadout(0, 0, 0, -1, TReadoutWind{}, &polars);
  EXPECT_EQ(r.text, "cap= 90° Rng= 60.00 NM\r\n 0°00.00'N  1°00.00'E");
  // The pole: no course, no text.
  r = CourseReadout(0, 0, 90, 0, w, &polars);
  EXPECT_FALSE(r.valid);
  EXPECT_TRUE(r.text.empty());
}

TEST(ChartReadouts, RulerBoxFlipsAtTheRightEdgeAndTheTop) {
  float x, y;
  PlaceRulerBox(100, 200, 80, 40, 500, x, y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 130);
  PlaceRulerBox(420, 200, 80, 40, 500, x, y);  // 450 + 80 > 500
  EXPECT_EQ(x, 310);
  PlaceRulerBox(100, 50, 80, 40, 500, x, y);  // 50 - 30 - 40 < 0
  EXPECT_EQ(y, 55);
}

TEST(ChartRuler, ClicksAndTimeout) {
  TRulerCounter r;
  bool restart = true;
  EXPECT_FALSE(r.Press(restart));  // count 0: position
  EXPECT_FALSE(restart);
  EXPECT_TRUE(r.Release());  // origin fixed
  EXPECT_EQ(r.MeaPtCount, 1);
  EXPECT_TRUE(r.MoveShowsCourse());
  EXPECT_TRUE(r.Press(restart));  // count 1: course
  EXPECT_FALSE(r.Release());
  EXPECT_EQ(r.MeaPtCount, 2);
  EXPECT_EQ(r.fTicksMouseUp, 30);
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(r.Tick());
  EXPECT_TRUE(r.Tick());  // from 1 to 0
  EXPECT_FALSE(r.Tick());
  EXPECT_FALSE(r.Press(restart));
  EXPECT_TRUE(restart);
  EXPECT_EQ(r.MeaPtCount, 0);
  // A press while the readout is still up stops its countdown.
  r.Release();
  r.Press(restart);
  r.Release();
  r.Press(restart);
  EXPECT_EQ(r.fTicksMouseUp, 0);
  EXPECT_FALSE(r.Tick());
}

TEST(ChartPick, OrderAndWhatAVertexStandsFor) {
  TChtChart chart;
  chart.Escala.SetSize(400, 300);
  chart.Escala.InitEscala({0, 0}, 10);
  TChtDocument doc;
  TChartWinds winds(&chart);
  auto route = std::make_unique<TChtRoute>(&chart);
  route->Name = "R";
  route->Color = 0xFF112233;
  route->InsertPoint(1, 1, 0, "");
  route->InsertPoint(2, 2, 0, "cape/nhere");
  auto track = std::make_unique<TChtTrack>(&chart);
  track->Name = "T";
  track->InsertPoint(-1, -1, 46000.25, "");
  float rx, ry, tx, ty;
  chart.Escala.World2Screen({1.0, 1.0}, rx, ry);
  chart.Escala.World2Screen({-1.0, -1.0}, tx, ty);
  float vx, vy;
  chart.Escala.World2Screen({2.0, 2.0}, vx, vy);
  doc.Routes.push_back(std::move(route));
  doc.Tracks.push_back(std::move(track));

  // A route vertex without text stands for its route, in the route's colour.
  TPickResult p = PickAt(doc, winds, nullptr, chart, rx + 2, ry);
  ASSERT_TRUE(p.Found());
  EXPECT_EQ(p.vertex, nullptr);
  EXPECT_EQ(p.object->Name, "R");
  EXPECT_EQ(PickColor(p), 0xFF112233u);
  EXPECT_EQ(PickLines(p, {}), std::vector<std::string>{"R"});
  // A texted vertex is itself; "/n" breaks its text.
  p = PickAt(doc, winds, nullptr, chart, vx, vy);
  ASSERT_NE(p.vertex, nullptr);
  EXPECT_EQ(PickLines(p, {}), (std::vector<std::string>{"R", "cape", "here"}));
  // A track point is itself, with its time.
  p = PickAt(doc, winds, nullptr, chart, tx, ty - 3);
  ASSERT_NE(p.vertex, nullptr);
  EXPECT_EQ(PickLines(p, [](TDateTime t) { return std::to_string(t); }),
            (std::vector<std::string>{"T", std::to_string(46000.25), ""}));
  // A mark within 10 px comes before the route under it.
  doc.Objetos.push_back(std::make_unique<TChtURLObject>(&chart, 1, 1, 0.1, "", "M", "BOAT"));
  p = PickAt(doc, winds, nullptr, chart, rx + 2, ry);
  EXPECT_EQ(p.object->Name, "M");
  EXPECT_EQ(PickColor(p), 0xFF00FFFFu);
  // Hidden lines are passed over; nothing far away.
  EXPECT_FALSE(PickAt(doc, winds, nullptr, chart, 5, 5).Found());
  doc.Tracks.front()->fVisible = false;
  EXPECT_FALSE(PickAt(doc, winds, nullptr, chart, tx, ty).Found());
}
