// The wind forecast grid: the chart's wind questions at nodes and between them, forecast
// indexes, barb feathers and texts.

#include <gtest/gtest.h>

#include "chart/recording_canvas.h"
#include "chart_fixture.h"
#include "util/clock.h"

using namespace chart;

namespace {
// The chart is declared before the winds because they are built with its address; members are
// destroyed in reverse order, so the chart outlives them. The speeds the tests expect follow 5 +
// column + 10 * row + 20 * forecast knots, with nodes one degree apart and rows counted from the
// southernmost latitude: column 1, row 1 gives 16, and 36 in the second forecast.
struct TWinds {
  TChtChart chart;
  TChartWinds winds{&chart};
  explicit TWinds(double lat0 = -24, double lon0 = 44, int cols = 3, int rows = 3) {
    winds.SetWindCube(SmallCube(lat0, lon0, cols, rows));
    // The grid is built while the cube is set and stays when a test later drops the cube, so both
    // ways of answering can be tried on the same winds.
    winds.buildWindgridFromCube(46000);
  }
};
}  // namespace

TEST(WindGrid, BuiltFromTheCubeInLatitudeThenLongitudeOrder) {
  TWinds w;
  ASSERT_EQ(w.winds.fWindGrids.size(), 1u);
  const TWindForecastGrid& g = *w.winds.fWindGrids[0];
  EXPECT_EQ(g.fSource, "NOAA GFS via Tolvar");
  EXPECT_EQ(g.fForecastInterval, 12);
  EXPECT_EQ(g.fForecastCount, 2);
  ASSERT_EQ(g.fWindPts.size(), 9u);
  // Neighbouring pairs are enough to prove the whole order. Longitude runs fastest, so with three
  // columns the node at column c, row r has index 3 * r + c.
  for (size_t i = 1; i < g.fWindPts.size(); ++i) {
    const auto& a = *g.fWindPts[i - 1];
    const auto& b = *g.fWindPts[i];
    EXPECT_TRUE(a.fLat < b.fLat || (a.fLat == b.fLat && a.fLon < b.fLon));
  }
  // Node (col 2, row 1): 5 + 2 + 10 knots, named from forecast 0.
  const TWindForecastPt& p = *g.fWindPts[5];
  EXPECT_DOUBLE_EQ(p.fLat, -23);
  EXPECT_DOUBLE_EQ(p.fLon, 46);
  EXPECT_FLOAT_EQ(p.TWS(0), 17);
  EXPECT_FLOAT_EQ(p.TWS(1), 37);
  // Two forecasts have indexes 0 and 1; an index past them gives a tiny positive speed, not zero
  // and not an error.
  EXPECT_FLOAT_EQ(p.TWS(2), 1e-10f);
  EXPECT_EQ(p.Name, "17.0");
}

TEST(WindGrid, WindQuestionsAtNodesAndBetween) {
  TWinds w;
  double dir = 0, speed = 0;
  // With the cube: sampled, bilinear between nodes.
  ASSERT_TRUE(w.winds.GetWindAtPosition(-23, 45, dir, speed));
  EXPECT_DOUBLE_EQ(speed, 16);
  EXPECT_DOUBLE_EQ(dir, 90);
  ASSERT_TRUE(w.winds.GetWindAtPosition(-22.5, 45.5, dir, speed));
  // Halfway between columns 1 and 2 and rows 1 and 2: 5 + 1.5 + 15 = 21.5.
  EXPECT_NEAR(speed, 21.5, 1e-4);
  EXPECT_FALSE(w.winds.GetWindAtPosition(-30, 45, dir, speed));
  double p = 0;
  ASSERT_TRUE(w.winds.GetAtmVarAtPosition(0, p, -22, 45));
  EXPECT_NEAR(p, 1012, 1e-3);

  // Without the cube: the grid point within half a cell answers with its selected forecast.
  w.winds.SetWindCube(nullptr);
  // Each position is at most 0.4 degrees from its node on either axis, and the node's speed comes
  // back unblended: (-22.4, 45.4) belongs to node (-22, 45), so 5 + 1 + 20 = 26. The last case
  // lies outside the outermost node but still within its half cell.
  const struct { double lat, lon, speed; } cases[] = {
      {-23, 45, 16}, {-22.4, 45.4, 26}, {-23.4, 44.4, 15}, {-24.4, 43.6, 5}};
  for (const auto& k : cases) {
    ASSERT_TRUE(w.winds.GetWindAtPosition(k.lat, k.lon, dir, speed)) << k.lat << " " << k.lon;
    EXPECT_DOUBLE_EQ(speed, k.speed) << k.lat << " " << k.lon;
  }
  // The box ends half a cell beyond the last node, its maximum excluded.
  EXPECT_EQ(w.winds.GetWindPt_LatLonForecastTime(0, 46.5, -23), nullptr);
  // The southern limit is -24 - 0.5 = -24.5, so -24.6 is already outside.
  EXPECT_EQ(w.winds.GetWindPt_LatLonForecastTime(0, 45, -24.6), nullptr);
  // The second forecast, then a time past the last one.
  EXPECT_TRUE(w.winds.SelectWindForecastTime(12));
  ASSERT_TRUE(w.winds.GetWindAtPosition(-23, 45, dir, speed));
  EXPECT_DOUBLE_EQ(speed, 36);
  EXPECT_FALSE(w.winds.SelectWindForecastTime(12));
  // 24 hours is two intervals of 12, index 2, one past the last forecast. The grid point is still
  // found, but there is no wind to report.
  w.winds.SelectWindForecastTime(24);
  EXPECT_FALSE(w.winds.GetWindAtPosition(-23, 45, dir, speed));
}

TEST(WindGrid, ALongitudeBeyondTheAntimeridianIsLookedUpPlus360) {
  // The nodes are at longitudes 180 and 181, so the grid runs past 180 without wrapping. -179.7 +
  // 360 = 180.3, which is 0.3 from the node at 180 and within its half cell.
  TWinds w(-1, 180, 2, 2);
  w.winds.SetWindCube(nullptr);
  TWindForecastPt* p = w.winds.GetWindPt_LatLonForecastTime(0, -179.7, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->fLon, 180);
  EXPECT_DOUBLE_EQ(p->fLat, 0);
}

TEST(WindGrid, ForecastIndexes) {
  TChtChart chart;
  TWindDisplay d;
  TWindForecastGrid g(&chart, &d);
  g.SetForecastCount(4);
  g.SetForecastInterval(6);
  // The age shifts the time before it is divided: index = floor((time + 3) / 6). Time 3 gives 6 /
  // 6 = 1 and 20.9 gives 23.9 / 6, so 3, while 21 gives 4, which equals the count and becomes -1.
  // At -4 the quotient is -1/6, which must not be truncated to index 0.
  g.fForecastAge = 3;
  EXPECT_EQ(g.ForecastTime2Ix(-4), -1);  // before the forecast age
  EXPECT_EQ(g.ForecastTime2Ix(-3), 0);
  EXPECT_EQ(g.ForecastTime2Ix(3), 1);
  EXPECT_EQ(g.ForecastTime2Ix(20.9), 3);
  EXPECT_EQ(g.ForecastTime2Ix(21), -1);  // past the last forecast
  g.SetForecastEnabled(1, false);
  // Time 4 falls in index 1, (4 + 3) / 6, which has just been disabled; a time inside the range is
  // therefore not enough to make a forecast available.
  EXPECT_FALSE(g.ForecastTimeAvailable(4));
}

TEST(WindGrid, APointBeforeItsForecastsIsNotDrawn) {
  TWinds w;
  w.winds.SetWindCube(nullptr);
  w.winds.fWindGrids[0]->SetForecastAge(0);
  // Five hours before the first forecast is less than one interval of 12, so truncating -5 / 12
  // towards zero would wrongly pick forecast 0 and draw it.
  w.winds.fWindGrids[0]->SetForecastTime(-5);
  TRecordingCanvas rec(800, 600);
  w.chart.Canvas = &rec;
  w.chart.Escala.SetSize(800, 600);
  // The view is centred on the grid's middle node, so an empty recording comes from the time and
  // not from points being out of sight.
  w.chart.Escala.InitEscala({-23, 45}, 6);
  for (auto& p : w.winds.fWindGrids[0]->fWindPts) p->Draw(w.chart, true);
  EXPECT_TRUE(rec.Items.empty());
}

TEST(WindGrid, BarbFeathers) {
  // The feathers add up to the speed rounded to the nearest 5 knots, at 50, 10 and 5 apiece: 63
  // leaves 13 after a pennant, then 3 after a full barb, which becomes a half. A pennant needs
  // more than 50, so exactly 50 is five full barbs, while 103 takes two pennants and a half.
  const struct { double v; int pennants, full, half; } cases[] = {
      {63, 1, 1, 1}, {50, 0, 5, 0}, {1, 0, 0, 0}, {4, 0, 0, 1}, {8, 0, 1, 0}, {103, 2, 0, 1}};
  for (const auto& k : cases) {
    const TBarbFeathers f = BarbFeathersFor(k.v);
    EXPECT_EQ(f.Pennants, k.pennants) << k.v;
    EXPECT_EQ(f.Full, k.full) << k.v;
    EXPECT_EQ(f.Half, k.half) << k.v;
  }
}

TEST(WindGrid, ABarbDrawsItsFeathers) {
  TWinds w;
  TWindDisplay& d = w.winds.Display;
  d.fWindsPaintRectangle = false;
  d.fWindArrowTexts = 0;
  TRecordingCanvas rec(800, 600);
  w.chart.Canvas = &rec;
  w.chart.Escala.SetSize(800, 600);
  w.chart.Escala.InitEscala({-23, 45}, 6);
  TWindForecastPt& p = *w.winds.fWindGrids[0]->fWindPts[4];  // the centre, set to 63 knots
  // The drawing takes its speed from this field; the node's own 16 knots would give no pennant.
  p.fBoatLen = 63;
  p.Draw(w.chart, true);
  EXPECT_EQ(rec.Count(TDrawnItem::Polygon), 1u);  // the pennant
  EXPECT_EQ(rec.Count(TDrawnItem::Line), 3u);     // shaft, a full and a half barb
}

TEST(WindGrid, TheArrowGlyphIsTheFilledMarkerArrowAtAlpha200) {
  for (bool outlines : {false, true}) {
    TWinds w;
    TWindDisplay& d = w.winds.Display;
    d.fWindsPaintRectangle = false;
    d.fWindArrowTexts = 0;
    d.fWindArrowMode = wamArrow;
    d.fWindOutlines = outlines;
    d.fWindGridAlpha = 255;
    TRecordingCanvas rec(800, 600);
    w.chart.Canvas = &rec;
    w.chart.Escala.SetSize(800, 600);
    w.chart.Escala.InitEscala({-23, 45}, 6);
    w.winds.fWindGrids[0]->fWindPts[4]->Draw(w.chart, true);
    EXPECT_EQ(rec.Count(TDrawnItem::Line), 0u) << "three lines were drawn";
    const auto polys = rec.Of(TDrawnItem::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].points.size(), 7u);
    EXPECT_TRUE(polys[0].filled);
    EXPECT_EQ(polys[0].outlined, outlines);
    // The grid's alpha scales the arrow's 200 by a shift, not a division by 255: 255 * 200 =
    // 51000, and 51000 >> 8 is 199, not 200.
    EXPECT_EQ(polys[0].fill >> 24, 255u * 200 >> 8);
    for (const auto& p : polys[0].points) EXPECT_EQ(p.x, std::round(p.x));  // whole pixels
  }
}

TEST(WindGrid, TextsGiveTheDirectionTheWindComesFrom) {
  TWinds w;
  w.winds.SetWindCube(nullptr);
  TWindForecastPt& p = *w.winds.fWindGrids[0]->fWindPts[0];
  // The stored direction is where the wind blows to, so the text turns it by half a circle: 270
  // becomes 90.
  p.fWindDirection[0] = 270;
  p.fWindSpeed[0] = 12.34f;
  w.winds.Display.fWindArrowTexts = WatBit(watWindspeed) | WatBit(watWindDir) | WatBit(watPressure);
  const auto lines = p.TextLines();
  // Speed and direction share a line, while pressure gets its own.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "12.3 : 90° ");
  EXPECT_EQ(lines[1], "1010mb");
}

TEST(WindGrid, WindSpeedColoursAndTheWindFieldSpacing) {
  EXPECT_EQ(WindSpeedColor(2.9), 0xFF808080u);
  // A band includes its lower limit: 2.9 is still in the first colour and 3 already in the next.
  EXPECT_EQ(WindSpeedColor(3), 0xFFC0C0C0u);
  EXPECT_EQ(WindSpeedColor(25.9), 0xFF00FF00u);
  EXPECT_EQ(WindSpeedColor(45), 0xFF800080u);
  EXPECT_DOUBLE_EQ(TChartWinds::WindFieldSpacing(6), 0);
  // The spacing is no fixed fraction of the argument: 2 gives a quarter of it, 0.4 an eighth, and
  // 6 gives zero.
  EXPECT_DOUBLE_EQ(TChartWinds::WindFieldSpacing(2), 0.5);
  EXPECT_DOUBLE_EQ(TChartWinds::WindFieldSpacing(0.4), 0.05);
}

// Texts as wide as a real size-12 font draws them (the dated text is about 170 px).
struct TWideTextCanvas : TRecordingCanvas {
  using TRecordingCanvas::TRecordingCanvas;
  // Counts bytes, not characters, at 8 px apiece, which makes the layout predictable without a
  // real font.
  float TextWidth(const std::string& s) const override { return 8.f * float(s.size()); }
};

TEST(WindGrid, TheForecastIndicationStaysWholeOnTheControl) {
  for (int width : {800, 200, 100}) {
    SCOPED_TRACE(width);
    TChtChart chart;
    TWindDisplay d;
    TWindForecastGrid g(&chart, &d);
    g.SetForecastCount(4);
    g.SetForecastInterval(6);
    g.fTimeStamp = 46000;  // a dated forecast: the long text
    g.SetForecastTime(18);
    TWideTextCanvas rec(width, 600);
    chart.Canvas = &rec;
    g.DrawForecastIndication(chart, 46000);
    const auto texts = rec.Of(TDrawnItem::Text);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& t : texts) {
      EXPECT_GE(t.points[0].x, 0);
      // Wide enough: the text ends inside the right edge; narrow: it starts at the left margin.
      if (width >= 200)
        EXPECT_LE(t.points[0].x + rec.TextWidth(t.text), float(width)) << t.text;
    }
    // The text is wider than 150 px: it ends 4 px inside the edge, its box with it.
    if (width == 800) EXPECT_FLOAT_EQ(texts[0].points[0].x + rec.TextWidth(texts[0].text), 788);
  }
}

TEST(WindGrid, TheLocalLineShowsTheInstantInLocalTime) {
  // 2025-12-09 00:00 UTC; the computer is 3 hours behind UTC.
  TManualClock clock{46000, -3};
  // The clock has to be in place before the indication is drawn, since the local line takes its
  // offset from it.
  TScopedClock scoped{clock};
  TChtChart chart;
  TWindDisplay d;
  TWindForecastGrid g(&chart, &d);
  g.SetForecastCount(4);
  g.SetForecastInterval(6);
  g.fTimeStamp = 46000;
  g.SetForecastTime(18);
  TRecordingCanvas rec(800, 600);
  chart.Canvas = &rec;
  g.DrawForecastIndication(chart, 46000);
  std::vector<std::string> texts;
  for (const auto& t : rec.Of(TDrawnItem::Text)) texts.push_back(t.text);
  ASSERT_EQ(texts.size(), 2u);
  // Midnight plus the selected 18 hours is 18:00 GMT, and three hours less is 15:00 on the local
  // line. The first text is searched because it holds more than the date; the second is compared
  // whole.
  EXPECT_NE(texts[0].find("09/12 18:00 GMT"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], "09-12 15:00 Local");
}
