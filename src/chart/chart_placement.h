#pragma once
// Where one view puts the chart's point lists (routes, tracks, point collections, isochrones,
// land polygons) on its screen. Objects keep only their positions on the globe; each view's chart
// keeps this cache of their places, so that two views of one model never place objects for each
// other, and a pan moves the places instead of placing every point again.
//
// A place is a pixel of the frame: the scale the cache was started with, measured from that
// scale's top left corner (LonMx, LatMx). The scale's sums are linear, so a moved view turns a
// place into its pixel by an offset and, for y, a factor: a pan up or down moves the standard
// parallel and with it the pixels per degree of latitude. With the view where the frame was
// made the place is exactly the pixel a fresh placing gives, and after any pan the same to far
// below a float's step. A new width (pixels per degree of longitude: a zoom) starts a new frame.
// A list's places are kept while its serial, revision and number of points are the ones they were
// made for.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/escala_carta.h"

namespace chart {

class TChtPoliPoints;

// Frame pixels to screen pixels: x + ox, y * ky + oy.
struct TPlaceShift {
  double ox = 0, oy = 0, ky = 1;
};

struct TPlaceBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct TPlacedPoints {
  std::vector<TPixelXY> at;      // one per point, frame pixels
  std::vector<TPlaceBox> runs;   // per run of kPlaceRun points and the point before the run
  TPlaceBox box;                 // all the points
};

// Points are boxed in runs of this many: a run whose box misses the canvas is passed over.
inline constexpr size_t kPlaceRun = 64;

// Screen places at or beyond this many pixels from the origin are not drawn (no displacement).
inline constexpr float kMaxScreenPlace = 32768;
inline bool PlaceValid(TScreenPoint p) {
  return p.x > -kMaxScreenPlace && p.x < kMaxScreenPlace && p.y > -kMaxScreenPlace &&
         p.y < kMaxScreenPlace;
}

class TChartPlacement {
 public:
  // The places of aList's points for aScale, made now when they are not kept.
  const TPlacedPoints& Of(const TChtPoliPoints& aList, const TEscalaCarta& aScale);
  // What turns a place into a screen pixel of aScale (no displacement added). Ask Of() first:
  // it is the shift from the frame that call settled.
  TPlaceShift Offset(const TEscalaCarta& aScale) const;
  static TScreenPoint Screen(const TPixelXY& aPlace, const TPlaceShift& s) {
    return {float(aPlace.x + s.ox), float(aPlace.y * s.ky + s.oy)};
  }
  // A box of places on the screen (the sums keep the order, so it holds every point's pixel).
  static void ScreenBox(const TPlaceBox& b, const TPlaceShift& s, float& x0, float& y0,
                        float& x1, float& y1) {
    x0 = float(b.x0 + s.ox);
    y0 = float(b.y0 * s.ky + s.oy);
    x1 = float(b.x1 + s.ox);
    y1 = float(b.y1 * s.ky + s.oy);
  }

  // Called after each drawing pass: lists not asked for since the last one are forgotten (gone
  // or out of view; a list that comes back is placed again).
  void EndPass();
  void Clear();
  // Points placed since the cache was made (tests and benchmarks).
  uint64_t PlacedPoints() const { return fPlacedPoints; }
  size_t KeptLists() const { return fEntries.size(); }

 private:
  struct TEntry {
    uint64_t serial = 0, revision = 0;
    size_t count = 0;
    uint64_t pass = 0;
    TPlacedPoints places;
  };
  struct TFrame {
    double lonMx = 0, latMx = 0, pixLon = 0, pixLat = 0;
  };
  // Starts a new frame (dropping every place) when aScale's pixels per degree of longitude
  // differ from it.
  void Settle(const TEscalaCarta& aScale);
  void Place(const TChtPoliPoints& aList, TPlacedPoints& aOut);

  bool fHasFrame = false;
  TFrame fFrame;
  std::unordered_map<const TChtPoliPoints*, TEntry> fEntries;
  uint64_t fPass = 1;
  uint64_t fPlacedPoints = 0;
};

}  // namespace chart
