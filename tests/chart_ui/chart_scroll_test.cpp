// A pan by whole pixels scrolls the kept bitmap and draws only what it uncovers and the edges:
// the result must be the picture a full redraw of the new view gives.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "chart_fixture.h"

namespace {

// A chart up close (rings at the track's points) with land, the grid and its labels, a wind
// grid with its forecast box, and a track across the view.
void Fill(TfmxLogCarta& c, float dpr) {
  c.resize(640, 480);
  c.SetScreenScale(dpr);
  c.Model().SetCoastline(crHigh, IslandCoast(-24.2, 46.1, -23.9, 46.4));
  c.Model().SetCoastline(crIntermediate, IslandCoast(-24.2, 46.1, -23.9, 46.4));
  c.Model().SetCoastline(crLow, IslandCoast(-24.2, 46.1, -23.9, 46.4));
  c.SetShowGrid(true);
  c.InitEscala({-24.0, 46.2}, 0.8);
  c.Model().SetWindCube(SmallCube(-25, 45, 4, 4));
  c.Model().buildWindgridFromCube();
  for (int i = 0; i < 300; ++i)
    c.Model().AddPointToTrack("T", false, 1 + i / 1440.0, -24.2 + 0.0015 * i, 46.5 - 0.002 * i, "",
                              0xFFFF4040);
}

// The share of pixels that differ by more than a shade.
double Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q))}) > 48)
        ++n;
    }
  return double(n) / (a.width() * a.height());
}

}  // namespace

TEST(ChartScroll, APanByWholePixelsGivesTheFullRedrawsPicture) {
  TestApp();
  struct TCase {
    float dpr;
    QPointF by;
  } cases[] = {{1, {13, 0}}, {1, {0, -9}}, {1, {-20, 15}}, {2, {7, 5}}};
  for (const auto& k : cases) {
    TfmxLogCarta c;
    Fill(c, k.dpr);
    c.Redraw(true, true, nullptr);
    // As the paints of a drag ask: the points move, the bitmap is not erased.
    for (int step = 0; step < 3; ++step) {  // a drag moves in steps, a paint after each
      c.GestureStep(QPointF(300, 200) + step * k.by, 1, QPointF(300, 200) + (step + 1) * k.by, 1);
      c.Redraw(false, true, nullptr);
    }
    EXPECT_EQ(c.ScrollCount(), 3) << k.by.x() << "," << k.by.y();
    const QImage scrolled = c.Bitmap().copy();
    c.FullRebuildNeeded();
    c.Redraw(true, true, nullptr);
    EXPECT_EQ(c.ScrollCount(), 3);
    EXPECT_LT(Differing(scrolled, c.Bitmap()), 0.002) << k.dpr << " " << k.by.x() << "," << k.by.y();
    if (getenv("SCROLL_DUMP")) {
      scrolled.save(QString("/tmp/ctl3_scr_%1_%2.png").arg(k.by.x()).arg(k.by.y()));
      c.Bitmap().save(QString("/tmp/ctl3_full_%1_%2.png").arg(k.by.x()).arg(k.by.y()));
    }
  }
}

TEST(ChartScroll, ZoomsAndOtherChangesRedrawEverything) {
  TestApp();
  TfmxLogCarta c;
  Fill(c, 1);
  c.Redraw(true, true, nullptr);
  c.GestureStep(QPointF(300, 200), 1, QPointF(300, 200), 1.25);  // a pinch
  c.Redraw(false, true, nullptr);
  c.GestureStep(QPointF(300, 200), 1, QPointF(310, 200), 1);
  c.Model().SetSeaColor(0xFF203040);  // a pan and a new colour before the paint
  c.Redraw(false, true, nullptr);
  c.GestureStep(QPointF(300, 200), 1, QPointF(300.5, 200), 1);  // half a pixel
  c.Redraw(false, true, nullptr);
  c.GestureStep(QPointF(300, 200), 1, QPointF(900, 200), 1);  // more than half the width
  c.Redraw(false, true, nullptr);
  EXPECT_EQ(c.ScrollCount(), 0);
  c.GestureStep(QPointF(300, 200), 1, QPointF(310, 200), 1);  // and a plain pan does scroll
  c.Redraw(false, true, nullptr);
  EXPECT_EQ(c.ScrollCount(), 1);
}
