// The tracks' direct strokes against Qt's own: the same polylines and rings drawn both ways
// must put the same ink in the same places, inside the clip, at both device pixel ratios.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <vector>

#include "chart/ui/qpainter_canvas.h"
#include "chart/ui/raster_strokes.h"
#include "chart_fixture.h"

namespace {

constexpr QRgb kSea = 0xFF102040;
constexpr QRgb kInk = 0xFFFFD700;

QImage Sea(int w, int h, qreal dpr = 1, QImage::Format f = QImage::Format_ARGB32_Premultiplied) {
  QImage img(int(w * dpr), int(h * dpr), f);
  img.setDevicePixelRatio(dpr);
  img.fill(QColor::fromRgba(kSea));
  return img;
}

// How far each pixel is from the sea colour, 0..255 (the largest channel difference).
int Ink(QRgb p) {
  return std::max({std::abs(qRed(p) - qRed(kSea)), std::abs(qGreen(p) - qGreen(kSea)),
                   std::abs(qBlue(p) - qBlue(kSea))});
}

struct TCompare {
  double inkA = 0, inkB = 0;  // total ink
  int worst = 0;              // the largest per-pixel difference of ink
  double meanDiff = 0;        // mean difference over the pixels either inked
};

TCompare Compare(const QImage& a, const QImage& b) {
  TCompare c;
  int inked = 0;
  double diff = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int ia = Ink(a.pixel(x, y)), ib = Ink(b.pixel(x, y));
      c.inkA += ia;
      c.inkB += ib;
      if (ia || ib) {
        ++inked;
        diff += std::abs(ia - ib);
      }
      c.worst = std::max(c.worst, std::abs(ia - ib));
    }
  c.meanDiff = inked ? diff / inked : 0;
  return c;
}

QImage QtPolyline(const std::vector<QPointF>& pts, float width) {
  QImage img = Sea(120, 80);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgba(kInk), width));
  p.drawPolyline(pts.data(), int(pts.size()));
  return img;
}

QImage DirectPolyline(const std::vector<QPointF>& pts, float width, QRect clip = {0, 0, 120, 80}) {
  QImage img = Sea(120, 80);
  RasterPolyline(RasterTargetOf(img, clip), pts.data(), int(pts.size()), width, kInk);
  return img;
}

}  // namespace

TEST(RasterStrokes, PolylinesPutQtsInkInQtsPlaces) {
  struct TCase {
    const char* name;
    std::vector<QPointF> pts;
  };
  std::vector<TCase> cases = {
      {"horizontal", {{10, 20.3}, {110, 20.3}}},
      {"diagonal", {{10, 10}, {70, 70}}},
      {"steep", {{50.5, 5}, {60, 75}}},
      {"zigzag with sharp turns", {{10, 60}, {30, 10}, {50, 60}, {70, 10}, {90, 60}}},
      {"a track two pixels a point", {}},
  };
  for (int i = 0; i < 50; ++i)
    cases.back().pts.push_back({10 + 2.0 * i, 40 + 20 * std::sin(i * 0.15)});
  for (const auto& c : cases) {
    const TCompare r = Compare(QtPolyline(c.pts, 1.5f), DirectPolyline(c.pts, 1.5f));
    // The same amount of ink within a tenth, in the same pixels within a shade (a line one
    // pixel off gives a mean difference of a hundred and more).
    EXPECT_NEAR(r.inkB / r.inkA, 1.0, 0.1) << c.name;
    EXPECT_LT(r.meanDiff, 25) << c.name;
  }
}

TEST(RasterStrokes, NothingIsPaintedOutsideTheClipOrForPointsNotANumber) {
  const std::vector<QPointF> pts = {{-50, 40}, {60, 40}, {200, 41}, {std::nan(""), 10}, {5, 5}};
  const QRect clip(20, 30, 50, 20);
  const QImage img = DirectPolyline(pts, 3, clip);
  int inside = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (Ink(img.pixel(x, y)) == 0) continue;
      EXPECT_TRUE(clip.contains(x, y)) << x << "," << y;
      ++inside;
    }
  EXPECT_GE(inside, 50 * 3);  // the clipped stretch of the line is there
}

TEST(RasterStrokes, CanvasDrawsDirectlyOnlyOnAPlainImageAndMatchesQtAtBothPixelRatios) {
  TestApp();
  for (const qreal dpr : {1.0, 2.0}) {
    // The same track with rings through the canvas: directly on a premultiplied image, through
    // Qt on an image of another format.
    auto draw = [&](QImage& img) {
      QPainter p(&img);
      TQPainterCanvas canvas(p, 120, 80, nullptr, true);
      std::vector<chart::TScreenPoint> pts;
      for (int i = 0; i < 40; ++i) pts.push_back({10 + 2.5f * i, 40 + 15 * std::sin(i * 0.2f)});
      canvas.SetStroke(kInk, 1.5f);
      canvas.DrawPolyline(pts);
      for (const auto& q : pts) canvas.DrawEllipse(q.x - 2, q.y - 2, q.x + 2, q.y + 2, false, true, 1);
      return canvas.DirectRaster();
    };
    QImage direct = Sea(120, 80, dpr);
    QImage viaQt = Sea(120, 80, dpr, QImage::Format_ARGB32);
    EXPECT_TRUE(draw(direct)) << dpr;
    EXPECT_FALSE(draw(viaQt)) << dpr;
    const TCompare r = Compare(viaQt.convertToFormat(QImage::Format_ARGB32_Premultiplied), direct);
    EXPECT_NEAR(r.inkB / r.inkA, 1.0, 0.1) << dpr;
    EXPECT_LT(r.meanDiff, 25) << dpr;
  }
  // A clip of two rectangles is drawn directly, inside them only.
  QImage img = Sea(120, 80);
  QPainter p(&img);
  const QRegion clip = QRegion(0, 0, 30, 80) + QRegion(60, 30, 60, 20);
  p.setClipRegion(clip);
  TQPainterCanvas canvas(p, 120, 80, nullptr, true);
  EXPECT_TRUE(canvas.DirectRaster());
  canvas.SetStroke(kInk, 1.5f);
  canvas.DrawPolyline({{0, 40}, {120, 40}});
  for (float x = 5; x < 120; x += 10) canvas.DrawEllipse(x - 2, 38, x + 2, 42, false, true, 1);
  p.end();
  int inked = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      if (Ink(img.pixel(x, y))) {
        EXPECT_TRUE(clip.contains(QPoint(x, y))) << x << "," << y;
        ++inked;
      }
  EXPECT_GT(inked, 90 * 2);
}

TEST(RasterStrokes, StampedRingsAreTheSamePixelsQtDraws) {
  TestApp();
  QImage direct = Sea(60, 40), viaQt = Sea(60, 40);
  for (QImage* img : {&direct, &viaQt}) {
    QPainter p(img);
    TQPainterCanvas canvas(p, 60, 40, nullptr, true);
    if (img == &viaQt) p.setOpacity(0.999);  // any opacity but 1 goes through Qt
    canvas.SetStroke(kInk, 1.5f);
    for (float x : {10.3f, 13.1f, 30.7f}) canvas.DrawEllipse(x - 2, 18, x + 2, 22, false, true, 1);
  }
  const TCompare r = Compare(viaQt, direct);
  EXPECT_GT(r.inkA, 0);
  EXPECT_LE(r.worst, 2);
}

// Rings half across each edge and corner of a clip (one rectangle, then two) keep only the
// part inside, the same pixels Qt leaves there.
TEST(RasterStrokes, RingsAcrossTheClipsEdgesKeepQtsPixelsInsideOnly) {
  TestApp();
  const std::vector<QRegion> clips = {QRegion(15, 10, 30, 20),
                                      QRegion(15, 10, 30, 20) + QRegion(50, 0, 8, 40)};
  // Ring centres on the left, right, top and bottom edges, two corners, one wholly outside.
  const std::vector<QPointF> centres = {{15, 20}, {45, 20}, {30, 10}, {30, 30},
                                        {15, 10}, {45, 30}, {5, 5},   {51, 20}};
  for (const QRegion& clip : clips) {
    QImage direct = Sea(60, 40), viaQt = Sea(60, 40);
    for (QImage* img : {&direct, &viaQt}) {
      QPainter p(img);
      p.setClipRegion(clip);
      TQPainterCanvas canvas(p, 60, 40, nullptr, true);
      if (img == &viaQt) p.setOpacity(0.999);
      canvas.SetStroke(kInk, 1.5f);
      for (const QPointF& c : centres)
        canvas.DrawEllipse(float(c.x()) - 2, float(c.y()) - 2, float(c.x()) + 2,
                           float(c.y()) + 2, false, true, 1);
    }
    const TCompare r = Compare(viaQt, direct);
    EXPECT_GT(r.inkB, 0) << clip.rectCount();
    EXPECT_LE(r.worst, 2) << clip.rectCount();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        if (!clip.contains(QPoint(x, y))) {
          EXPECT_EQ(direct.pixel(x, y), kSea) << x << "," << y;
        }
      }
  }
}

// Stamps blended eight, four or one pixel at a time (whatever the processor has) are the same
// pixels: a half-transparent filled ring over a background of every shade, at places that put
// it whole inside the image, across its right edge and across its corner.
TEST(RasterStrokes, StampsAreTheSamePixelsWhateverTheBlendWidth) {
  TestApp();
  QImage ring(9, 7, QImage::Format_ARGB32_Premultiplied);
  ring.fill(Qt::transparent);
  {
    QPainter p(&ring);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(250, 120, 10, 230), 1.5));
    p.setBrush(QColor(20, 200, 90, 100));
    p.drawEllipse(QRectF(1.3, 1.1, 6.2, 4.7));
  }
  const TRasterPicture picture = MakeRasterPicture(ring);
  auto stamped = [&](TRasterBlendWidth width) {
    QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qPremultiply(qRgba(x * 4, y * 5, (x * y) % 256, 128 + (x + y) % 128)));
    SetRasterBlendWidth(width);
    const TRasterTarget target = RasterTargetOf(img, img.rect());
    for (int i = 0; i < 40; ++i) RasterStamp(target, picture, (i * 7) % 50, (i * 5) % 38);
    RasterStamp(target, picture, 60, 20);
    RasterStamp(target, picture, 59, 44);
    SetRasterBlendWidth(TRasterBlendWidth::kWidest);
    return img;
  };
  const QImage one = stamped(TRasterBlendWidth::kOne);
  EXPECT_EQ(stamped(TRasterBlendWidth::kFour), one);
  EXPECT_EQ(stamped(TRasterBlendWidth::kWidest), one);
}

// Ring pictures outlive the canvas that drew them; a later canvas on an image of another pixel
// ratio, or without smoothing, must get its own: the pixels Qt draws there itself.
TEST(RasterStrokes, KeptRingPicturesFollowPixelRatioAndSmoothing) {
  TestApp();
  for (const bool smooth : {true, false, true})
    for (const qreal dpr : {1.0, 2.0, 1.0}) {
      // Centres on whole pixels, where the canvas puts its pictures unmoved.
      const float xs[] = {10, 30};
      QImage direct = Sea(60, 40, dpr), viaQt = Sea(60, 40, dpr);
      {
        QPainter p(&direct);
        TQPainterCanvas canvas(p, 60, 40, nullptr, smooth);
        canvas.SetStroke(kInk, 1.5f);
        for (float x : xs) canvas.DrawEllipse(x - 2, 18, x + 2, 22, false, true, 1);
      }
      {
        QPainter p(&viaQt);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setPen(QPen(QColor::fromRgba(kInk), 1.5));
        for (float x : xs) p.drawEllipse(QRectF(x - 2, 18, 4, 4));
      }
      const TCompare r = Compare(viaQt, direct);
      EXPECT_GT(r.inkA, 0) << smooth << " " << dpr;
      EXPECT_LE(r.worst, 2) << smooth << " " << dpr;
    }
}

// A ring's box a hair wider than four pixels (as float sums far from the origin give) is the
// same ring in the same place: the picture's size follows the rounded box, not the first box
// that asked for it.
TEST(RasterStrokes, RingsAHairWiderAreTheSameRing) {
  TestApp();
  auto ring = [](float extra) {
    QImage img = Sea(40, 30);
    QPainter p(&img);
    TQPainterCanvas canvas(p, 40, 30, nullptr, true);
    canvas.SetStroke(0xFF30C0F0u, 1.5f);
    canvas.DrawEllipse(18.6f, 13, 22.6f + extra, 17 + extra, false, true, 1);
    return img;
  };
  const QImage wider = ring(0.0002f);  // drawn first: it must not set the picture's size
  EXPECT_EQ(wider, ring(0));
}
