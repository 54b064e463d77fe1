#include "app/scene/tile_renderer.h"

#include <QPainter>

#include <cmath>

#include "app/view/camera.h"

namespace {
int gBufferRebuilds = 0;
}

int TzelTileRenderer::BufferRebuildCount() { return gBufferRebuilds; }

void TzelTileRenderer::ResetBuffer() {
  if (fUseBuffer && !fBuffer.isNull()) fBuffer = QImage();
}

void TzelTileRenderer::DrawBuffer(QPainter& canvas, const TCamera& camera) const {
  const QRectF target(camera.worldToScreen(fBufferTL), camera.worldToScreen(fBufferBR));
  // At the zoom the buffer was made for, a plain copy to the nearest pixel: scaling the whole
  // sea every frame cost half the frame. A zoom in progress scales it.
  if (std::abs(target.width() - fBuffer.width()) < 1 &&
      std::abs(target.height() - fBuffer.height()) < 1) {
    canvas.drawImage(QPoint(int(std::lround(target.left())), int(std::lround(target.top()))),
                     fBuffer);
    return;
  }
  canvas.drawImage(target, fBuffer);
}

void TzelTileRenderer::DrawTilesDirect(QPainter& canvas, const TCamera& camera, double x0,
                                       double y0) {
  const QPointF p2 = camera.fP2;
  fTileCount = 0;
  canvas.save();
  canvas.setOpacity(1.0);
  for (double x = x0; x < p2.x(); x += fTileSize) {
    for (double y = y0; y > p2.y(); y -= fTileSize) {
      const QRectF r(camera.worldToScreen(QPointF(x, y)),
                     camera.worldToScreen(QPointF(x + fTileSize, y - fTileSize)));
      canvas.drawImage(r, fTileBMP);
      ++fTileCount;
    }
  }
  canvas.restore();
}

void TzelTileRenderer::RenderToCanvas(QPainter& canvas, const TCamera& camera) {
  const QRectF screen(camera.fS1, camera.fS2);
  // Without a texture or a tile size there is nothing to repeat (and the grid loops would not
  // advance): show the plain sea.
  if (fTileSize <= 0 || fTileBMP.isNull()) {
    canvas.fillRect(screen, QColor::fromRgba(kPlainSeaColor));
    fTileCount = 0;
    return;
  }
  const double ext = camera.WorldToScreenExtent(fTileSize);
  const QPointF p1 = camera.fP1, p2 = camera.fP2;

  if (fUseBuffer && !fBuffer.isNull()) {
    const bool covers = fBufferTL.x() <= p1.x() && fBufferTL.y() >= p1.y() &&
                        fBufferBR.x() >= p2.x() && fBufferBR.y() <= p2.y();
    const bool zoomedInTooFar = fBufferTileExt != 0 && ext / fBufferTileExt > 2;
    if (covers && !zoomedInTooFar) {
      DrawBuffer(canvas, camera);
      fTileCount = -1;
      return;
    }
  }

  const double x0 = std::floor(p1.x() / fTileSize) * fTileSize;
  const double y0 = (std::floor(p1.y() / fTileSize) + 1) * fTileSize;

  if (!fUseBuffer) {
    DrawTilesDirect(canvas, camera, x0, y0);
    return;
  }

  fBufferTL = QPointF(x0, y0);
  if (ext <= kPlainFillTileExt) {
    fBuffer = QImage();
    canvas.fillRect(screen, QColor::fromRgba(kPlainSeaColor));
    fTileCount = 0;
    return;
  }

  fBufferTileExt = ext;
  int columns = 0, rows = 0;
  for (double x = x0; x < p2.x(); x += fTileSize) ++columns;
  for (double y = y0; y > p2.y(); y -= fTileSize) ++rows;
  const double width = columns * ext, height = rows * ext;
  fBufferBR = QPointF(x0 + columns * fTileSize, y0 - rows * fTileSize);
  if (width > kMaxBufferPixels || height > kMaxBufferPixels) {
    // Zoomed in so far that a buffer would be huge: draw the few tiles straight onto the canvas
    // rather than show no sea, and drop the buffer so that it is never reused with wrong corners.
    fBuffer = QImage();
    DrawTilesDirect(canvas, camera, x0, y0);
    return;
  }

  if (columns * rows > kMaxTiles) {
    fBuffer = QImage();
    fTileCount = 0;
    return;
  }
  // Opaque (the plain sea under the tiles): copied, not blended, onto each frame.
  fBuffer = QImage(int(std::lround(width)), int(std::lround(height)), QImage::Format_RGB32);
  fBuffer.fill(QColor::fromRgba(kPlainSeaColor));
  fTileCount = 0;
  {
    QPainter bp(&fBuffer);
    bp.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < columns; ++i) {
      for (int j = 0; j < rows; ++j) {
        bp.drawImage(QRectF(i * ext, j * ext, ext, ext), fTileBMP);
        ++fTileCount;
      }
    }
  }
  ++gBufferRebuilds;
  if (fOnBufferRedraw) fOnBufferRedraw();
  DrawBuffer(canvas, camera);
}
