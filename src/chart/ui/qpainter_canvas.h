#pragma once
// The chart canvas on a QPainter: the chart control draws its objects through it onto its bitmap,
// and the chart tool draws documents into PNG files with it.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/ui/raster_strokes.h"

class TQPainterCanvas : public chart::IChtCanvas {
 public:
  // aIcons: the mark bitmaps by index (may be empty: marks are then drawn as small rings).
  // bAntialias: smooth lines and text (several times slower on long tracks).
  TQPainterCanvas(QPainter& aPainter, int aWidth, int aHeight,
                  const std::vector<QImage>* aIcons = nullptr, bool bAntialias = true);

  int Width() const override { return fWidth; }
  int Height() const override { return fHeight; }
  void SetStroke(uint32_t aColor, float aThickness) override;
  void SetFill(uint32_t aColor) override;
  void SetFont(float aSize, bool aBold) override;
  void DrawLine(float x1, float y1, float x2, float y2, float aOpacity) override;
  void DrawPolyline(const std::vector<chart::TScreenPoint>& aPoints) override;
  void DrawPolygon(const std::vector<chart::TScreenPoint>& aPoints, bool bFill, bool bOutline,
                   float aFillOpacity, float aStrokeOpacity) override;
  void DrawEllipse(float aLeft, float aTop, float aRight, float aBottom, bool bFill,
                   bool bOutline, float aOpacity) override;
  void DrawText(float aLeft, float aTop, float aRight, float aBottom, const std::string& aText,
                uint32_t aColor) override;
  float TextWidth(const std::string& aText) const override;
  float TextHeight(const std::string& aText) const override;
  void DrawIcon(int aBitmapIndex, float cx, float cy) override;
  bool BoxVisible(float aLeft, float aTop, float aRight, float aBottom) const override;
  // Whether polylines and small rings are written straight into the image (see raster_strokes).
  bool DirectRaster() const { return fDirect.bits != nullptr; }

 private:
  QPainter& fPainter;
  int fWidth, fHeight;
  const std::vector<QImage>* fIcons;
  QColor fStroke{Qt::white};
  QColor fFill{Qt::white};
  float fThickness = 1;
  QFont fFont;
  bool fPenSet = false;
  // The painter's clip as rectangles in control pixels, when it has a few (a pan's strips).
  std::vector<QRectF> fClipParts;
  QPolygonF fLine;  // reused by DrawPolyline  // the painter's pen is fStroke at fThickness

  // The image under the painter when it may be written directly: a premultiplied ARGB32 image,
  // a plain scale from control to device pixels, source-over at full opacity, no clip or a few
  // rectangles, as the painter has them when the canvas is made. fDirectScale is that scale and fDirectOrigin the device position of (0, 0).
  TRasterTarget fDirect;
  qreal fDirectScale = 1;
  QPointF fDirectOrigin;
  void FindDirectTarget();
  bool UseDirect() const {
    return fDirect.bits && fPainter.opacity() == 1 &&
           fPainter.compositionMode() == QPainter::CompositionMode_SourceOver;
  }

  void UseStrokePen();
  // Small rings and dots (the points of routes and tracks up close) come from pictures drawn
  // once per look and kept for every later canvas on the thread (a redraw makes a new canvas):
  // a picture copies in a fraction of the time Qt takes to stroke a circle.
  // The key: box size in quarter pixels, fill, stroke, thickness, fill and outline switches,
  // device pixel ratio and antialiasing.
  using TDotKey = std::tuple<int, int, QRgb, QRgb, float, bool, bool, qreal, bool>;
  struct TDot {
    QImage image;
    QSizeF size;  // in control pixels
    qreal dpr;    // the image's pixel ratio
    TRasterPicture picture;
  };
  static std::shared_ptr<const TDot> FindDot(const TDotKey& aKey, const QPainter& aLike,
                                             const QPen& aPen, const QBrush& aBrush, float aPad);
  // The last dot drawn: a track's rings are all alike. fStyle counts the changes of stroke and
  // fill, so a ring like the last one is known without building its key.
  TDotKey fLastDotKey{};
  std::shared_ptr<const TDot> fLastDot;
  struct TDotAsked {
    uint32_t style;
    int qw, qh;
    bool fill, outline;
    bool operator==(const TDotAsked&) const = default;
  };
  uint32_t fStyle = 0;
  TDotAsked fLastDotAsked{};
  bool DrawSmallEllipse(float aLeft, float aTop, float aRight, float aBottom, bool bFill,
                        bool bOutline);
};

// The 17 mark icons in bitmap-index order, drawn by the program itself (16 x 16 pixels).
std::vector<QImage> MakeMarkIcons();
