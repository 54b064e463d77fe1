#pragma once
// The surface chart objects draw on. Plain C++: the chart control implements it with QPainter on
// its bitmap, the tests with a recorder. Screen coordinates are pixels of the chart control, x to
// the right, y downwards. Colours are ARGB $AARRGGBB.

#include <cstdint>
#include <string>
#include <vector>

namespace chart {

struct TScreenPoint {
  float x = 0;
  float y = 0;
};

class IChtCanvas {
 public:
  virtual ~IChtCanvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Stroke and fill used by the following drawing calls (solid brush and pen).
  virtual void SetStroke(uint32_t aColor, float aThickness) = 0;
  virtual void SetFill(uint32_t aColor) = 0;
  virtual void SetFont(float aSize, bool aBold) = 0;

  virtual void DrawLine(float x1, float y1, float x2, float y2, float aOpacity = 1) = 0;
  // Connected lines through the points in the current stroke; the same as one DrawLine per
  // segment, which is what the default does.
  virtual void DrawPolyline(const std::vector<TScreenPoint>& aPoints) {
    for (size_t i = 1; i < aPoints.size(); ++i)
      DrawLine(aPoints[i - 1].x, aPoints[i - 1].y, aPoints[i].x, aPoints[i].y);
  }
  // A closed polygon, filled with the fill and/or outlined with the stroke.
  virtual void DrawPolygon(const std::vector<TScreenPoint>& aPoints, bool bFill, bool bOutline,
                           float aFillOpacity = 1, float aStrokeOpacity = 1) = 0;
  // The ellipse inscribed in the box.
  virtual void DrawEllipse(float aLeft, float aTop, float aRight, float aBottom, bool bFill,
                           bool bOutline, float aOpacity = 1) = 0;
  // Text left- and top-aligned in the box, one line, not wrapped, in the current font.
  virtual void DrawText(float aLeft, float aTop, float aRight, float aBottom,
                        const std::string& aText, uint32_t aColor) = 0;
  virtual float TextWidth(const std::string& aText) const = 0;
  virtual float TextHeight(const std::string& aText) const = 0;
  // The mark icon of that bitmap index at its own size, centred on the point.
  virtual void DrawIcon(int aBitmapIndex, float cx, float cy) = 0;
  // Whether anything drawn inside the box (edges included) can show: the canvas, or the parts
  // of it a pan redraws. Objects skip what cannot, without drawing it.
  virtual bool BoxVisible(float aLeft, float aTop, float aRight, float aBottom) const {
    return aRight >= 0 && aBottom >= 0 && aLeft <= float(Width()) && aTop <= float(Height());
  }
};

}  // namespace chart
