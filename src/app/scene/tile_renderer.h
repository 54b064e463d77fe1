#pragma once
// Covers the visible part of the unbounded world plane (metres, y up) with copies of one square
// sea texture. To keep frames cheap the tiles covering the view are pre-drawn into a buffer that
// is reused while the view stays inside it and is not zoomed in more than twice.
//
// The main window gives it the photo or the cartoon sea and a tile size of 100 m, calls
// ResetBuffer() whenever the texture changes, and RenderToCanvas() once per painted frame.

#include <QImage>
#include <QPointF>

#include <functional>

class QPainter;
class TCamera;

class TzelTileRenderer {
 public:
  TzelTileRenderer() = default;

  // Empties the buffer so that the next call redraws the tiles.
  void ResetBuffer();
  void RenderToCanvas(QPainter& canvas, const TCamera& camera);

  const QImage& Buffer() const { return fBuffer; }

  QImage fBuffer;
  QPointF fBufferTL{0, 0};    // world corner of the buffer: top-left, the larger y
  QPointF fBufferBR{0, 0};    // bottom-right
  double fBufferTileExt = 0;  // tile size in pixels when the buffer was drawn
  std::function<void()> fOnBufferRedraw;
  bool fUseBuffer = true;
  QImage fTileBMP;       // the texture
  double fTileSize = 0;  // world metres
  int fTileCount = 0;    // tiles drawn by the last call; -1 when the buffer was reused

  // The colour shown instead of tiles once a tile is 300 pixels or smaller on screen.
  static constexpr unsigned kPlainSeaColor = 0xFF1A4A59;
  static constexpr double kPlainFillTileExt = 300;  // pixels
  static constexpr int kMaxBufferPixels = 3000;     // per side
  static constexpr int kMaxTiles = 1000;
  // Buffer rebuilds since the program started (all renderers).
  static int BufferRebuildCount();

 private:
  void DrawBuffer(QPainter& canvas, const TCamera& camera) const;
  void DrawTilesDirect(QPainter& canvas, const TCamera& camera, double x0, double y0);
};
