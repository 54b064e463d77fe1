#pragma once
// The three resolutions of coastline the program holds (high "gshhs_h.b", intermediate
// "gshhs_i.b", low "gshhs_l.b"), the choice of resolution for a collision cache or a view, and a
// loader that parses the three files in parallel threads for the tools and the server.
//
// The lists are shared read-only (shared_ptr to const): a routing thread or a server worker may
// keep one alive while the owner replaces it.

#include <array>
#include <memory>
#include <string>

#include "chart/cht_polygon_cache.h"
#include "chart/gshhs_reader.h"

enum TCoastResolution { crHigh = 0, crIntermediate = 1, crLow = 2 };

// "gshhs_h.b", "gshhs_i.b", "gshhs_l.b".
const char* CoastlineFileName(TCoastResolution aResolution);

// The collision cache's source for a box of size d = sqrt(dLat² + (cos(mean lat) dLon)²) degrees:
// high when d <= 5, intermediate when 5 < d <= 10, low when d > 10.
TCoastResolution CacheResolutionFor(double aLatMin, double aLonMin, double aLatMax, double aLonMax);
// The list a chart view draws: high (through its drawing copy) when both spans are below 5
// degrees, intermediate when both are below 15, else low.
TCoastResolution DrawResolutionFor(double NGLon, double NGLat);

struct TCoastlineLoadResult {
  bool fParseOk = false;
  std::string fErrorMessage;  // empty when fParseOk
  TGSHHSReadStats Stats;
  double Milliseconds = 0;
};

class TCoastlineSet {
 public:
  std::shared_ptr<const TCoastline> fCHTVectorChart_Hi;
  std::shared_ptr<const TCoastline> fCHTVectorChart_Md;
  std::shared_ptr<const TCoastline> fCHTVectorChart_Lo;

  bool HiChartLoaded() const { return fCHTVectorChart_Hi != nullptr; }
  const std::shared_ptr<const TCoastline>& List(TCoastResolution aResolution) const;
  std::shared_ptr<const TCoastline>& List(TCoastResolution aResolution);

  // The list a view of NGLon by NGLat degrees draws (DrawResolutionFor), or when that one is
  // not loaded the first loaded of low, intermediate, high; null when none is. aResolution
  // receives the resolution drawn.
  std::shared_ptr<const TCoastline> ListToDraw(double NGLon, double NGLat,
                                               TCoastResolution& aResolution) const;

  // The collision cache for the box (corners in any order): PolyCacheRect = the ordered box,
  // filled by MakeClippedMap from CacheResolutionFor's list and indexed. Null when that list is
  // not loaded.
  std::unique_ptr<TChtPolygonCache> CreatePolygonCache(float aLatMin, float aLonMin, float aLatMax,
                                                       float aLonMax) const;
  // The weather-routing cache for a leg from start to destination: the box they span, each side
  // shorter than 2 degrees widened to 2 degrees about the box's centre.
  std::unique_ptr<TChtPolygonCache> CreateRoutingPolygonCache(float aLatStart, float aLonStart,
                                                              float aLatEnd, float aLonEnd) const;
};

// Parses the three files of aFolder (an empty folder means the current one) in three threads
// and returns the set with every list that parsed; aResults (optional) receives, per resolution
// in TCoastResolution order, whether it parsed, the error text and the figures.
TCoastlineSet LoadCoastlineSet(const std::string& aFolder,
                               std::array<TCoastlineLoadResult, 3>* aResults = nullptr);
// One file on the calling thread (what each of the three threads runs).
TCoastlineLoadResult LoadCoastlineFile(const std::string& aPath, TCoastline& aList,
                                       TViewChoice aView = vwBoth);
