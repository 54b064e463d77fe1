// The chart scale: positions to pixels and back, zoom and pan, the grid's labels and passes.

#include <gtest/gtest.h>

#include <cmath>

#include "chart/escala_carta.h"
#include "recording_canvas.h"

using chart::TEscalaCarta;

namespace {
TEscalaCarta Scale(double latC, double lonC, double width, int w = 800, int h = 600) {
  TEscalaCarta e;
  e.W = w;
  e.H = h;
  e.InitEscala({latC, lonC}, width);
  return e;
}
}  // namespace

TEST(EscalaCarta, SixtyNorthTenDegreesWide) {
  const TEscalaCarta e = Scale(60, 0, 10);
  EXPECT_NEAR(e.NGLat, 3.75, 1e-12);
  EXPECT_NEAR(e.Pix_GLon, 80, 1e-12);
  EXPECT_NEAR(e.Pix_GLat, 160, 1e-9);
  EXPECT_DOUBLE_EQ(e.LonMx, 5);
  EXPECT_NEAR(e.LatMn, 58.125, 1e-12);
  double x, y;
  e.World2Screen({60.0, 0.0}, x, y);
  EXPECT_NEAR(x, 400, 1e-9);
  EXPECT_NEAR(y, 300, 1e-9);
  const TLatLon corner = e.Screen2World(0, 0);
  EXPECT_NEAR(corner.lat, e.LatMx, 1e-12);
  EXPECT_NEAR(corner.lon, e.LonMx, 1e-12);
}

TEST(EscalaCarta, PositionToPixelToPositionAtEveryLatitudeAndAcrossTheDateLine) {
  struct Case {
    const char* what;
    double latC, lonC, width, lat, lon;
  } cases[] = {
      {"equator", 0, 30, 8, 1.2345, 28.5},
      {"60 N", 60, -10, 3, 60.75, -9.1},
      {"70 S", -70, 100, 20, -72.5, 95.25},
      {"date line, east side", 10, 178, 10, 11, -177.5},
      {"date line, west side", 10, 178, 10, 9, 179.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TEscalaCarta e = Scale(c.latC, c.lonC, c.width);
    // A position east of the date line is seen from a centre at 178 W as 360 degrees more.
    const double lonSeen = c.lon < e.LonMn ? c.lon + 360 : c.lon;
    double x, y;
    e.World2Screen({c.lat, lonSeen}, x, y);
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 800);
    const TLatLon back = e.Screen2World(x, y);
    EXPECT_NEAR(back.lat, c.lat, 1e-9);
    EXPECT_NEAR(back.lon, c.lon, 1e-9);  // normalised back into [-180, 180]
  }
}

TEST(EscalaCarta, ZoomUnderTheCursorAndDragPanKeepThePointUnderIt) {
  struct Case {
    const char* what;
    double latC, lonC, width, K, x, y;
  } cases[] = {
      {"zoom in at 60 N", 60, 0, 10, 1.5, 120, 80},
      {"zoom out at 70 S", -70, 40, 4, 1 / 1.5, 700, 550},
      {"zoom in across the date line", 5, 179, 6, 2, 790, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEscalaCarta e = Scale(c.latC, c.lonC, c.width);
    const TLatLon p0 = e.Screen2World(c.x, c.y);
    ASSERT_TRUE(e.ZoomAt(c.K, c.x, c.y));
    const TLatLon p1 = e.Screen2World(c.x, c.y);
    EXPECT_NEAR(p1.lat, p0.lat, 1e-9);
    EXPECT_NEAR(p1.lon, p0.lon, 1e-9);
    EXPECT_NEAR(e.NGLon, c.width / c.K, 1e-9);

    const TLatLon a = e.Screen2World(400, 300);
    e.PanPixels(400, 300, 250, 420);
    const TLatLon b = e.Screen2World(250, 420);
    EXPECT_NEAR(b.lat, a.lat, 1e-9);
    EXPECT_NEAR(b.lon, a.lon, 1e-9);
    EXPECT_LE(std::fabs(e.LonC), 180);
  }
}

TEST(EscalaCarta, ZoomLimitsAndPoleClamp) {
  TEscalaCarta e = Scale(0, 0, 0.06);
  EXPECT_TRUE(e.ZoomIn(1.5));  // 0.06 > 0.05: one more step, below the limit
  EXPECT_FALSE(e.ZoomIn(1.5));
  e.NGLon = 300;
  EXPECT_TRUE(e.ZoomOut(1.5));
  EXPECT_FALSE(e.ZoomOut(1.5));
  TEscalaCarta p = Scale(-90, 0, 10);
  EXPECT_EQ(p.LatC, 89);
}

TEST(EscalaCarta, PanAcrossTheDateLineNormalisesTheCentreOnly) {
  TEscalaCarta e = Scale(0, 178, 10);
  e.Desloca(0, 5);
  EXPECT_DOUBLE_EQ(e.LonC, -177);
  EXPECT_DOUBLE_EQ(e.LonMn, -182);  // edges run past -180
  EXPECT_EQ(e.DrawingPasses().size(), 2u);
  EXPECT_EQ(Scale(0, 20, 10).DrawingPasses(), std::vector<double>{0});
}

TEST(EscalaCarta, GridLabelsTheDateLineAndEasternMeridians) {
  EXPECT_EQ(TEscalaCarta::LonLabel(180), "180°W");
  EXPECT_EQ(TEscalaCarta::LonLabel(190), "170°E");
  EXPECT_EQ(TEscalaCarta::LonLabel(-5), "5°E");
  EXPECT_EQ(TEscalaCarta::LatLabel(-5), "  5°S");

  TEscalaCarta e = Scale(0, 180, 20);
  TRecordingCanvas c;
  e.DesenhaGrid(c);
  std::vector<std::string> labels;
  for (const auto& t : c.Of(TDrawnItem::Text)) labels.push_back(t.text);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "180°W"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "170°E"), labels.end());
}

TEST(EscalaCarta, NarrowViewGridsEveryHalfDegreeAndTicksEveryMinute) {
  TEscalaCarta e = Scale(0.25, 0.25, 4);  // 4 x 3 degrees
  e.fShowGrid = true;
  TRecordingCanvas c;
  e.DesenhaGrid(c);
  int horizontalLines = 0, latLabels = 0, longTicks = 0, shortTicks = 0;
  for (const auto& l : c.Of(TDrawnItem::Line)) {
    const auto& a = l.points[0];
    const auto& b = l.points[1];
    if (a.y == b.y && a.x == 0 && b.x == 800) ++horizontalLines;
    if (a.y == b.y && a.x == 0 && b.x != 800) (b.x - a.x == 6 ? longTicks : shortTicks)++;
  }
  for (const auto& t : c.Of(TDrawnItem::Text)) latLabels += t.text.find("°N") != std::string::npos ||
                                                            t.text.find("°S") != std::string::npos;
  // Latitudes -2 .. 2.5 by half degrees: 10 lines, 5 whole-degree labels.
  EXPECT_EQ(horizontalLines, 10);
  EXPECT_EQ(latLabels, 5);
  // Ticks every minute from -2 to 3: 301 ticks, every fifth of them long.
  EXPECT_EQ(longTicks + shortTicks, 301);
  EXPECT_EQ(longTicks, 61);
}

TEST(EscalaCarta, AViewOffTheGlobeStillDrawsAndEnds) {
  // A span of 1e300 or a centre of 1e17 degrees: stepping by 360 or by a grid step changes
  // nothing at that size, and the passes and the grid never ended.
  struct Case {
    double lon, lat, width;
  } cases[] = {{0, 0, 1e300}, {1e17, 0, 10}, {1e308, 0, 1e300}, {-1e300, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    TEscalaCarta e = Scale(c.lat, c.lon, c.width);
    EXPECT_LE(e.DrawingPasses().size(), 8u);
    e.fShowGrid = true;
    TRecordingCanvas canvas;
    e.DesenhaGrid(canvas);
    EXPECT_LE(canvas.Items.size(), 8u * 10000);
  }
}

TEST(EscalaCarta, GridLabelsNeverCoverEachOther) {
  // The centre swept in steps of 0.01 degree so that a parallel passes just under the top edge,
  // where its label fell on the first meridian's; the labels that stay cover nothing.
  int topLeftCorners = 0;
  for (double width : {4.0, 20.0}) {
    for (int i = 0; i < 100; ++i) {
      TEscalaCarta e = Scale(-30.0 + i * 0.01, 52.0 - i * 0.013, width, 900, 500);
      TRecordingCanvas c;
      e.DesenhaGrid(c);
      const auto texts = c.Of(TDrawnItem::Text);
      bool meridianAtTheTop = false;
      for (size_t a = 0; a < texts.size(); ++a) {
        const auto& p = texts[a].points[0];
        meridianAtTheTop |= p.y < 12 && p.x < 60;
        for (size_t b = a + 1; b < texts.size(); ++b) {
          const auto& q = texts[b].points[0];
          const float wa = c.TextWidth(texts[a].text), wb = c.TextWidth(texts[b].text);
          const bool overlap = p.x < q.x + wb && q.x < p.x + wa && p.y < q.y + 12 && q.y < p.y + 12;
          EXPECT_FALSE(overlap) << texts[a].text << " and " << texts[b].text << " at width " << width
                                << " step " << i;
        }
      }
      topLeftCorners += meridianAtTheTop;
    }
  }
  EXPECT_GT(topLeftCorners, 0);  // the sweep did put a meridian's label in the corner
}
