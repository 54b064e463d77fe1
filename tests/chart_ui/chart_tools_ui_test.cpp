// Each chart tool driven with real mouse events on a shown control: the objects made, the
// readout texts, the events raised and the tool switches.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "chart/chart_readouts.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart/tool_polars.h"
#include "chart_fixture.h"
#include "util/great_circle.h"
#include "util/text_forms.h"

using namespace chart;

namespace {

constexpr TDateTime kNow = 46000;

// The same wind everywhere on the view: 12 knots from the north, forecasts 12 hours apart.
std::unique_ptr<TWindCube> NorthWindCube() {
  auto cube = std::make_unique<TWindCube>(21, 21, 3);
  cube->fLatMin = -10;
  cube->fLonMin = -10;
  cube->fGridRes = 1;
  cube->fForecastInterval = 0.5;
  cube->fTimestamp = kNow;
  for (int c = 0; c < 21; ++c)
    for (int r = 0; r < 21; ++r)
      for (int k = 0; k < 3; ++k) {
        TWindCubeNode* n = cube->getCubeNode(c, r, k);
        n->TWS = 12;
        n->TWD = 180;
      }
  cube->fSpaceInterpolationMethod = imBilinear;
  return cube;
}

// A 400 x 300 control showing 10 degrees of longitude about (0, 0), with polars and a clock.
struct TToolChart {
  QApplication& app = TestApp();
  TfmxLogCarta c;
  TToolPolars polars;
  explicit TToolChart(bool bWind = true) {
    c.resize(400, 300);
    c.SetScreenScale(1);
    c.show();
    for (int i = 0; i < 50 && !c.windowHandle()->isExposed(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    c.InitEscala({0, 0}, 10);
    c.Model().WindDisplay().fPolars = &polars;
    if (bWind) c.Model().SetWindCube(NorthWindCube());
    c.Model().SetToolClock(kNow, 0);
    c.repaint();
  }
  QPoint Px(double lat, double lon) const { return c.LatLonToScreen({lat, lon}).toPoint(); }
  void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QTest::mouseClick(&c, b, m, p);
  }
  void Move(QPoint p, Qt::KeyboardModifiers m = {}) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), c.mapToGlobal(QPointF(p)), Qt::NoButton,
                  Qt::NoButton, m);
    QApplication::sendEvent(&c, &e);
  }
  // A double click as the platform delivers it after a first click: the second press comes as
  // the double click, then the release.
  void DoubleClick(QPoint p) {
    Click(p);
    QTest::mouseDClick(&c, Qt::LeftButton, {}, p);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, p);
  }
  void Pos(QPoint p, double& lat, double& lon) const {
    const TLatLon q = c.ScreenToLatLon(QPointF(p));
    lat = q.lat;
    lon = q.lon;
  }
};

std::vector<std::string> Lines(const QString& s) {
  std::vector<std::string> l;
  for (const QString& x : s.split("\r\n")) l.push_back(x.toStdString());
  return l;
}

}  // namespace

TEST(ChartTools, RulerMeasuresInTwoClicksAndTheReadoutTimesOut) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  QString indicated;
  double indicatedCourse = -1;
  c.OnBoatCourseIndicator = [&](const TfmxLogCarta::TBoatCourseIndication& b) {
    indicated = b.tool;
    indicatedCourse = b.course;
  };
  c.SetFerramenta(fcMeasure);
  EXPECT_TRUE(c.MeasureToolHint().Visible());
  const QPoint a = t.Px(0, 0), b = t.Px(0, -1);
  QTest::mousePress(&c, Qt::LeftButton, {}, a);
  EXPECT_TRUE(c.ShowZoomDetail());
  EXPECT_EQ(Lines(c.MeasureToolHint().JoinedText())[0], " 0°00.00'N  0°00.00'W");
  QTest::mouseRelease(&c, Qt::LeftButton, {}, a);
  EXPECT_EQ(c.MeaPtCount(), 1);
  EXPECT_TRUE(c.DrawingRubberBand());
  EXPECT_FALSE(c.ShowZoomDetail());
  t.Move(b);
  EXPECT_EQ(c.MeasureToolHint().JoinedText(),
            "cap= 90° Rng= 60.00 NM\r\n 0°00.00'N  1°00.00'E\r\nsog= 6.0 kn \r\n"
            "wind 12.0 kn 360° twa=90°\r\ntm=0d 10:00:00 SAIL1");
  EXPECT_EQ(indicated, "ruler");
  EXPECT_NEAR(indicatedCourse, 90, 1e-6);
  t.Click(b);
  EXPECT_EQ(c.MeaPtCount(), 2);
  EXPECT_EQ(c.RubberBandStart(), QPointF(a));
  EXPECT_EQ(c.RubberBandEnd(), QPointF(b));
  // The readout stays 30 seconds.
  for (int i = 0; i < 29; ++i) c.OneSecondTimer();
  EXPECT_TRUE(c.MeasureToolHint().Visible());
  EXPECT_TRUE(c.DrawingRubberBand());
  c.OneSecondTimer();
  EXPECT_FALSE(c.MeasureToolHint().Visible());
  EXPECT_FALSE(c.DrawingRubberBand());
  // The next press starts a new measure at the press.
  t.Click(b);
  EXPECT_EQ(c.MeaPtCount(), 1);
}

TEST(ChartTools, RouteOfTwoClicksHasThreePointsAndADoubleClickConfirmsIt) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  std::vector<TChtObject*> changed;
  QStringList debug;
  c.Model().OnRouteChanged = [&](TChtObject* o) { changed.push_back(o); };
  c.Model().OnDebugMessage = [&](const std::string& m) { debug << QString::fromStdString(m); };
  c.SetFerramenta(fcRoute);
  EXPECT_EQ(c.cursor().shape(), Qt::CrossCursor);
  EXPECT_FALSE(c.DlgOkCancelRouteTrackVisible());
  TChtRoute* route = c.Model().CurrentRoute();
  t.Click(t.Px(0, 0));
  t.Click(t.Px(1, -1));
  ASSERT_EQ(route->Count(), 3);
  EXPECT_EQ(route->GetLatitude(0), route->GetLatitude(1));
  EXPECT_EQ(route->GetLongitude(0), route->GetLongitude(1));
  EXPECT_TRUE(c.DlgOkCancelRouteTrackVisible());
  EXPECT_TRUE(c.DrawingRubberBand());
  // Moving shows the course from the last point.
  t.Move(t.Px(1, -2));
  EXPECT_TRUE(c.MeasureToolHint().JoinedText().startsWith("cap= 90°"))
      << c.MeasureToolHint().JoinedText().toStdString();
  t.DoubleClick(t.Px(1, -2));
  EXPECT_EQ(debug, QStringList{"dblclk"});
  ASSERT_EQ(c.Model().Document().Routes.size(), 1u);
  EXPECT_EQ(c.Model().Document().Routes[0].get(), route);
  EXPECT_EQ(route->Count(), 4);  // the double click's first click adds one
  EXPECT_EQ(changed.front(), route);
  EXPECT_EQ(changed.back(), route);
  EXPECT_TRUE(c.Model().RoutesChanged);
  // A fresh route is drawn next, and the double click's release left it empty.
  EXPECT_NE(c.Model().CurrentRoute(), route);
  EXPECT_EQ(c.Model().CurrentRoute()->Name, "Route2");
  EXPECT_EQ(c.Model().CurrentRoute()->Count(), 0);
  EXPECT_FALSE(c.DrawingRubberBand());
}

TEST(ChartTools, RouteRightClickConfirmsAndCancelDropsThePoints) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcRoute);
  t.Click(t.Px(0, 0));
  t.Click(t.Px(0, -1), Qt::RightButton);
  ASSERT_EQ(c.Model().Document().Routes.size(), 1u);
  EXPECT_EQ(static_cast<TChtRoute*>(c.Model().Document().Routes[0].get())->Count(), 2);
  EXPECT_EQ(c.Model().CurrentRoute()->Count(),
            0);  // the right release adds nothing to the next one
  t.Click(t.Px(0, 0));
  c.CancelRouteTrack();
  EXPECT_EQ(c.Model().CurrentRoute()->Count(), 0);
  EXPECT_EQ(c.Model().Document().Routes.size(), 1u);
  // Confirming an empty route lists nothing.
  c.OkRouteTrack();
  EXPECT_EQ(c.Model().Document().Routes.size(), 1u);
}

TEST(ChartTools, ShiftSnapsTheBandAndThePointToTheMainDirections) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcRoute);
  t.Click(QPoint(100, 100));
  t.Move(QPoint(200, 150), Qt::ShiftModifier);
  EXPECT_EQ(c.RubberBandEnd(), QPointF(200, 100));
  t.Move(QPoint(150, 200), Qt::ShiftModifier);
  EXPECT_EQ(c.RubberBandEnd(), QPointF(100, 200));
  t.Move(QPoint(160, 170), Qt::ShiftModifier);
  EXPECT_EQ(c.RubberBandEnd(), QPointF(170, 170));
  t.Move(QPoint(160, 170));
  EXPECT_EQ(c.RubberBandEnd(), QPointF(160, 170));  // no Shift, no snap
  QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 150));
  double lat0, lon0, lat1, lon1;
  t.Pos(QPoint(100, 100), lat0, lon0);
  t.Pos(QPoint(200, 100), lat1, lon1);
  TChtRoute* r = c.Model().CurrentRoute();
  ASSERT_EQ(r->Count(), 3);
  EXPECT_NEAR(r->GetLatitude(2), lat1, 1e-9);
  EXPECT_NEAR(r->GetLongitude(2), lon1, 1e-9);
  EXPECT_NEAR(r->GetLatitude(2), lat0, 1e-9);
}

TEST(ChartTools, ShiftSnapsToAWholeDegreeCourse) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcRoute);
  c.SetLineSnapMode(snIntegerCourse);
  const QPoint a = t.Px(0, 0);
  t.Click(a);
  QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(a.x() + 97, a.y() - 31));
  TChtRoute* r = c.Model().CurrentRoute();
  ASSERT_EQ(r->Count(), 3);
  double course, dist;
  bool u;
  GreatCircleCourseDistance(r->GetLatitude(1), r->GetLongitude(1), r->GetLatitude(2),
                            r->GetLongitude(2), course, dist, u);
  // The pixel grid moves the point a little off the exact course; well under a degree.
  EXPECT_NEAR(course, std::round(course), 0.05);
  EXPECT_GT(dist, 100);
}

TEST(ChartTools, TrackIsTimedThroughTheWindAndShowsItsArrival) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  int trackEvents = 0;
  c.Model().OnTrackChanged = [&](TChtTrack*) { ++trackEvents; };
  c.SetFerramenta(fcTrack);
  TChtTrack* track = c.Model().CurrentTrack();
  t.Click(t.Px(0, 0));
  ASSERT_EQ(track->Count(), 2);
  EXPECT_EQ(track->TrackPoint(0)->PosTime, kNow);
  EXPECT_GE(trackEvents, 2);
  const QPoint b = t.Px(0, -1);
  t.Move(b);
  const auto lines = Lines(c.MeasureToolHint().JoinedText());
  ASSERT_FALSE(lines.empty());
  const std::string trk = lines.back();
  ASSERT_EQ(trk.rfind("trk tm=", 0), 0u) << c.MeasureToolHint().JoinedText().toStdString();
  t.Click(b);
  ASSERT_EQ(track->Count(), 3);
  // 60 nm at 6 knots: ten hours after the start, to the minute the converter steps by.
  const TDateTime end = track->TrackPoint(2)->PosTime;
  EXPECT_NEAR((end - kNow) * 24, 10, 1.0 / 60);
  EXPECT_EQ(trk, "trk tm=" + FormatSpanOrDate(end));
  EXPECT_TRUE(c.DlgOkCancelRouteTrackVisible());
  c.OkRouteTrack();
  ASSERT_EQ(c.Model().Document().Tracks.size(), 1u);
  EXPECT_EQ(c.Model().Document().Tracks[0].get(), track);
  EXPECT_TRUE(c.Model().TracksChanged);
  EXPECT_EQ(c.Model().CurrentTrack()->Name, "Track2");
}

TEST(ChartTools, TrackWithoutWindHasNoArrivalAndAnEmptyTrackIsNotConfirmed) {
  TToolChart t(false);
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcTrack);
  TChtTrack* empty = c.Model().CurrentTrack();
  c.OkRouteTrack();
  EXPECT_EQ(c.Model().CurrentTrack(), empty);
  EXPECT_TRUE(c.Model().Document().Tracks.empty());
  t.Click(t.Px(0, 0));
  t.Move(t.Px(0, -1));
  const QString text = c.MeasureToolHint().JoinedText();
  EXPECT_TRUE(text.startsWith("cap= 90°"));
  EXPECT_FALSE(text.contains("trk tm=")) << text.toStdString();
  // Right click confirms; its release starts nothing.
  t.Click(t.Px(0, -1), Qt::RightButton);
  EXPECT_EQ(c.Model().Document().Tracks.size(), 1u);
  EXPECT_EQ(c.Model().CurrentTrack()->Count(), 0);
  // A double click confirms the track with a track tool.
  t.Click(t.Px(1, 0));
  t.DoubleClick(t.Px(1, -1));
  EXPECT_EQ(c.Model().Document().Tracks.size(), 2u);
  EXPECT_EQ(c.Model().CurrentTrack()->Count(), 0);
}

TEST(ChartTools, FixedTWATrackBendsItsLastLeg) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcTrackFixedTWA);
  t.Click(t.Px(0, 0));
  EXPECT_FALSE(c.ShowZoomDetail());
  // Due north-east into a north wind: the leg is sailed at a fixed 45° off the wind.
  t.Click(t.Px(1, -1));
  TChtTrack* track = c.Model().CurrentTrack();
  const TChtTrack* curve = c.FixedTWA_Track();
  ASSERT_GT(curve->Count(), 1);
  // The first click's two points, the curve's turns and forecast marks, its sailed end.
  ASSERT_EQ(track->Count(), 2 + curve->Count());
  EXPECT_EQ(track->TrackPoint(1)->PosTime, kNow);
  for (int i = 1; i < curve->Count(); ++i)
    EXPECT_EQ(track->GetLatitude(1 + i), curve->GetLatitude(i));
  const TChtTrackPoint* end = track->TrackPoint(track->Count() - 1);
  double course, dist;
  bool u;
  GreatCircleCourseDistance(0, 0, end->Lat, end->Lon, course, dist, u);
  EXPECT_NEAR(course, 45, 1);
  // The leg's length at 6 knots.
  EXPECT_NEAR((end->PosTime - kNow) * 24, std::sqrt(2.0) * 60 / 6, 0.1);
}

TEST(ChartTools, MarkToolNamesTheGapAndHandsTheMarkToTheEditors) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.Model().InsertNamedMarkAt("Mark1", 3, 3, 0);
  c.Model().InsertNamedMarkAt("Mark3", 3, 2, 0);
  std::vector<std::pair<TChtObject*, bool>> edited;
  int changed = 0;
  c.OnEditNewChtObject = [&](TChtObject* o, bool bNew) { edited.push_back({o, bNew}); };
  c.Model().OnObjectChanged = [&](TChtObject*) { ++changed; };
  c.SetFerramenta(fcObjects);
  EXPECT_EQ(c.cursor().shape(), Qt::ArrowCursor);
  const QPoint p = t.Px(-2, -2);
  t.Click(p);
  ASSERT_EQ(c.Model().Document().Objetos.size(), 3u);
  auto* m = dynamic_cast<TChtURLObject*>(c.Model().Document().Objetos.back().get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name, "Mark2");
  EXPECT_DOUBLE_EQ(m->NGLon, 0.1);
  EXPECT_NE(IconBitmapIndex(m->BMPName), -1);
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], std::make_pair(static_cast<TChtObject*>(m), true));
  EXPECT_EQ(changed, 1);
  // A click on it opens it again, as an existing object.
  t.Click(p + QPoint(3, 2));
  EXPECT_EQ(c.Model().Document().Objetos.size(), 3u);
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[1], std::make_pair(static_cast<TChtObject*>(m), false));
}

TEST(ChartTools, CircleToolMakesRangeRings) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  std::vector<std::pair<TChtObject*, bool>> edited;
  c.OnEditNewChtObject = [&](TChtObject* o, bool bNew) { edited.push_back({o, bNew}); };
  c.SetFerramenta(fcCircle);
  const QPoint p = t.Px(1, 1);
  t.Click(p);
  ASSERT_EQ(c.Model().Document().Objetos.size(), 1u);
  auto* circle = dynamic_cast<TChtCircle*>(c.Model().Document().Objetos[0].get());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->Name, "Circle1");
  EXPECT_EQ(circle->fRadius, 50);
  EXPECT_EQ(circle->fNumCircles, 3);
  EXPECT_EQ(circle->fEmphasizeEach, 2);
  EXPECT_EQ(circle->fAlpha, 255);
  EXPECT_NE(std::find(std::begin(IsochronePalette), std::end(IsochronePalette), circle->Color),
            std::end(IsochronePalette));
  t.Click(p);
  EXPECT_EQ(c.Model().Document().Objetos.size(), 1u);
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_TRUE(edited[0].second);
  EXPECT_FALSE(edited[1].second);
  t.Click(t.Px(-3, -3));
  EXPECT_EQ(c.Model().Document().Objetos.back()->Name, "Circle2");
}

TEST(ChartTools, ForceMarkKeepsOneMarkPerIcon) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  int changed = 0;
  c.Model().OnObjectChanged = [&](TChtObject*) { ++changed; };
  c.Model().ForceMarkAt(1, 1, 4);
  c.Model().ForceMarkAt(2, -3, 4);
  ASSERT_EQ(c.Model().Document().Objetos.size(), 1u);
  auto* eye = dynamic_cast<TChtURLObject*>(c.Model().Document().Objetos[0].get());
  EXPECT_EQ(eye->Name, "EYE");
  EXPECT_EQ(eye->LatC, 2);
  EXPECT_EQ(eye->LonC, -3);
  EXPECT_EQ(changed, 1);  // made once, then moved
  // The numbered marks: ForceMarkAt has only the anchor for them.
  c.Model().ForceMarkAt(0, 0, 10);
  c.Model().InsertMarkAt(0, 0, 10);
  ASSERT_EQ(c.Model().Document().Objetos.size(), 3u);
  auto* forced = dynamic_cast<TChtURLObject*>(c.Model().Document().Objetos[1].get());
  auto* inserted = dynamic_cast<TChtURLObject*>(c.Model().Document().Objetos[2].get());
  EXPECT_EQ(forced->BMPName, "ANCOR");
  EXPECT_EQ(forced->Name, "ANCOR");
  EXPECT_EQ(inserted->BMPName, "MARK1");
  EXPECT_EQ(inserted->Name, "MARK1");
  EXPECT_EQ(changed, 3);
  // A named mark raises nothing.
  c.Model().InsertNamedMarkAt("Start", 0, 1, 8);
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(dynamic_cast<TChtURLObject*>(c.Model().Document().Objetos.back().get())->BMPName,
            "ROCK");
}

TEST(ChartTools, LocationPickFiresOnceAndReturnsToTheTool) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcRoute);
  int calls = 0;
  double lat = 99, lon = 99;
  c.OnLocationPointed = [&](double a, double b) {
    ++calls;
    lat = a;
    lon = b;
  };
  c.SetFerramenta(fcPointLocation);
  const QPoint p = t.Px(2, -3);
  t.Move(p);
  EXPECT_TRUE(c.MeasureToolHint().JoinedText().endsWith("\r\nclick location "));
  QTest::mousePress(&c, Qt::LeftButton, {}, p);
  EXPECT_TRUE(c.ShowZoomDetail());
  QTest::mouseRelease(&c, Qt::LeftButton, {}, p);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(lat, 2, 0.05);
  EXPECT_NEAR(lon, -3, 0.05);
  EXPECT_EQ(c.Ferramenta(), fcRoute);
  EXPECT_FALSE(c.ShowZoomDetail());
  EXPECT_FALSE(c.OnLocationPointed);
  // A second pick without a new request raises nothing.
  c.SetFerramenta(fcPointLocation);
  t.Click(p);
  EXPECT_EQ(calls, 1);
}

TEST(ChartTools, ZoomAndHandDrag) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcZoom);
  t.Click(t.Px(1, -2));
  EXPECT_NEAR(c.WidthDeg(), 10 / 1.5, 1e-9);
  EXPECT_NEAR(c.CenterLon(), -2, 0.05);
  QTest::mouseClick(&c, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 150));
  EXPECT_NEAR(c.WidthDeg(), 10, 1e-9);
  t.Click(QPoint(200, 150), Qt::RightButton);
  EXPECT_NEAR(c.WidthDeg(), 15, 1e-9);
  // A chart redrawn (aliased) while the mouse is held is drawn smooth after the release.
  QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(200, 150));
  c.repaint();
  const int held = c.FullRedrawCount();
  QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(200, 150));
  c.repaint();
  EXPECT_EQ(c.FullRedrawCount(), held + 1);

  c.SetFerramenta(fcHandDrag);
  const double lon0 = c.CenterLon();
  const double perPx = c.WidthDeg() / 400;
  QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(200, 150));
  QMouseEvent move(QEvent::MouseMove, QPointF(240, 150), c.mapToGlobal(QPointF(240, 150)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(&c, &move);
  QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(240, 150));
  // Dragging the chart right brings the west into view: the centre moves west (positive).
  EXPECT_NEAR(c.CenterLon() - lon0, 40 * perPx, perPx);
}

TEST(ChartTools, PointNameShowsWhatIsUnderTheMouse) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  auto r = std::make_unique<TChtRoute>(&c.Model().Chart());
  r->Name = "Passage";
  r->Color = 0xFFFF8000;
  r->InsertPoint(1, 1, 0, "");
  r->InsertPoint(2, 2, 0, "Cape/nlight");
  c.Model().Document().Routes.push_back(std::move(r));
  c.FullRebuildNeeded();
  c.repaint();  // the drawing puts the points on the screen
  QStringList clicked;
  QStringList messages;
  c.OnTrackClicked = [&](const QString& n) { clicked << n; };
  c.OnChartMessage = [&](const QString& m) { messages << m; };
  c.SetFerramenta(fcPointName);
  t.Move(t.Px(2, 2));
  EXPECT_EQ(c.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(c.PointNameHint().Visible());
  EXPECT_EQ(c.PointNameHint().Text(), (QStringList{"Passage", "Cape", "light"}));
  EXPECT_EQ(c.PointNameHint().ForeColor(), 0xFFFF8000u);
  EXPECT_EQ(c.PointNameHint().Position(), QPointF(t.Px(2, 2)) + QPointF(10, 2));
  EXPECT_EQ(clicked, QStringList{"Passage"});
  t.Move(t.Px(-3, -3));
  EXPECT_FALSE(c.PointNameHint().Visible());
  EXPECT_EQ(c.cursor().shape(), Qt::ArrowCursor);
  // With no readout the message is the position.
  ASSERT_FALSE(messages.isEmpty());
  double lat, lon;
  t.Pos(t.Px(-3, -3), lat, lon);
  EXPECT_EQ(messages.back().toStdString(),
            FormatLatLon(lat, "NS") + " | " + FormatLatLon(lon, "WE"));
}

TEST(ChartTools, SwitchingToolsHidesTheRulerBoxAndStopsTheBand) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcRoute);
  t.Click(t.Px(0, 0));
  EXPECT_TRUE(c.DrawingRubberBand());
  EXPECT_TRUE(c.MeasureToolHint().Visible());
  c.SetFerramenta(fcObjects);
  EXPECT_FALSE(c.DrawingRubberBand());
  EXPECT_FALSE(c.MeasureToolHint().Visible());
  EXPECT_FALSE(c.DlgOkCancelRouteTrackVisible());
  // Coming back, the route being drawn is still there.
  c.SetFerramenta(fcRoute);
  EXPECT_TRUE(c.DlgOkCancelRouteTrackVisible());
}

TEST(ChartTools, OverlayPaintsTheCrossTheBandAndTheMagnifier) {
  TToolChart t;
  TfmxLogCarta& c = t.c;
  c.SetFerramenta(fcRoute);
  QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(100, 200));
  const QImage shot = c.grab().toImage();
  // The cross at the end: 3 px left, 4 px right.
  EXPECT_EQ(shot.pixel(97, 200), 0xFFFFFF00u);
  EXPECT_EQ(shot.pixel(104, 200), 0xFFFFFF00u);
  EXPECT_EQ(shot.pixel(100, 196), c.Bitmap().pixel(100, 196));
  // The magnifier's outline: 30 px round its centre 100 px above the end.
  const QRgb ring = shot.pixel(100 + 30, 100);
  EXPECT_NE(ring, c.Bitmap().pixel(130, 100));
  EXPECT_GT(qRed(ring), qRed(c.Bitmap().pixel(130, 100)));
}

TEST(ChartTools, TextBoxSizesItselfToItsLinesAndRebuildsOnlyAfterAChange) {
  TestApp();
  TStringListHint h;
  EXPECT_TRUE(h.Visible());
  EXPECT_EQ(h.BackColor(), 0xFF000000u);
  EXPECT_EQ(h.ForeColor(), 0xFFFFFFFFu);
  EXPECT_FALSE(h.Frame());
  EXPECT_FALSE(h.ValidBack());
  QImage img(400, 120, QImage::Format_ARGB32_Premultiplied);
  auto paint = [&] {
    img.fill(0xFF0000FF);
    QPainter p(&img);
    h.Paint(p);
  };
  // Blank, it draws nothing: not even its dark box at the corner.
  h.SetText(" \r\n ");
  paint();
  EXPECT_EQ(img.pixel(2, 2), 0xFF0000FFu);
  h.SetText("ab\r\nlonger line");
  h.SetPos(10, 20);
  paint();
  QFont f;
  f.setPointSizeF(10);
  const QFontMetricsF fm(f);
  EXPECT_NEAR(h.Width(), fm.horizontalAdvance("longer line") + 50, 0.01);
  EXPECT_NEAR(h.Height(), 2 * (fm.boundingRect("M").height() + 2) + 3, 0.01);
  EXPECT_TRUE(h.ValidBack());
  EXPECT_EQ(img.pixel(10 + int(h.Width()) - 3, 21), 0xFF000000u);  // the empty right margin
  EXPECT_EQ(img.pixel(9, 20), 0xFF0000FFu);                        // nothing outside it
  // While changing, the old box stays.
  const float w = h.Width();
  h.BeginChange();
  h.SetText("a much longer line than the two before");
  paint();
  EXPECT_FALSE(h.ValidBack());
  EXPECT_EQ(h.Width(), w);
  h.EndChange();
  h.SetFrame(true);
  paint();
  EXPECT_GT(h.Width(), w);
  EXPECT_EQ(img.pixel(10, 20 + int(h.Height()) / 2), 0xFFFFFFFFu);  // the frame, in the text colour
  h.SetVisible(false);
  paint();
  EXPECT_EQ(img.pixel(15, 25), 0xFF0000FFu);
}
