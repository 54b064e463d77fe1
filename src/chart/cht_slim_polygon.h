#pragma once
// A bare polygon outline in the chart plane (x = longitude west-positive, y = latitude), the
// element of the collision cache and of the terrain the physics world is built from.

#include <cstdint>
#include <vector>

#include "chart/rect_f.h"

class TChtSlimPolygon {
 public:
  TRectF BoundRect;  // min/max of the points; all zero when there are none
  std::vector<TPointF> Points;
  int32_t Count = 0;

  // Copies the points, sets Count and recomputes BoundRect.
  void SetPoints(const std::vector<TPointF>& aPoints);
  void SetPoints(std::vector<TPointF>&& aPoints);
  // Crossing-number test: an edge (j = previous vertex, i = current) counts when
  // (y_i <= P.y < y_j) or (y_j <= P.y < y_i) and its x at P.y lies right of P.x; odd = inside.
  bool PointInside(TPointF aP) const;

 private:
  void UpdateBoundRect();
};
