#include "chart/chart_placement.h"

#include <algorithm>
#include <cmath>

#include "chart/cht_poli_points.h"

namespace chart {

namespace {
// Pixels per degree of longitude this close (relative) are the same width: a pan's sums move the
// view's width by a unit in the last place now and then. Places kept across such a step are off
// by the whole world's width times this: far below a float's step at any pixel of the screen.
constexpr double kSameScale = 1e-12;

bool SameScale(double a, double b) { return std::fabs(a - b) <= kSameScale * std::fabs(b); }

void Widen(TPlaceBox& b, const TPixelXY& p) {
  b.x0 = std::min(b.x0, p.x);
  b.x1 = std::max(b.x1, p.x);
  b.y0 = std::min(b.y0, p.y);
  b.y1 = std::max(b.y1, p.y);
}

TPlaceBox BoxOf(const TPixelXY& p) { return {p.x, p.y, p.x, p.y}; }
}  // namespace

void TChartPlacement::Settle(const TEscalaCarta& e) {
  if (fHasFrame && SameScale(e.Pix_GLon, fFrame.pixLon) && fFrame.pixLat > 0) return;
  fEntries.clear();
  fFrame = {e.LonMx, e.LatMx, e.Pix_GLon, e.Pix_GLat};
  fHasFrame = true;
}

TPlaceShift TChartPlacement::Offset(const TEscalaCarta& e) const {
  if (!fHasFrame) return {};
  // y = (LatMx - lat) P = (LatMx - LatMx0) P + y0 P / P0; the factor is exactly 1 while the
  // standard parallel stays, and the sum then the frame's own.
  if (e.Pix_GLat == fFrame.pixLat)
    return {(e.LonMx - fFrame.lonMx) * fFrame.pixLon, (e.LatMx - fFrame.latMx) * fFrame.pixLat, 1};
  return {(e.LonMx - fFrame.lonMx) * fFrame.pixLon, (e.LatMx - fFrame.latMx) * e.Pix_GLat,
          e.Pix_GLat / fFrame.pixLat};
}

void TChartPlacement::Place(const TChtPoliPoints& aList, TPlacedPoints& out) {
  const size_t n = aList.Pontos.size();
  out.at.resize(n);
  // The scale's own sum (World2Screen) at the frame: with the view where the frame was made,
  // a place is exactly the pixel a fresh placing gives.
  for (size_t i = 0; i < n; ++i) {
    const TChtPoint& p = *aList.Pontos[i];
    out.at[i] = {(fFrame.lonMx - p.Lon) * fFrame.pixLon, (fFrame.latMx - p.Lat) * fFrame.pixLat};
  }
  fPlacedPoints += n;
  out.runs.assign((n + kPlaceRun - 1) / kPlaceRun, TPlaceBox{});
  for (size_t k = 0; k < out.runs.size(); ++k) {
    const size_t first = k == 0 ? 0 : k * kPlaceRun - 1;
    TPlaceBox b = BoxOf(out.at[first]);
    for (size_t i = first + 1; i < std::min(n, (k + 1) * kPlaceRun); ++i) Widen(b, out.at[i]);
    out.runs[k] = b;
  }
  out.box = n ? BoxOf(out.at[0]) : TPlaceBox{};
  for (const TPlaceBox& b : out.runs) {
    Widen(out.box, {b.x0, b.y0});
    Widen(out.box, {b.x1, b.y1});
  }
}

const TPlacedPoints& TChartPlacement::Of(const TChtPoliPoints& aList, const TEscalaCarta& e) {
  Settle(e);
  TEntry& entry = fEntries[&aList];
  const size_t n = aList.Pontos.size();
  if (entry.serial != aList.Serial() || entry.revision != aList.Revision() || entry.count != n ||
      entry.places.at.size() != n) {
    entry.serial = aList.Serial();
    entry.revision = aList.Revision();
    entry.count = n;
    Place(aList, entry.places);
  }
  entry.pass = fPass;
  return entry.places;
}

void TChartPlacement::EndPass() {
  for (auto it = fEntries.begin(); it != fEntries.end();)
    it = it->second.pass == fPass ? std::next(it) : fEntries.erase(it);
  ++fPass;
}

void TChartPlacement::Clear() {
  fEntries.clear();
  fHasFrame = false;
}

}  // namespace chart
