// Boat glyphs: hull geometry, sail side and trim, which arcs are drawn, the boat point's text.

#include <gtest/gtest.h>

#include <cmath>

#include "chart/mini_boat.h"
#include "recording_canvas.h"

using namespace chart;

namespace {
// The hull polygon's mean x across the boat, in boat lengths, for a boat heading up the screen.
double MeanAcross(const std::vector<TScreenPoint>& poly, double L) {
  double s = 0;
  for (const auto& p : poly) s += p.x;
  return s / poly.size() / L;
}
}  // namespace

TEST(MiniBoat, DefaultsAndHullShapes) {
  TMiniBoat b;
  EXPECT_EQ(b.fBoatLen, 10.0);
  EXPECT_EQ(b.fCourse, 0);
  EXPECT_EQ(b.fBoatShape, bsMonohull);
  EXPECT_FALSE(b.fDrawCenterAxis);
  EXPECT_EQ(b.HullPolygons().size(), 1u);
  EXPECT_EQ(b.HullPolygons()[0].size(), 9u);

  b.fBoatLen = 100;
  b.fBoatShape = bsCatamaran;
  auto cat = b.HullPolygons();
  ASSERT_EQ(cat.size(), 3u);
  EXPECT_EQ(cat[1].size(), 5u);  // the bridge deck
  // Floats centred 0.225 L either side: the profile's offset is scaled by the width factor.
  EXPECT_NEAR(cat[0][0].x / 100, 0.225, 1e-6);
  EXPECT_NEAR(cat[2][0].x / 100, -0.225, 1e-6);
  b.fBoatShape = bsTrimaran;
  auto tri = b.HullPolygons();
  ASSERT_EQ(tri.size(), 3u);
  EXPECT_NEAR(tri[0][0].x / 100, 0.24, 1e-6);
  EXPECT_NEAR(MeanAcross(tri[1], 100), 0, 1e-6);
}

TEST(MiniBoat, SailSideAndTrim) {
  // DrawSailSet is given the wind direction minus 180; w below is that plus 180.
  struct Case {
    const char* what;
    int32_t wind;
    double course;
    int side;
  } cases[] = {
      {"w - course = -190 becomes 170: starboard", 190, 200, 1},
      {"w - course = 190: port", 20, 10, -1},
      {"w - course = 0: starboard", 270, 90, 1},
      {"w - course = 180: starboard", 90, 90, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TMiniBoat::SailSide(c.wind, c.course), c.side);
  }
  EXPECT_EQ(TMiniBoat::BaseTrimAngle(0, 0), -10);  // twa 0
  EXPECT_EQ(TMiniBoat::BaseTrimAngle(180, 0), 50);  // twa 180
}

TEST(MiniBoat, ShortArcsAreNotDrawn) {
  TRecordingCanvas c(800, 600);
  TMiniBoat b;
  b.fBoatLen = 90;
  b.fCenterX = 400;
  b.fCenterY = 300;
  b.DrawSailSet(c, 0xFFFFFFFF, 0x40FFFFFF, SailBit(sailMain) | SailBit(sailLightSpy), 180);
  // The light spinnaker (110 degrees, 0.9 L) reaches 100 pixels, the main (48, 1.28 L) not:
  // one sail polygon and the mast.
  EXPECT_EQ(c.Count(TDrawnItem::Polygon) + c.Count(TDrawnItem::Ellipse), 2u);
  const auto polys = c.Of(TDrawnItem::Polygon);
  ASSERT_FALSE(polys.empty());
  EXPECT_TRUE(polys[0].filled);
  EXPECT_GT(polys[0].points.size(), 8u);  // flattened to a smooth arc

  TRecordingCanvas m;
  b.DrawSailSet(m, 0xFFFFFFFF, 0, 0, 180);
  EXPECT_EQ(m.Count(TDrawnItem::Ellipse), 1u);  // only the mast
  EXPECT_EQ(m.Count(TDrawnItem::Polygon), 0u);
}

TEST(MiniBoat, ArcBeyondOneEdgeDrawsNothing) {
  TRecordingCanvas c(100, 100);
  std::vector<TScreenPoint> chain;
  BuildEllipseArc({500, 50}, chain, 0, 2, 60, 60);
  ASSERT_EQ((chain.size() - 1) % 3, 0u);
  DrawEllipseArc(c, chain, 0xFFFFFFFF, true);
  EXPECT_EQ(c.Items.size(), 0u);
  chain.clear();
  BuildEllipseArc({50, 50}, chain, 0, 2, 60, 60);
  DrawEllipseArc(c, chain, 0xFFFFFFFF, true);
  EXPECT_EQ(c.Items.size(), 1u);
}

TEST(BoatPoint, TextAndAssign) {
  TBoatPoint p;
  p.uBoatSpeed = 5.2;
  p.uWindAngle = 45;
  p.uWindSpeed = 12;
  p.uClassif = 3;
  p.uSailNumber = 1;
  EXPECT_EQ(p.Text().rfind("bs=5.20 twa=45 tws=12.00 /n pos=3 sail=", 0), 0u);
  EXPECT_EQ(p.Text().find("twd="), std::string::npos);
  p.uWindDir = 225;
  const std::string t = p.Text();
  EXPECT_EQ(t.substr(t.size() - 8), " twd=225");

  p.uBoat = std::make_shared<int>(7);
  TBoatPoint q;
  q.Assign(p);
  EXPECT_EQ(q.uWindDir, 225);
  EXPECT_EQ(q.uBoatSpeed, 5.2);
  EXPECT_FALSE(q.uBoat);
}
