#include "chart/cht_slim_polygon.h"

#include <algorithm>

void TChtSlimPolygon::SetPoints(const std::vector<TPointF>& aPoints) {
  Points = aPoints;
  UpdateBoundRect();
}

void TChtSlimPolygon::SetPoints(std::vector<TPointF>&& aPoints) {
  Points = std::move(aPoints);
  UpdateBoundRect();
}

void TChtSlimPolygon::UpdateBoundRect() {
  Count = static_cast<int32_t>(Points.size());
  BoundRect = TRectF{};
  if (Points.empty()) return;
  BoundRect = {Points[0].x, Points[0].y, Points[0].x, Points[0].y};
  for (const TPointF& p : Points) {
    BoundRect.Left = std::min(BoundRect.Left, p.x);
    BoundRect.Right = std::max(BoundRect.Right, p.x);
    BoundRect.Top = std::min(BoundRect.Top, p.y);
    BoundRect.Bottom = std::max(BoundRect.Bottom, p.y);
  }
}

bool TChtSlimPolygon::PointInside(TPointF aP) const {
  bool inside = false;
  const int n = static_cast<int>(Points.size());
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xi = Points[i].x, yi = Points[i].y;
    const double xj = Points[j].x, yj = Points[j].y;
    if ((yi <= aP.y && aP.y < yj) || (yj <= aP.y && aP.y < yi)) {
      if (xi + (xj - xi) * (aP.y - yi) / (yj - yi) > aP.x) inside = !inside;
    }
  }
  return inside;
}
