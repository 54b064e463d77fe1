#include "chart/coast_drawing_copy.h"

#include <algorithm>

#include "chart/chart_clipping.h"

bool TCoastDrawingCopy::IsValidFor(double LonMn, double LatMn, double LonMx, double LatMx) const {
  if (!fExists) return false;
  const TRectF& b = fCHTPolyCacheBounds;
  if (!(b.Left < LonMn && b.Top < LatMn && b.Right > LonMx && b.Bottom > LatMx)) return false;
  const double NGLon = LonMx - LonMn, NGLat = LatMx - LatMn;
  const bool muchTooBig =
      NGLat > 3 && double(b.Right) - b.Left > 5 * NGLon && double(b.Bottom) - b.Top > 5 * NGLat;
  return !muchTooBig;
}

void TCoastDrawingCopy::Rebuild(const TCoastline& aHigh, double LonMn, double LatMn, double LonMx,
                                double LatMx) {
  fCHTPolyCache.clear();
  fExists = true;
  ++fCacheVersion;
  const double mlat = std::max((LatMx - LatMn) / 2, 0.5);
  const double mlon = std::max((LonMx - LonMn) / 2, 0.5);
  const double left = LonMn - mlon, right = LonMx + mlon;
  const double top = LatMn - mlat, bottom = LatMx + mlat;
  fCHTPolyCacheBounds = {static_cast<float>(left), static_cast<float>(top),
                         static_cast<float>(right), static_cast<float>(bottom)};
  for (const TGSHHSPolygon& poly : aHigh) {
    if (!poly.IsInside(top, left, bottom, right)) continue;
    const std::vector<TPointF> clipped =
        ClipOutlineToRect(OutlineOf(poly), fCHTPolyCacheBounds.Left, fCHTPolyCacheBounds.Top,
                          fCHTPolyCacheBounds.Right, fCHTPolyCacheBounds.Bottom);
    if (clipped.size() < 2) continue;
    TGSHHSPolygon copy;
    copy.Id = poly.Id;
    copy.Name = poly.Name;
    copy.Level = poly.Level;
    copy.Greenwich = poly.Greenwich;
    copy.Area = poly.Area;
    copy.Color = poly.Color;
    copy.BGColor = poly.BGColor;
    copy.DefaultColors = poly.DefaultColors;
    copy.Points.reserve(clipped.size());
    for (TPointF p : clipped) copy.InsertPoint(p.y, p.x);
    fCHTPolyCache.push_back(std::move(copy));
  }
}

void TCoastDrawingCopy::ResetPolyCache() {
  fCHTPolyCache.clear();
  fCHTPolyCacheBounds = TRectF{};
  fExists = false;
}
