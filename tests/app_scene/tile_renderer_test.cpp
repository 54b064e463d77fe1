#include "app/scene/tile_renderer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include "app/view/camera.h"

namespace {

// A 400 x 300 px view whose top-left corner is the world point (x, y), at `ppm` pixels a metre.
TCamera View(double x, double y, double ppm) {
  TCamera c;
  c.SetViewport(QPointF(x, y), QPointF(x + 400 / ppm, y - 300 / ppm), QPointF(0, 0),
                QPointF(400, 300));
  return c;
}

QImage Solid(QColor color) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(color);
  return img;
}

class TileRendererTest : public ::testing::Test {
 protected:
  TileRendererTest() : canvas(400, 300, QImage::Format_ARGB32_Premultiplied) {
    renderer.fTileBMP = Solid(Qt::red);
    renderer.fTileSize = 100;
    renderer.fOnBufferRedraw = [this] { ++redraws; };
  }
  int Render(const TCamera& camera) {
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    renderer.RenderToCanvas(p, camera);
    return renderer.fTileCount;
  }
  QRgb Pixel(int x, int y) const { return canvas.pixel(x, y); }

  QImage canvas;
  TzelTileRenderer renderer;
  int redraws = 0;
};

TEST_F(TileRendererTest, TheGridStartsAtTheTileCornerAboveAndLeftOfTheView) {
  EXPECT_EQ(Render(View(-50, 50, 10)), 1);  // 40 x 30 m inside one 100 m tile
  EXPECT_EQ(renderer.fBufferTL, QPointF(-100, 100));
  EXPECT_EQ(renderer.fBufferBR, QPointF(0, 0));
  EXPECT_EQ(renderer.Buffer().size(), QSize(1000, 1000));
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(Pixel(200, 150), QColor(Qt::red).rgba());
}

TEST_F(TileRendererTest, TheBufferIsReusedWhileTheViewStaysInsideIt) {
  Render(View(-50, 50, 10));
  EXPECT_EQ(Render(View(-50, 50, 10)), -1);
  EXPECT_EQ(Render(View(-55, 40, 10)), -1);  // panned a little, still inside
  EXPECT_EQ(Render(View(-90, 90, 6)), -1);   // zoomed out, still inside
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(Pixel(10, 10), QColor(Qt::red).rgba());
  // Panned out of the buffer: redrawn.
  EXPECT_GE(Render(View(-5, 50, 10)), 1);
  EXPECT_EQ(redraws, 2);
}

TEST_F(TileRendererTest, ZoomingInMoreThanTwiceRebuildsTheBuffer) {
  Render(View(-50, 50, 10));
  EXPECT_EQ(Render(View(-50, 50, 20)), -1);  // twice the tile size on screen: still reused
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(Render(View(-50, 50, 21)), 1);
  EXPECT_EQ(redraws, 2);
  EXPECT_DOUBLE_EQ(renderer.fBufferTileExt, 2100);
}

TEST_F(TileRendererTest, SmallTilesGiveWayToThePlainSeaColour) {
  Render(View(-50, 50, 10));
  EXPECT_EQ(Render(View(-500, 500, 3)), 0);  // a 100 m tile is 300 px
  EXPECT_TRUE(renderer.Buffer().isNull());
  EXPECT_EQ(Pixel(200, 150), TzelTileRenderer::kPlainSeaColor);
}

TEST_F(TileRendererTest, ATextureChangeShowsAfterResetBuffer) {
  Render(View(-50, 50, 10));
  renderer.fTileBMP = Solid(Qt::blue);
  Render(View(-50, 50, 10));
  EXPECT_EQ(Pixel(200, 150), QColor(Qt::red).rgba());  // the old buffer is still shown
  renderer.ResetBuffer();
  EXPECT_EQ(Render(View(-50, 50, 10)), 1);
  EXPECT_EQ(Pixel(200, 150), QColor(Qt::blue).rgba());
}

TEST_F(TileRendererTest, WithoutTheBufferEveryTileIsDrawnEachTime) {
  renderer.fUseBuffer = false;
  // 400 x 300 px at 2 px/m = 200 x 150 m from (-50, 50) down to (150, -100): columns from x
  // -100, 0, 100 and rows from y 100, 0 (the view ends on the edge y = -100).
  EXPECT_EQ(Render(View(-50, 50, 2)), 6);
  EXPECT_EQ(Render(View(-50, 50, 2)), 6);
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(Pixel(399, 299), QColor(Qt::red).rgba());
}

TEST_F(TileRendererTest, AViewTooCloseForABufferStillShowsTheSea) {
  // 2 tiles across at 40 px/m would need an 8000 px buffer: the tiles are drawn directly.
  EXPECT_EQ(Render(View(95, 50, 40)), 2);
  EXPECT_TRUE(renderer.Buffer().isNull());
  EXPECT_EQ(Pixel(200, 150), QColor(Qt::red).rgba());
  // And nothing stale is reused afterwards.
  EXPECT_EQ(Render(View(95, 50, 40)), 2);
}

TEST_F(TileRendererTest, NoTileSizeIsThePlainSea) {
  renderer.fTileSize = 0;
  EXPECT_EQ(Render(View(-50, 50, 10)), 0);
  EXPECT_EQ(Pixel(0, 0), TzelTileRenderer::kPlainSeaColor);
}

}  // namespace
