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

// Where the strokes go: the image's pixels inside aClip (device pixels, already inside the image).
struct TRasterTarget {
  uint32_t* bits = nullptr;
  int stride = 0;  // pixels per row
  QRect clip;
};

// A premultiplied ARGB32 image as a target clipped to aClip (nothing outside the image);
// bits is null when the image has another format.
TRasterTarget RasterTargetOf(QImage& aImage, const QRect& aClip);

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
};
// The picture's pixels that are not fully transparent (any format; converted to premultiplied).
TRasterPicture MakeRasterPicture(const QImage& aImage);

// The picture blended (source over) with its top-left pixel at (x, y).
void RasterStamp(const TRasterTarget& aTarget, const TRasterPicture& aPicture, int x, int y);
