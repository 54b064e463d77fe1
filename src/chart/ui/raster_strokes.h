#pragma once
// Smooth strokes and picture stamps written straight into a premultiplied ARGB32 image. The
// chart's tracks are thousands of short 1.5 px segments with a small ring at every point up
// close: Qt strokes each wide antialiased piece as a path, which costs a hundred times more than
// covering the few pixels it touches. These draw the same pixels (within a shade) directly.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <vector>

// Where the strokes go: the image's pixels inside clip (device pixels, inside the image), and
// when parts is not empty only those inside one of its rectangles (all inside clip).
struct TRasterTarget {
  uint32_t* bits = nullptr;
  int stride = 0;  // pixels per row
  QRect clip;
  std::vector<QRect> parts;
  // QRect's own tests are calls into Qt; these run for every segment and pixel near an edge.
  static bool In(const QRect& r, int x, int y) {
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
  }
  static bool Holds(const QRect& r, const QRect& b) {
    return b.left() >= r.left() && b.right() <= r.right() && b.top() >= r.top() &&
           b.bottom() <= r.bottom();
  }
  static bool Meets(const QRect& r, const QRect& b) {
    return b.left() <= r.right() && b.right() >= r.left() && b.top() <= r.bottom() &&
           b.bottom() >= r.top();
  }
  bool Contains(int x, int y) const {
    if (!In(clip, x, y)) return false;
    if (parts.empty()) return true;
    for (const QRect& r : parts)
      if (In(r, x, y)) return true;
    return false;
  }
  // How a box of pixels (not empty) lies: 0 outside every part, 1 inside one, 2 across edges.
  int Cover(const QRect& box) const {
    if (!Meets(clip, box)) return 0;
    if (parts.empty()) return Holds(clip, box) ? 1 : 2;
    bool any = false;
    for (const QRect& r : parts) {
      if (Holds(r, box)) return 1;
      any = any || Meets(r, box);
    }
    return any ? 2 : 0;
  }
};

// A premultiplied ARGB32 image as a target clipped to aClip, or to the rectangles of aParts
// when given (nothing outside the image); bits is null when the image has another format or
// nothing is left.
TRasterTarget RasterTargetOf(QImage& aImage, const QRect& aClip,
                             const std::vector<QRect>& aParts = {});

// An antialiased polyline of aWidth device pixels through aPoints (device coordinates) in the
// premultiplied colour aColor, with square caps and round joins at sharp turns. Consecutive
// segments share no pixel, so the stroke is painted once along its length, as one stroke is.
void RasterPolyline(const TRasterTarget& aTarget, const QPointF* aPoints, int aCount,
                    float aWidth, uint32_t aColor);

// A small picture kept as its visible pixels, for stamping many times.
struct TRasterPicture {
  struct TPixel {
    int16_t dx, dy;
    uint32_t value;  // premultiplied
  };
  int width = 0, height = 0;
  std::vector<TPixel> pixels;
  // The box of the visible pixels (inkX, inkY from the top left, inkHeight rows) as whole rows,
  // each padded with transparent pixels to rowWidth (a multiple of 8): blended eight or four
  // pixels at a time where the padded box lies inside the target.
  int inkX = 0, inkY = 0, inkHeight = 0;
  int rowWidth = 0;
  std::vector<uint32_t> rows;
  // 255 minus each pixel's alpha in all four bytes: what the pixel under it is multiplied by.
  std::vector<uint32_t> rowsInverse;
  // Per block of four pixels of rows: 0 when all four are transparent (a ring's middle), so the
  // block is left alone.
  std::vector<uint8_t> blockInked;
};
// The picture's pixels that are not fully transparent (any format; converted to premultiplied).
TRasterPicture MakeRasterPicture(const QImage& aImage);

// Stamps blend as many pixels at a time as the processor can; tests narrow that to check that
// every width gives the same pixels.
enum class TRasterBlendWidth { kWidest, kFour, kOne };
void SetRasterBlendWidth(TRasterBlendWidth aWidth);

// The picture blended (source over) with its top-left pixel at (x, y).
void RasterStamp(const TRasterTarget& aTarget, const TRasterPicture& aPicture, int x, int y);
