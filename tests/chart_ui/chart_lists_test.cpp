// The chart control's object lists: finding, deleting by class, the last point of the edited
// route and track, and the conversions it passes through from its scale.

#include <gtest/gtest.h>

#include <functional>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart_fixture.h"

using namespace chart;

namespace {

// One of each class in its list: route, isochrone set, track, mark, circle.
struct TFilledChart {
  QApplication& app = TestApp();
  TfmxLogCarta c;
  TChtObject *route, *iso, *track, *mark, *circle;
  template <class T, class... A>
  TChtObject* Add(TChtObjectList& aList, const char* aName, A... a) {
    auto o = std::make_unique<T>(&c.Model().Chart(), a...);
    o->Name = aName;
    aList.push_back(std::move(o));
    return aList.back().get();
  }
  TFilledChart() {
    route = Add<TChtRoute>(c.Model().Document().Routes, "Leg");
    iso = Add<TChtIsochroneSet>(c.Model().Document().Routes, "Leg");  // same name as the route
    track = Add<TChtTrack>(c.Model().Document().Tracks, "Boat");
    mark = Add<TChtURLObject>(c.Model().Document().Objetos, "Buoy", -23.0, 45.0, 0.0, std::string(),
                              std::string("Buoy"), std::string());
    circle = Add<TChtCircle>(c.Model().Document().Objetos, "Range", -23.0, 45.0, 1.0, 3);
  }
  size_t Total() {
    auto& d = c.Model().Document();
    return d.Routes.size() + d.Tracks.size() + d.Objetos.size();
  }
};

}  // namespace

TEST(ChartLists, FindIsochroneSetSkipsRoutesOfTheSameName) {
  TFilledChart f;
  EXPECT_EQ(f.c.Model().FindRoute("leg"), f.route);  // any entry, first match
  EXPECT_EQ(f.c.Model().FindIsochroneSet("LEG"), f.iso);
  EXPECT_EQ(f.c.Model().FindIsochroneSet("Boat"), nullptr);
}

TEST(ChartLists, DeleteChtObjectRemovesEachClassFromItsOwnList) {
  TFilledChart f;
  bool markHeard = false;
  f.c.Model().OnObjectChanged = [&](TChtObject* o) { markHeard = o == f.mark; };
  for (TChtObject* o : {f.iso, f.track, f.mark, f.circle, f.route}) {
    const size_t n = f.Total();
    EXPECT_TRUE(f.c.Model().DeleteChtObject(o));
    EXPECT_EQ(f.Total(), n - 1);
  }
  EXPECT_TRUE(markHeard);
  EXPECT_TRUE(f.c.Model().ObjetosChanged);
}

TEST(ChartLists, EveryRemovalMarksItsListChanged) {
  // The flags tell whether the desktop holds unsaved changes: each way of removing objects or
  // signalling a changed mark must raise the one of its list.
  struct Case {
    const char* what;
    std::function<void(TFilledChart&)> act;
    bool chart::TChartModel::*flag;
  };
  const Case cases[] = {
      {"delete route", [](TFilledChart& f) { f.c.Model().DeleteRoute(f.route); },
       &chart::TChartModel::RoutesChanged},
      {"delete isochrones", [](TFilledChart& f) { f.c.Model().DeleteIsochrone(f.iso); },
       &chart::TChartModel::RoutesChanged},
      {"delete track", [](TFilledChart& f) { f.c.Model().DeleteTrack(f.track); },
       &chart::TChartModel::TracksChanged},
      {"delete circle", [](TFilledChart& f) { f.c.Model().DeleteCircle(f.circle); },
       &chart::TChartModel::ObjetosChanged},
      {"delete mark", [](TFilledChart& f) { f.c.Model().DeleteMark(f.mark); },
       &chart::TChartModel::ObjetosChanged},
      {"clear marks", [](TFilledChart& f) { f.c.Model().ClearMarks(); },
       &chart::TChartModel::ObjetosChanged},
      {"mark changed", [](TFilledChart& f) { f.c.Model().SignalMarkChanged(f.mark); },
       &chart::TChartModel::ObjetosChanged},
  };
  for (const Case& k : cases) {
    TFilledChart f;
    ASSERT_FALSE(f.c.Model().*k.flag) << k.what;
    k.act(f);
    EXPECT_TRUE(f.c.Model().*k.flag) << k.what;
  }
  // Nothing removed, nothing changed.
  TestApp();
  TfmxLogCarta empty;
  empty.Model().ClearMarks();
  TChtRoute stray(&empty.Model().Chart());
  empty.Model().DeleteRoute(&stray);
  EXPECT_FALSE(empty.Model().ObjetosChanged);
  EXPECT_FALSE(empty.Model().RoutesChanged);
}

TEST(ChartLists, DeletingAnObjectNotInItsListLeavesTheListsAlone) {
  TFilledChart f;
  TChtRoute stray(&f.c.Model().Chart());
  f.c.Model().DeleteRoute(&stray);
  f.c.Model().DeleteIsochrone(f.track);  // a track is not in Routes
  f.c.Model().DeleteCircle(f.route);
  f.c.Model().DeleteMark(nullptr);
  EXPECT_EQ(f.Total(), 5u);
}

TEST(ChartLists, DeleteLastPointOfTheEditedRouteAndTrack) {
  TestApp();
  TfmxLogCarta c;
  EXPECT_FALSE(c.Model().DeleteLastRoutePoint());
  EXPECT_FALSE(c.Model().DeleteLastTrackPoint());
  c.Model().CurrentRoute()->InsertPoint(-23, 45, 0, "");
  c.Model().CurrentRoute()->InsertPoint(-24, 45, 0, "");
  c.Model().InsertTrackPoint(c.Model().CurrentTrack(), -23, 45, "", 1, false);
  EXPECT_TRUE(c.Model().DeleteLastRoutePoint());
  EXPECT_EQ(c.Model().CurrentRoute()->Count(), 1);
  EXPECT_TRUE(c.Model().DeleteLastTrackPoint());
  EXPECT_FALSE(c.Model().DeleteLastTrackPoint());
}

TEST(ChartLists, EditChtObjectHandsTheObjectToTheEditorHook) {
  TFilledChart f;
  EXPECT_TRUE(f.c.EditChtObject(f.mark));  // no hook: still true
  TChtObject* edited = nullptr;
  f.c.OnEditChtObject = [&](TChtObject* o) { edited = o; };
  f.c.EditChtObject(f.circle);
  EXPECT_EQ(edited, f.circle);
}

TEST(ChartLists, ConversionsMapTheCentreToTheMiddleAndBack) {
  TestApp();
  TfmxLogCarta c;
  c.resize(400, 300);
  c.InitEscala({-23, 45}, 6);
  const int W = c.Escala().W, H = c.Escala().H;
  int32_t xi, yi;
  c.Escala().World2ScreenRounded({-23, 45}, xi, yi);
  EXPECT_EQ(xi, W / 2);
  EXPECT_EQ(yi, H / 2);
  const QPointF centre = c.LatLonToScreen({-23, 45});
  EXPECT_NEAR(centre.x(), W / 2.0, 0.5);
  const TLatLon corner = c.ScreenToLatLon(QPointF(0, 0));
  EXPECT_NEAR(corner.lat, c.Escala().LatMx, 1e-9);
  EXPECT_NEAR(corner.lon, c.Escala().LonMx, 1e-9);
  const TLatLon back = c.ScreenToLatLon(centre);
  EXPECT_NEAR(back.lat, -23, 1e-9);
  EXPECT_NEAR(back.lon, 45, 1e-9);
}

TEST(ChartLists, DrawingOnTheKeptBitmap) {
  TestApp();
  TfmxLogCarta c;
  c.resize(400, 300);
  c.SetScreenScale(1);
  c.InitEscala({-23, 45}, 6);
  c.SetAntialias(false);  // whole pixels to compare
  c.Redraw(true, true, nullptr);
  const QImage before = c.Bitmap();
  c.Bolinha(-90, 45);  // off the control: nothing
  EXPECT_EQ(c.Bitmap(), before);
  int32_t x, y;
  c.Escala().World2ScreenRounded({-23, 45}, x, y);
  c.Bolinha(-23, 45);
  EXPECT_EQ(c.Bitmap().pixel(x + 3, y), 0xFFFFFF00u);
  c.PenColor = 0xFFFF0000;
  c.RetaHoriz(int(Qt::SolidLine), -23.5);
  int32_t hx, hy;
  c.Escala().World2ScreenRounded({-23.5, 45}, hx, hy);
  EXPECT_EQ(c.Bitmap().pixel(2, hy), 0xFFFF0000u);
  EXPECT_EQ(c.Bitmap().pixel(397, hy), 0xFFFF0000u);
  EXPECT_EQ(c.FullRedrawCount(), 1);  // drawn on the bitmap, no redraw
}

TEST(ChartLists, CloneAndDisposeTheCoastlineLists) {
  TestApp();
  TfmxLogCarta a, b;
  a.Model().SetCoastline(crLow, IslandCoast(-24, 44, -22, 46));
  b.Model().SetCoastline(crHigh, IslandCoast(-24, 44, -22, 46));
  b.Model().CloneVectorChart(a.Model());
  EXPECT_EQ(b.Model().Coastlines().List(crLow), a.Model().Coastlines().List(crLow));
  EXPECT_FALSE(b.Model().HiChartLoaded());  // a has none: b's becomes none
  b.Model().SetCoastline(crLow, nullptr);
  EXPECT_FALSE(b.Model().Coastlines().List(crLow));
  EXPECT_TRUE(a.Model().Coastlines().List(crLow));
  a.Model().DisposeVectorCharts();
  EXPECT_FALSE(a.Model().Coastlines().List(crLow));
}
