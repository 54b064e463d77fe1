// Chart objects: attributes, geometry, track operations and what each object draws.

#include <gtest/gtest.h>

#include "chart/cht_chart.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart/cht_number_forms.h"
#include "chart/cht_track.h"
#include "chart/marcador_de_posicao.h"
#include "recording_canvas.h"
#include "util/date_time.h"
#include "util/errors.h"

using namespace chart;

namespace {
struct TTestChart {
  TRecordingCanvas canvas{800, 600};
  TChtChart chart;
  TTestChart(double latC = 0, double lonC = 0, double width = 40) {
    chart.Canvas = &canvas;
    chart.Escala.W = 800;
    chart.Escala.H = 600;
    chart.Escala.InitEscala({latC, lonC}, width);
  }
};
}  // namespace

TEST(ChartObjects, AttributesFollowTheirKeysAndDefaults) {
  TChtRoute r(nullptr);
  r.ReadAtribute("visible");  // no "=": nothing happens
  EXPECT_TRUE(r.fVisible);
  r.ReadAtribute("visible=");
  EXPECT_FALSE(r.fVisible);
  r.ReadAtribute("VISIBLE=True");
  EXPECT_TRUE(r.fVisible);
  r.ReadAtribute("Color=$0012AB34");
  EXPECT_EQ(r.Color, 0xFF12AB34u);  // a route's colour is always opaque
  r.ReadAtribute("alpha=x");
  EXPECT_EQ(r.fAlpha, 25);
  r.ReadAtribute("boatshape=TriMaran");
  EXPECT_EQ(r.fBoatShape, bsTrimaran);

  TChtCircle c(nullptr, 0, 0, 1, 1);
  c.ReadAtribute("color=$0012AB34");
  EXPECT_EQ(c.Color, 0x0012AB34u);  // a circle keeps the value as read
  c.ReadAtribute("color=zz");
  EXPECT_EQ(c.Color, 0xFFFFFFFFu);

  TChtTrack t(nullptr);
  t.ReadAtribute("gpstrack=TRUE");
  EXPECT_TRUE(t.IsGPSTrack);
  t.ReadAtribute("color=$FF010203");  // a track hands the route's keys on
  EXPECT_EQ(t.Color, 0xFF010203u);

  TChtIsochroneSet iso(nullptr);
  iso.ReadAtribute("LineIndex=0,1,x,2,-1,");
  EXPECT_EQ(iso.fLineIndex, (std::vector<int32_t>{0, 1, 2, -1}));
}

TEST(ChartObjects, ScaleAlphaAndIconLookup) {
  EXPECT_EQ(ScaleAlpha(0xFF123456, 220), 0xDB123456u);
  EXPECT_EQ(ScaleAlpha(0x80123456, 300), 0x7F123456u);
  EXPECT_EQ(ScaleAlpha(0xFF123456, -1), 0x00123456u);
  ClearIconBitmaps();
  EXPECT_EQ(IconBitmapIndex("DEST"), -1);  // nothing registered: no icon
  for (int i = 0; i < 17; ++i) RegisterIconBitmap();
  EXPECT_EQ(IconBitmapIndex("DEST"), 9);
  EXPECT_EQ(IconBitmapIndex("dest"), 0);  // case-sensitive: unknown gives BOAT's bitmap
  EXPECT_EQ(IconBitmapIndex(""), 0);
  EXPECT_EQ(IconBitmapIndex("X"), 6);
}

TEST(ChartObjects, PointListAccessorsAndNearestPoint) {
  TTestChart t;
  TChtRoute r(&t.chart);
  EXPECT_THROW(r.GetLatitude(0), Exception);
  r.InsertPoint(1, 2, 0, "a");
  r.InsertPoint(1, 2, 0, "b");  // the same screen point: the earlier wins
  r.InsertPoint(-3, 4, 0, "c");
  EXPECT_EQ(r.LatMin, -3);
  EXPECT_EQ(r.LonMax, 4);
  const TChtPoint* a = r.GetItem(0);
  const TScreenPoint at = r.ScreenOf(t.chart, 0);
  EXPECT_EQ(r.AchaPonto(t.chart, at.x + 2, at.y + 3), a);           // 5 pixels city-block
  EXPECT_EQ(r.AchaPonto(t.chart, at.x + 2.1f, at.y + 3), nullptr);  // 5.1
  EXPECT_EQ(r.AchaPonto(t.chart, at.x, at.y)->fpText, "a");
  r.DeletePoint(0);
  EXPECT_EQ(r.GetItem(0)->fpText, "b");
  EXPECT_THROW(r.GetItem(5), Exception);
}

TEST(ChartObjects, TrackSearchesTrimAndOptimize) {
  TChtTrack t(nullptr);
  const TDateTime t0 = EncodeDateTime(2026, 12, 19, 0, 0, 0);
  // Due north along the meridian at 6 knots: 0.1 degree per hour.
  for (int i = 0; i < 6; ++i) t.InsertPoint(10 + 0.1 * i, 30, t0 + i / 24.0, i == 3 ? "x" : "");
  EXPECT_EQ(t.findFirstPointAfter(t0 - 1), t.GetItem(1));  // never the first point
  EXPECT_EQ(t.findPoint(t0 + 2 / 24.0), t.GetItem(2));
  EXPECT_EQ(t.findPointIndexByPosition(10.2, 30), 2);
  EXPECT_NEAR(t.calcCourse(t.GetItem(1)), 0, 1e-9);
  EXPECT_EQ(t.calcCourse(t.GetItem(0)), -1);

  std::unique_ptr<TChtTrack> straight = t.Clone();
  for (auto& p : straight->Pontos) p->fpText.clear();
  EXPECT_EQ(straight->OptimizeTrack(), 4);  // first and last remain
  EXPECT_EQ(straight->Count(), 2);

  EXPECT_EQ(t.OptimizeTrack(), 2);  // the point whose text changes, and the one after, stay
  EXPECT_EQ(t.Count(), 4);

  t.TrimTrackAtPosition(1, 1);  // not in the track
  EXPECT_EQ(t.Count(), 4);
  t.TrimTrackAtPosition(10, 30);
  EXPECT_EQ(t.Count(), 0);
}

TEST(ChartObjects, SegmentsAcrossTheDateLineAreDrawnInTwoPieces) {
  struct Case {
    const char* what;
    double lonA, lonB, lonC;
    size_t lines;
  } cases[] = {
      {"170 W to 170 E", 170, -170, 180, 2},
      {"80 W to 80 E, over Greenwich", 80, -80, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestChart t(0, c.lonC, 200);
    TChtRoute r(&t.chart);
    r.InsertPoint(5, c.lonA, 0, "");
    r.InsertPoint(-5, c.lonB, 0, "");
    r.Draw(t.chart, true);
    EXPECT_EQ(t.canvas.Count(TDrawnItem::Line), c.lines);
  }
}

TEST(ChartObjects, IsochroneSetDrawsOnePolylinePerIsochrone) {
  TTestChart t(0, 0, 10);
  TChtIsochroneSet iso(&t.chart);
  iso.fShowText = true;
  for (int i = 0; i < 5; ++i) iso.InsertPoint(0.5 * i - 1, 0.5 * i - 1, 0, "p" + std::to_string(i));
  iso.fLineIndex = {0, 1, 2, -1, 3, 4};
  iso.Draw(t.chart, true);
  const auto lines = t.canvas.Of(TDrawnItem::Line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].stroke, lines[1].stroke);
  EXPECT_NE(lines[1].stroke, lines[2].stroke);  // the second isochrone in the next colour
  EXPECT_EQ(t.canvas.Count(TDrawnItem::Ellipse), 3u);  // first points of each get no dot
  std::vector<std::string> texts;
  for (const auto& x : t.canvas.Of(TDrawnItem::Text)) texts.push_back(x.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"p0", "p1", "p3"}));  // last points get none
}

TEST(ChartObjects, RangeRingStepsFollowTheRadius) {
  TTestChart t(0, 0, 10);
  TChtCircle c25(&t.chart, 0, 0, 25, 1);
  EXPECT_EQ(c25.RingPoints(t.chart, 25).size(), 73u);
  TChtCircle c10(&t.chart, 0, 0, 10, 1);
  EXPECT_EQ(c10.RingPoints(t.chart, 10).size(), 37u);
  c10.fNumCircles = 3;
  c10.fEmphasizeEach = 2;
  c10.Draw(t.chart, true);
  const auto rings = t.canvas.Of(TDrawnItem::Polygon);
  ASSERT_EQ(rings.size(), 4u);  // centre ring and three
  EXPECT_EQ(rings[1].stroke >> 24, uint32_t(ScaleAlpha(0xFFFFFFFF, 128) >> 24));
  EXPECT_EQ(rings[2].stroke >> 24, uint32_t(ScaleAlpha(0xFFFFFFFF, (128 + 255) / 2) >> 24));
}

TEST(ChartObjects, AnimatedTrackStopsAtItsInterpolatedHead) {
  TTestChart t(0, 0, 10);
  TChtTrack tr(&t.chart);
  const TDateTime t0 = 46000;
  for (int i = 0; i < 4; ++i) tr.InsertPoint(0, -i * 1.0, t0 + i / 24.0, "");
  tr.fTrackTime = t0 + 1.5 / 24.0;
  tr.Draw(t.chart, true);
  EXPECT_EQ(t.canvas.Count(TDrawnItem::Line), 2u);
  ASSERT_TRUE(tr.fAnimPosition);
  EXPECT_NEAR(tr.fAnimPosition->Lon, -1.5, 1e-9);
}

TEST(ChartObjects, CoastlinePolygonsBecomeChartPolygons) {
  TGSHHSPolygon p;
  p.Name = "P7";
  p.Color = p.BGColor = 0xFFCD853F;
  p.InsertPoint(1, 2);
  p.InsertPoint(3, 4);
  p.InsertPoint(1, 5);
  const int before = TChtPolygon::LiveCount();
  {
    auto objects = CoastlineToChartObjects({p}, nullptr);
    ASSERT_EQ(objects.size(), 1u);
    auto* poly = dynamic_cast<TChtPolygon*>(objects[0].get());
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->Name, "P7");
    EXPECT_EQ(poly->BGColor, 0xFFCD853Fu);
    EXPECT_EQ(poly->Count(), 3);
    EXPECT_EQ(poly->LatMax, 3);
    EXPECT_EQ(TChtPolygon::LiveCount(), before + 1);
  }
  EXPECT_EQ(TChtPolygon::LiveCount(), before);
}

TEST(ChartObjects, TransportShiftsPointsAndTrackTimes) {
  TTestChart t;
  TChtTrack tr(&t.chart);
  tr.InsertPoint(1, 179.5, 46000, "");
  tr.InsertPoint(2, 179.8, 46001, "");
  tr.Transport(&t.chart, 0.5, 1, 0.25);
  EXPECT_DOUBLE_EQ(tr.GetLatitude(0), 1.5);
  EXPECT_DOUBLE_EQ(tr.GetLongitude(1), 180.8);  // the points are not normalised
  EXPECT_DOUBLE_EQ(tr.LonMax, -179.2);          // the box is
  EXPECT_DOUBLE_EQ(tr.TrackTimeFin(), 46001.25);
  float x, y;
  t.chart.Escala.World2Screen({1.5, 180.5}, x, y);
  EXPECT_FLOAT_EQ(tr.ScreenOf(t.chart, 0).x, x);  // and the view places them anew
}

TEST(ChartObjects, InViewKeepsHalfADegreeAroundTheView) {
  TTestChart t(0, 0, 10);  // longitudes -5..5, latitudes about -3.75..3.75
  struct Case {
    const char* what;
    double lat, lon;
    bool inView;
  } cases[] = {
      {"inside", 1, 1, true},
      {"just past the west edge, within the margin", 0, 5.4, true},
      {"beyond the margin", 0, 5.6, false},
      {"far north", 10, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TChtRoute r(&t.chart);
    r.InsertPoint(c.lat, c.lon, 0, "");
    EXPECT_EQ(r.InChartView(t.chart), c.inView);
  }
  TChtCircle ring(&t.chart, 60, 100, 1, 1);
  EXPECT_TRUE(ring.InChartView(t.chart));  // circles always are
}

TEST(ChartObjects, PointTextFieldsAndCourse) {
  TChtPoint p;
  p.fpText = "tws=12.5 twa=45/sail=Jib";
  EXPECT_EQ(p.getValueOfTextVar("tws"), "12.5");
  EXPECT_EQ(p.getValueOfTextVar("twa"), "45");
  EXPECT_EQ(p.getValueOfTextVar("sail"), "Jib");
  EXPECT_EQ(p.getValueOfTextVar("cog"), "");
  double cog = -1, dist = -1;
  EXPECT_FALSE(p.CourseDistanceTo(90, 0, cog, dist));  // towards the pole: undefined
  EXPECT_EQ(cog, -1);
  ASSERT_TRUE(p.CourseDistanceTo(1, 0, cog, dist));
  EXPECT_NEAR(cog, 0, 1e-9);
  EXPECT_NEAR(dist, 60, 1e-9);

  TChtRoute r(nullptr);
  double c, d;
  EXPECT_TRUE(r.GetCouseAndDistance(c, d));
  EXPECT_EQ(d, 0);
  r.SetPointsByArray({{0, 0}, {-1.0f, 0}});  // x = longitude: one degree east
  EXPECT_TRUE(r.GetCouseAndDistance(c, d));
  EXPECT_NEAR(c, 90, 1e-6);
  EXPECT_NEAR(d, 60, 1e-4);
}

TEST(ChartObjects, MarkerDrawsItsStyleOnlyWithACourse) {
  TTestChart t;
  TMarcadorDePosicao m(&t.chart, 0, 0, 20, msBOAT);
  const TScreenPoint centre{100, 50};
  EXPECT_EQ(m.GlyphOutline(centre).size(), 4u);  // no course yet: the square
  m.fCourseAvailable = true;
  EXPECT_EQ(m.GlyphOutline(centre).size(), 9u);
  m.fCourse = 90;
  const auto bow = m.GlyphOutline(centre)[0];
  EXPECT_NEAR(bow.x - centre.x, 10, 1e-4);  // heading east: the bow points right
  EXPECT_NEAR(bow.y - centre.y, 0, 1e-4);
  m.Draw(t.chart, true);
  EXPECT_EQ(t.canvas.Count(TDrawnItem::Polygon), 1u);
  EXPECT_EQ(t.canvas.Count(TDrawnItem::Line), 2u);  // the centre cross
}

TEST(ChartObjects, RoutePointsWithinAPixelAreLeftOutButTheLastIsDrawn) {
  TTestChart t(0, 0, 8);  // 100 pixels per degree of longitude
  TChtRoute r(&t.chart);
  for (int i = 0; i <= 50; ++i) r.InsertPoint(0, -0.001 * i, 0, "");  // 0.1 pixel steps
  r.InsertPoint(1, -0.05, 0, "");                                      // 100 pixels north
  r.InsertPoint(1, -0.0505, 0, "end");                                 // half a pixel on
  r.Draw(t.chart, true);
  const auto lines = t.canvas.Of(TDrawnItem::Line);
  // 5 pixels east in pieces of a pixel or more, then north, then the last point: about 7
  // segments where every point would give 52.
  ASSERT_GE(lines.size(), 6u);
  ASSERT_LE(lines.size(), 8u);
  float ex, ey;
  t.chart.Escala.World2Screen({1.0, -0.0505}, ex, ey);
  EXPECT_FLOAT_EQ(lines.back().points[1].x, ex);
  EXPECT_FLOAT_EQ(lines.back().points[1].y, ey);
  // Every drawn vertex is a route point: nothing is moved, only left out.
  for (const auto& l : lines)
    EXPECT_NE(r.AchaPonto(t.chart, l.points[1].x, l.points[1].y), nullptr);
}

TEST(ChartObjects, TheEndBoatIsOutlinedInTheTrackColourWithSailsInTheHullColour) {
  // The hull's and the sails' colours were swapped.
  TTestChart t(0, 0, 8);
  TChtTrack track(&t.chart);
  track.Color = 0xFF3366CC;
  track.fShowBoat = true;
  track.InsertPoint(0, 0, 46000, "");
  track.InsertPoint(0.5, -0.5, 46000.1, "");
  track.BoatPt = std::make_unique<TBoatPoint>();
  track.BoatPt->uWindDir = 90;
  track.Draw(t.chart, true);
  const uint32_t hull = ScaleAlpha(track.Color, 220);
  std::vector<TDrawnItem> polys = t.canvas.Of(TDrawnItem::Polygon);
  ASSERT_GE(polys.size(), 2u);  // the hull, then the sails
  EXPECT_EQ(polys[0].stroke, track.Color);
  EXPECT_EQ(polys[0].fill, ScaleAlpha(hull, 64));
  for (size_t i = 1; i < polys.size(); ++i) EXPECT_EQ(polys[i].stroke, hull) << i;
}

// A view keeps a list's screen places while the list and the view's scale stay: the places must
// be where the scale puts the points after every kind of change, never those of another list or
// of the list before it changed.
TEST(ChartPlacement, PlacesFollowTheListsChangesTheScaleAndNeverAnotherList) {
  TTestChart t(-23, 45, 4);
  TChartPlacement& places = t.chart.Places();
  auto expectFresh = [&](const TChtRoute& r, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_GT(r.Count(), 0);
    for (int i = 0; i < r.Count(); ++i) {
      float x, y;
      t.chart.Escala.World2Screen({r.GetLatitude(i), r.GetLongitude(i)}, x, y);
      const TScreenPoint s = r.ScreenOf(t.chart, size_t(i));
      EXPECT_NEAR(s.x, x, 1e-4) << i;
      EXPECT_NEAR(s.y, y, 1e-4) << i;
    }
  };
  TChtRoute r(&t.chart);
  for (int i = 0; i < 200; ++i) r.InsertPoint(-24 + i * 0.01, 46 - i * 0.01, 0, "");
  expectFresh(r, "first placing");
  const uint64_t placed = places.PlacedPoints();
  // Pans across and on a diagonal (which moves the standard parallel, and with it the pixels per
  // degree of latitude, by far) only shift the places; a zoom places them again.
  t.chart.Escala.PanPixels(400, 300, 437, 300);
  expectFresh(r, "pan across");
  t.chart.Escala.PanPixels(400, 300, 380, -900);
  expectFresh(r, "pan on a diagonal");
  EXPECT_EQ(places.PlacedPoints(), placed);
  t.chart.Escala.ZoomAt(1.5, 100, 100);
  expectFresh(r, "zoom");
  EXPECT_GT(places.PlacedPoints(), placed);
  // Every change of the points through the list's operations.
  r.Transport(&t.chart, 0.1, -0.2, 0);
  expectFresh(r, "transport");
  r.DeleteLast();
  expectFresh(r, "delete last");
  r.DeletePoint(3);
  expectFresh(r, "delete a point");
  r.SetPointsByArray({{-45.5f, -23.2f}, {-45.0f, -22.9f}});
  expectFresh(r, "new points, fewer");
  // A point moved in place is placed anew once the list is told.
  r.GetItem(0)->Lat += 0.3;
  r.PositionsChanged();
  expectFresh(r, "moved in place");
  // Lists made and dropped one after another, often at one address: each has its own places.
  for (int k = 0; k < 20; ++k) {
    auto other = std::make_unique<TChtRoute>(&t.chart);
    other->InsertPoint(-23 + k * 0.05, 45 + k * 0.03, 0, "");
    expectFresh(*other, "a new list");
    places.EndPass();
  }
}
