// The chart control: the order of its layers, the kept bitmap, overlays, state and operations.

#include <gtest/gtest.h>

#include <QSettings>
#include <QWindow>
#include <QTemporaryDir>
#include <stdexcept>

#include "chart/recording_canvas.h"
#include "chart/ui/qpainter_canvas.h"
#include "chart_fixture.h"

using namespace chart;

namespace {

struct TShownChart {
  QApplication& app = TestApp();
  TfmxLogCarta carta;
  TShownChart(int w = 400, int h = 300) {
    carta.resize(w, h);
    carta.SetScreenScale(1);
    carta.show();
    // The window must be exposed before a repaint paints.
    for (int i = 0; i < 50 && !carta.windowHandle()->isExposed(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    carta.InitEscala({-23, 45}, 6);
    QApplication::processEvents();
  }
};

uint32_t Rgb(uint32_t c) { return c & 0x00FFFFFF; }

// The index of the first item matching the test, or -1.
template <class F>
int FirstIndex(const std::vector<TDrawnItem>& items, F f) {
  for (size_t i = 0; i < items.size(); ++i)
    if (f(items[i])) return int(i);
  return -1;
}

}  // namespace

TEST(ChartControl, DrawsTheLayersInOrder) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  c.SetShowGrid(true);
  c.Model().SetCoastline(crLow, IslandCoast(-23.5, 45.5, -23.2, 45.8));
  c.Model().SetCoastline(crIntermediate, IslandCoast(-23.5, 45.5, -23.2, 45.8));
  c.Model().SetWindCube(SmallCube(-24, 44));
  c.Model().buildWindgridFromCube();
  TWindDisplay d = c.Model().WindDisplay();
  d.fWindArrowMode = wamLine;
  d.fUseColorGradient = false;
  d.fWindField = false;
  c.Model().SetWindDisplay(d);
  auto route = std::make_unique<TChtRoute>(&c.Model().Chart());
  route->Color = 0xFF112233;
  route->InsertPoint(-23.0, 45.0, 0, "");
  route->InsertPoint(-22.8, 44.8, 0, "");
  c.Model().Document().Routes.push_back(std::move(route));
  c.Model().AddPointToTrack("T", false, 1.0, -23.1, 45.1, "", 0xFF445566);
  c.Model().AddPointToTrack("T", false, 2.0, -22.9, 44.9, "", 0xFF445566);
  c.Model().InsertMark("M", -23.0, 45.2, 3);
  c.Model().CurrentRoute()->Color = 0xFF778899;
  c.Model().CurrentRoute()->InsertPoint(-23.3, 45.3, 0, "");
  c.Model().CurrentRoute()->InsertPoint(-23.2, 45.4, 0, "");

  TRecordingCanvas rec(400, 300);
  c.DrawLayers(rec, true);
  const auto& it = rec.Items;
  ASSERT_FALSE(it.empty());
  // The sea first, over the whole canvas.
  EXPECT_EQ(it[0].kind, TDrawnItem::Polygon);
  EXPECT_EQ(it[0].fill, kDefaultSeaColor);
  const int land = FirstIndex(it, [](const TDrawnItem& i) {
    return i.kind == TDrawnItem::Polygon && i.fill == kDefaultLandColor;
  });
  const int wind = FirstIndex(it, [](const TDrawnItem& i) {
    return i.kind == TDrawnItem::Line && Rgb(i.stroke) == 0xFFFFFF;
  });
  const int routes = FirstIndex(it, [](const TDrawnItem& i) { return Rgb(i.stroke) == 0x112233; });
  const int tracks = FirstIndex(it, [](const TDrawnItem& i) { return Rgb(i.stroke) == 0x445566; });
  const int marks = FirstIndex(it, [](const TDrawnItem& i) { return i.kind == TDrawnItem::Icon; });
  const int grid = FirstIndex(it, [](const TDrawnItem& i) {
    return i.kind == TDrawnItem::Line && Rgb(i.stroke) == 0xC0C0C0;
  });
  const int edited = FirstIndex(it, [](const TDrawnItem& i) { return Rgb(i.stroke) == 0x778899; });
  for (int i : {land, wind, routes, tracks, marks, grid, edited}) ASSERT_GE(i, 0);
  EXPECT_LT(0, land);
  EXPECT_LT(land, wind);
  EXPECT_LT(wind, routes);
  EXPECT_LT(routes, tracks);
  EXPECT_LT(tracks, marks);
  EXPECT_LT(marks, grid);
  EXPECT_LT(grid, edited);
}

TEST(ChartControl, RedrawsTheBitmapOnlyAfterAChange) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  c.repaint();
  const int full = c.FullRedrawCount(), shown = c.PresentCount();
  c.repaint();
  c.repaint();
  EXPECT_EQ(c.FullRedrawCount(), full);
  EXPECT_EQ(c.PresentCount(), shown + 2);
  // A change of content or of scale redraws once.
  c.Model().SetSeaColor(0xFF204060);
  c.repaint();
  c.repaint();
  EXPECT_EQ(c.FullRedrawCount(), full + 1);
  c.Model().SetSeaColor(0xFF204060);  // the same colour: nothing to redraw
  c.repaint();
  EXPECT_EQ(c.FullRedrawCount(), full + 1);
  c.DoZoomIn();
  c.repaint();
  EXPECT_EQ(c.FullRedrawCount(), full + 2);
}

TEST(ChartControl, AResizeRedrawsOnTheSeaColour) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  c.repaint();
  const int full = c.FullRedrawCount();
  c.resize(500, 320);
  c.repaint();
  EXPECT_EQ(c.FullRedrawCount(), full + 1);
  EXPECT_EQ(c.Bitmap().size(), QSize(500, 320));
  EXPECT_EQ(c.Bitmap().pixel(250, 5), kDefaultSeaColor);
  // At a device pixel ratio of 2 the bitmap holds twice the pixels each way.
  c.SetScreenScale(2);
  c.repaint();
  EXPECT_EQ(c.Bitmap().size(), QSize(1000, 640));
}

TEST(ChartControl, OverlaysPaintOverTheKeptBitmapWithoutARedraw) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  c.repaint();
  const int full = c.FullRedrawCount();
  c.SetRubberBand(true, QPointF(10, 100), QPointF(300, 100));
  c.SetMeasureHint("12.5 nm", QPointF(50, 50), true);
  const QImage shot = c.grab().toImage();
  EXPECT_EQ(c.FullRedrawCount(), full);
  EXPECT_EQ(shot.pixel(150, 100), 0xFFFFFF00u);   // the yellow rubber band
  EXPECT_NE(c.Bitmap().pixel(150, 100), 0xFFFFFF00u);  // not in the bitmap
  c.SetRubberBand(false);
  EXPECT_EQ(c.grab().toImage().pixel(150, 100), c.Bitmap().pixel(150, 100));
  EXPECT_EQ(c.FullRedrawCount(), full);
}

TEST(ChartControl, StateRoundTripsThroughTheChartSection) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath("state.ini");
  {
    TfmxLogCarta a;
    TWindDisplay d = a.Model().WindDisplay();
    d.fWindArrowMode = wamLine;
    d.fWindArrowTexts = WatBit(watWindDir) | WatBit(watPressure);
    d.fWindArrowSizeFactor = 2.25f;
    d.fWindGridAlpha = 77;
    d.fWindsPaintRectangle = true;
    d.fWindOutlines = false;
    d.fWindField = false;
    d.fWindShowGrids = false;
    a.Model().SetWindDisplay(d);
    a.SetShowGrid(true);
    QSettings s(file, QSettings::IniFormat);
    a.SavePropsToIni(s);
  }
  QSettings s(file, QSettings::IniFormat);
  EXPECT_TRUE(s.childGroups().contains("Chart"));
  TfmxLogCarta b;
  b.ReadPropsFromIni(s);
  const TWindDisplay& d = b.Model().WindDisplay();
  EXPECT_EQ(d.fWindArrowMode, wamLine);
  EXPECT_EQ(d.fWindArrowTexts, WatBit(watWindDir) | WatBit(watPressure));
  EXPECT_FLOAT_EQ(d.fWindArrowSizeFactor, 2.25f);
  EXPECT_EQ(d.fWindGridAlpha, 77);
  EXPECT_TRUE(d.fWindsPaintRectangle);
  EXPECT_FALSE(d.fWindOutlines);
  EXPECT_FALSE(d.fWindField);
  EXPECT_FALSE(d.fWindShowGrids);
  EXPECT_TRUE(b.ShowGrid());
  // Missing keys keep the current values; a mode out of range (an edited file) too.
  QSettings empty(dir.filePath("none.ini"), QSettings::IniFormat);
  empty.setValue("Chart/WindArrowMode", 9);
  TfmxLogCarta c;
  c.ReadPropsFromIni(empty);
  EXPECT_EQ(c.Model().WindDisplay().fWindArrowMode, wanBarb);
  EXPECT_EQ(c.Model().WindDisplay().fWindGridAlpha, 192);
}

TEST(ChartControl, InsertTrackPointRules) {
  TestApp();
  TfmxLogCarta c;
  ASSERT_TRUE(c.Model().AddPointToTrack("B", true, 10.0, -23, 45, "", 0xFF00FF00));
  TChtTrack* t = c.Model().FindTrack("b");  // names compare ignoring case
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(c.Model().InsertTrackPoint(t, -23.1, 45, "", 10.0, false));  // same time
  EXPECT_FALSE(c.Model().InsertTrackPoint(t, -23, 45, "", 11.0, false));    // same position
  EXPECT_FALSE(c.Model().InsertTrackPoint(t, NAN, 45, "", 12.0, false));
  EXPECT_TRUE(c.Model().InsertTrackPoint(t, -23.1, 45, "", 11.0, false));
  EXPECT_EQ(t->Count(), 2);
  EXPECT_FLOAT_EQ(c.Model().GPSLat(), -23.0f);  // only own-boat points move it
  TChtTrack stray(&c.Model().Chart());
  try {
    c.Model().InsertTrackPoint(&stray, 0, 0, "", 1, false);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid Track.");
  }
  // The track being edited takes points too.
  EXPECT_TRUE(c.Model().InsertTrackPoint(c.Model().CurrentTrack(), 1, 1, "", 1, false));
}

TEST(ChartControl, ClearTracksNamesTheNewTrackWithTheFirstFreeNumber) {
  TestApp();
  TfmxLogCarta c;
  for (const char* n : {"Track1", "Track2", "Track4"})
    c.Model().AddPointToTrack(n, false, 1, 0, 0, "", 0);
  c.Model().ClearTracks();
  EXPECT_EQ(c.Model().CurrentTrack()->Name, "Track3");
  EXPECT_TRUE(c.Model().Document().Tracks.empty());
  EXPECT_TRUE(c.Model().TracksChanged);
}

TEST(ChartControl, SmallOperations) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  // No own-boat position yet: centring on it does nothing.
  c.CenterAtGPSLastKnownPosition();
  EXPECT_DOUBLE_EQ(c.CenterLat(), -23);
  c.Model().SetTWSDecimalPlaces(3);
  EXPECT_EQ(c.Model().TWSDecimalPlaces(), 1);
  c.Model().SetTWSDecimalPlaces(2);
  EXPECT_EQ(c.Model().TWSDecimalPlaces(), 2);
  // Marks: a name replaces its mark; a prefix removes its family.
  c.Model().InsertMark("TARV_1", -23, 45, 1);
  c.Model().InsertMark("TARV_1", -23.5, 45, 1);
  c.Model().InsertMark("TARV_2", -23, 45.5, 1);
  c.Model().InsertMark("Home", -23, 46, 0);
  EXPECT_EQ(c.Model().Document().Objetos.size(), 3u);
  EXPECT_NEAR(c.Model().FindMark("tarv_1")->getLatC(), -23.5, 1e-9);
  c.Model().DeleteMarksStartedBy("TARV_");
  ASSERT_EQ(c.Model().Document().Objetos.size(), 1u);
  EXPECT_EQ(c.Model().Document().Objetos[0]->Name, "Home");
}

TEST(ChartControl, AGestureStepKeepsThePositionUnderTheFingers) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  const TLatLon p0 = c.ScreenToLatLon(QPointF(100, 80));
  // A pinch that doubles the finger distance while moving from (100, 80) to (220, 150).
  c.GestureStep(QPointF(100, 80), 1, QPointF(220, 150), 2);
  EXPECT_NEAR(c.WidthDeg(), 3, 1e-9);
  const QPointF at = c.LatLonToScreen(p0);
  EXPECT_NEAR(at.x(), 220, 1e-6);
  EXPECT_NEAR(at.y(), 150, 1e-6);
  // A pan step keeps the width.
  c.GestureStep(QPointF(10, 10), 1, QPointF(60, 30), 1);
  EXPECT_NEAR(c.WidthDeg(), 3, 1e-9);
}

TEST(ChartControl, DrawsTheCoastAtTheResolutionTheViewNeeds) {
  TShownChart t;
  TfmxLogCarta& c = t.carta;
  for (TCoastResolution r : {crHigh, crIntermediate, crLow})
    c.Model().SetCoastline(r, IslandCoast(-23.5, 45.5, -23.2, 45.8));
  const struct { double width; TCoastResolution res; } cases[] = {
      {4, crHigh}, {12, crIntermediate}, {40, crLow}};
  for (const auto& k : cases) {
    c.InitEscala({-23, 45}, k.width);
    c.repaint();
    EXPECT_EQ(c.DrawnResolution(), k.res) << k.width;
  }
  // Up close the drawing copy is reused while the view stays inside it.
  c.InitEscala({-23.3, 45.6}, 1);
  c.repaint();
  const int32_t v = c.CacheVersion();
  c.InitEscala({-23.31, 45.62}, 1);
  c.repaint();
  EXPECT_EQ(c.CacheVersion(), v);
}

TEST(QPainterCanvas, SmallRingsLandWhereTheyAreAsked) {
  TestApp();
  for (qreal dpr : {1.0, 2.0}) {
    QImage img(int(40 * dpr), int(40 * dpr), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::black);
    QPainter p(&img);
    TQPainterCanvas canvas(p, 40, 40, nullptr, false);
    chart::IChtCanvas& c = canvas;
    c.SetStroke(0xFFFFFFFF, 1);
    c.DrawEllipse(18, 8, 22, 12, false, true);  // a ring of radius 2 about (20, 10)
    c.SetFill(0xFFFF0000);
    c.DrawEllipse(9, 29, 11, 31, true, false);  // a dot about (10, 30)
    p.end();
    const auto at = [&](int x, int y) { return img.pixel(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(20, 10), 0xFF000000u) << dpr;  // the ring is hollow
    EXPECT_EQ(at(30, 10), 0xFF000000u) << dpr;
    int lit = 0;
    for (int y = 7; y <= 13; ++y)
      for (int x = 17; x <= 23; ++x) lit += at(x, y) == 0xFFFFFFFFu;
    EXPECT_GE(lit, 6) << dpr;
    EXPECT_EQ(qRed(at(10, 30)), 255) << dpr;
    EXPECT_EQ(at(16, 30), 0xFF000000u) << dpr;
  }
}
