// Two chart views of one chart model: each draws the model in its own view, however the other
// drew last, hears the model's changes, and picks what it shows under the mouse. Each view keeps
// its own screen places: views drawing in turn place nothing again, and a pan only shifts them.

#include <gtest/gtest.h>

#include <QTest>

#include "chart/cht_marks.h"
#include "chart_fixture.h"

using namespace chart;

namespace {

struct TTwoViews {
  QApplication& app = TestApp();
  std::shared_ptr<TChartModel> model = std::make_shared<TChartModel>();
  TfmxLogCarta a{nullptr, model};
  TfmxLogCarta b{nullptr, model};
  TTwoViews() {
    model->SetCoastline(crLow, IslandCoast(-24, 44, -22, 46));
    model->AddPointToTrack("Boat", false, 1.0, -25, 47, "", 0xFFFF0000);
    model->AddPointToTrack("Boat", false, 1.1, -21, 43, "", 0xFFFF0000);
    model->InsertNamedMarkAt("Gate", -23.5, 44.5, 3);
    for (TfmxLogCarta* v : {&a, &b}) {
      v->SetScreenScale(1);
      v->SetAntialias(false);
    }
    a.resize(400, 300);
    a.InitEscala({-23, 45}, 6);
    b.resize(320, 240);
    b.InitEscala({-22.5, 44}, 3);  // another centre and twice the zoom
  }
  // The view's bitmap after a full redraw (bRemap false: as a paint with nothing changed asks).
  static QImage Draw(TfmxLogCarta& v, bool bRemap = true) {
    v.Redraw(true, bRemap, nullptr);
    return v.Bitmap().copy();
  }
};

TEST(TwoViews, EachDrawsItsOwnViewWhicheverDrewLast) {
  TTwoViews t;
  const QImage aliceA = TTwoViews::Draw(t.a);
  const QImage aliceB = TTwoViews::Draw(t.b);
  ASSERT_NE(aliceA.size(), aliceB.size());
  // A redraw that keeps the screen places still draws this view after the other one drew.
  EXPECT_EQ(TTwoViews::Draw(t.a, false), aliceA);
  EXPECT_EQ(TTwoViews::Draw(t.b, false), aliceB);
  // A lone view of a model of its own draws the same picture.
  TfmxLogCarta lone;
  lone.Model().CloneVectorChart(*t.model);
  lone.Model().AddPointToTrack("Boat", false, 1.0, -25, 47, "", 0xFFFF0000);
  lone.Model().AddPointToTrack("Boat", false, 1.1, -21, 43, "", 0xFFFF0000);
  lone.Model().InsertNamedMarkAt("Gate", -23.5, 44.5, 3);
  lone.SetScreenScale(1);
  lone.SetAntialias(false);
  lone.resize(320, 240);
  lone.InitEscala({-22.5, 44}, 3);
  EXPECT_EQ(TTwoViews::Draw(lone), aliceB);
}

TEST(TwoViews, ViewsDrawingInTurnPlaceNothingAgainAndAPanOnlyShifts) {
  TTwoViews t;
  // A track long enough that placing it again would show in the count.
  for (int i = 0; i < 500; ++i)
    t.model->AddPointToTrack("Long", false, 2.0 + i / 1440.0, -24 + i * 0.004, 46 - i * 0.004, "",
                             0xFF00FF00);
  const QImage firstA = TTwoViews::Draw(t.a), firstB = TTwoViews::Draw(t.b);
  const uint64_t placedA = t.a.Placement().PlacedPoints();
  const uint64_t placedB = t.b.Placement().PlacedPoints();
  ASSERT_GE(placedA, 500u);
  ASSERT_GE(placedB, 500u);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(TTwoViews::Draw(t.a), firstA);
    EXPECT_EQ(TTwoViews::Draw(t.b), firstB);
  }
  EXPECT_EQ(t.a.Placement().PlacedPoints(), placedA);
  EXPECT_EQ(t.b.Placement().PlacedPoints(), placedB);
  // A pan of a by whole pixels: nothing placed again, and the picture is the one a view made
  // there from scratch draws.
  t.a.GestureStep(QPointF(200, 150), 1, QPointF(230, 150), 1);
  const QImage panned = TTwoViews::Draw(t.a);
  EXPECT_EQ(t.a.Placement().PlacedPoints(), placedA);
  TfmxLogCarta fresh(nullptr, t.model);
  fresh.SetScreenScale(1);
  fresh.SetAntialias(false);
  fresh.resize(400, 300);
  fresh.InitEscala({t.a.CenterLat(), t.a.CenterLon()}, t.a.WidthDeg());
  EXPECT_EQ(TTwoViews::Draw(fresh), panned);
  EXPECT_EQ(TTwoViews::Draw(t.b), firstB);
  // A point added to one track places that track again, not the others, in each view.
  t.model->AddPointToTrack("Boat", false, 1.2, -22, 44, "", 0xFFFF0000);
  TTwoViews::Draw(t.a);
  TTwoViews::Draw(t.b);
  EXPECT_EQ(t.a.Placement().PlacedPoints(), placedA + 3);
  EXPECT_EQ(t.b.Placement().PlacedPoints(), placedB + 3);
  // A zoom places everything again in that view only.
  t.b.DoZoomIn();
  TTwoViews::Draw(t.b);
  EXPECT_GE(t.b.Placement().PlacedPoints(), placedB + 3 + 500);
  TTwoViews::Draw(t.a);
  EXPECT_EQ(t.a.Placement().PlacedPoints(), placedA + 3);
}

TEST(TwoViews, AChangeOfTheModelReachesBothViews) {
  TTwoViews t;
  for (TfmxLogCarta* v : {&t.a, &t.b}) {
    v->show();
    for (int i = 0; i < 50 && !v->windowHandle()->isExposed(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    v->repaint();
  }
  const int aBefore = t.a.FullRedrawCount(), bBefore = t.b.FullRedrawCount();
  t.model->SetSeaColor(0xFF204060);
  t.a.repaint();
  t.b.repaint();
  EXPECT_EQ(t.a.FullRedrawCount(), aBefore + 1);
  EXPECT_EQ(t.b.FullRedrawCount(), bBefore + 1);
  // A point of open sea in both views, clear of the grid's edge bands.
  for (TfmxLogCarta* v : {&t.a, &t.b})
    EXPECT_EQ(v->Bitmap().pixel(v->width() - 20, v->height() / 2), 0xFF204060);
  // A view's own change of view redraws only that view.
  t.a.DoZoomIn();
  t.a.repaint();
  t.b.repaint();
  EXPECT_EQ(t.a.FullRedrawCount(), aBefore + 2);
  EXPECT_EQ(t.b.FullRedrawCount(), bBefore + 1);
}

TEST(TwoViews, AClickPicksTheMarkWhereThisViewShowsIt) {
  TTwoViews t;
  t.a.show();
  for (int i = 0; i < 50 && !t.a.windowHandle()->isExposed(); ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  TTwoViews::Draw(t.a);
  TTwoViews::Draw(t.b);  // the objects were placed for b last
  std::vector<std::pair<TChtObject*, bool>> edited;
  t.a.OnEditNewChtObject = [&](TChtObject* o, bool bNew) { edited.push_back({o, bNew}); };
  t.a.SetFerramenta(fcObjects);
  QTest::mouseClick(&t.a, Qt::LeftButton, {}, t.a.LatLonToScreen({-23.5, 44.5}).toPoint());
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].first, t.model->FindMark("Gate"));
  EXPECT_FALSE(edited[0].second);  // the existing mark, not a new one
  EXPECT_EQ(t.model->Document().Objetos.size(), 1u);
}

TEST(TwoViews, AViewClosingLeavesTheModelToTheOther) {
  TestApp();
  auto model = std::make_shared<TChartModel>();
  TfmxLogCarta keep(nullptr, model);
  {
    TfmxLogCarta closing(nullptr, model);
    closing.resize(200, 150);
    TTwoViews::Draw(closing);
  }
  model->SetSeaColor(0xFF112233);  // no listener of the closed view is called
  keep.resize(200, 150);
  EXPECT_EQ(TTwoViews::Draw(keep).pixel(1, 1), 0xFF112233);
}

}  // namespace
