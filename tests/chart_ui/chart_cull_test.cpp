// What the redraw leaves out without drawing it (runs of track points off the canvas or off a
// pan's strips, wind points outside the latitude band in view) must be what would not show.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cmath>

#include "chart/chart_pick.h"
#include "chart/cht_chart.h"
#include "chart/cht_track.h"
#include "chart/ui/qpainter_canvas.h"
#include "chart/wind_forecast_grid.h"
#include "chart/recording_canvas.h"
#include "chart_fixture.h"

using namespace chart;

namespace {

bool SameItem(const TDrawnItem& a, const TDrawnItem& b) {
  if (a.kind != b.kind || a.stroke != b.stroke || a.fill != b.fill ||
      a.points.size() != b.points.size() || a.text != b.text)
    return false;
  for (size_t i = 0; i < a.points.size(); ++i)
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  return true;
}

}  // namespace

TEST(ChartCull, AWindGridDrawsItsBandAsEveryPointWouldAndIsPickedOnlyWhenDrawn) {
  TestApp();
  TfmxLogCarta c;
  c.resize(800, 600);
  c.SetScreenScale(1);
  c.InitEscala({-23, 50}, 4);
  c.Model().SetWindCube(SmallCube(-45, 30, 40, 40));  // 1600 points, a few dozen in view
  c.Model().buildWindgridFromCube();
  c.Redraw(true, true, nullptr);
  TChtChart& chart = c.Model().Chart();
  TWindForecastGrid& g = *c.Model().Winds().fWindGrids.at(0);
  // Two views: the first, then one ten degrees north, where other rows show.
  for (double lat : {-23.0, -13.0}) {
    chart.Escala.InitEscala({lat, 50}, 4);
    TRecordingCanvas every(800, 600), band(800, 600);
    chart.Canvas = &every;
    for (auto& p : g.fWindPts) p->Draw(chart, true);
    chart.Canvas = &band;
    g.DrawPoints(chart, true);
    chart.Canvas = nullptr;
    ASSERT_FALSE(every.Items.empty()) << lat;
    ASSERT_EQ(band.Items.size(), every.Items.size()) << lat;
    for (size_t i = 0; i < every.Items.size(); ++i)
      EXPECT_TRUE(SameItem(band.Items[i], every.Items[i])) << lat << " item " << i;
  }
  chart.Escala.SetSize(800, 600);
  // A wind point is found under the mouse where the view shows it, and only while its grid is
  // drawn.
  chart.Escala.InitEscala({-23, 50}, 4);
  const TWindForecastPt* inView = nullptr;
  float x = 0, y = 0;
  for (const auto& q : g.fWindPts) {
    chart.Escala.World2Screen({q->fLat, q->fLon}, x, y);
    if (x > 100 && x < 700 && y > 100 && y < 500) {
      inView = q.get();
      break;
    }
  }
  ASSERT_NE(inView, nullptr);
  const TWindForecastPt& p = *inView;
  TChtDocument none;
  EXPECT_EQ(PickAt(none, c.Model().Winds(), nullptr, chart, x + 2, y).object, &p);
  g.fVisible = false;
  EXPECT_EQ(PickAt(none, c.Model().Winds(), nullptr, chart, x + 2, y).object, nullptr);
  g.fVisible = true;
  c.Model().WindDisplay().fWindShowGrids = false;
  EXPECT_EQ(PickAt(none, c.Model().Winds(), nullptr, chart, x + 2, y).object, nullptr);
}

TEST(ChartCull, ATrackDrawnIntoAStripClipIsTheFullDrawInsideTheStrip) {
  TestApp();
  constexpr int W = 640, H = 480;
  TChtChart chart;
  chart.Escala.SetSize(W, H);
  chart.Escala.InitEscala({-24.0, 46.2}, 0.8);  // up close: a ring at every point
  TChtTrack track(&chart);
  track.Color = 0xFFFF4040;
  // A long zigzag: most runs of points lie wholly outside a narrow strip.
  for (int i = 0; i < 1500; ++i)
    track.InsertPoint(-24.25 + 0.00037 * i, 46.58 - 0.35 * std::fabs(std::sin(i * 0.01)), 1 + i,
                      "");
  auto draw = [&](const QRegion* clip) {
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0, 0, 0x80));
    QPainter p(&img);
    if (clip) p.setClipRegion(*clip);
    {
      TQPainterCanvas canvas(p, W, H, nullptr, true);
      chart.Canvas = &canvas;
      track.Draw(chart, true);
      chart.Canvas = nullptr;
    }
    p.end();
    return img;
  };
  const QImage full = draw(nullptr);
  // Strips as a pan uncovers them: down the left edge and along the top.
  const QRegion strips = QRegion(0, 0, 23, H) + QRegion(0, 0, W, 17) + QRegion(250, 100, 40, 9);
  const QImage part = draw(&strips);
  const QRgb sea = qRgb(0, 0, 0x80);
  int inked = 0, differing = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const QRgb a = full.pixel(x, y), b = part.pixel(x, y);
      if (!strips.contains(QPoint(x, y))) {
        EXPECT_EQ(b, sea) << x << "," << y;
        continue;
      }
      if (a != sea) ++inked;
      if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b))}) > 48)
        ++differing;
    }
  ASSERT_GT(inked, 200);  // the track crosses the strips
  EXPECT_LE(differing, inked / 100) << inked;
}
