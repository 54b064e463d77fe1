#pragma once
// Land checks of position reports, on the coastline files the program uses ("gshhs_h.b" and
// its coarser siblings). The files are read in the background at start; until they are there,
// or when the data folder has none, every leg counts as open water.
//
// A leg is asked of a collision cache of the 2 x 2 degree tile it starts in (widened by half a
// degree); tiles are built on first use and kept, a few hundred at most.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class TChtPolygonCache;
class TCoastlineSet;
struct TCoastlineSetHolder;

struct TLandVerdict {
  bool fKnown = false;  // false: no coastline loaded for that area; nothing can be said
  bool fHitLand = false;
  double fLatStop = 0.0, fLonStop = 0.0;  // last position at sea on the leg, when fHitLand
};

class TLandChecker {
 public:
  TLandChecker();
  ~TLandChecker();
  TLandChecker(const TLandChecker&) = delete;
  TLandChecker& operator=(const TLandChecker&) = delete;

  // Starts reading the coastline files of the folder in the background. Returns false (and
  // starts nothing) when the folder has none of them.
  bool StartLoading(const std::string& folder);
  // Waits for the background reading (tests, tools).
  void WaitLoaded();
  bool Loaded() const { return fLoaded.load(); }
  // The coastlines read, once Loaded (null before): the race page draws them.
  const TCoastlineSet* Coastlines() const;

  // The leg from (lat1, lon1) to (lat2, lon2), degrees, longitudes west-positive.
  TLandVerdict CheckLeg(double lat1, double lon1, double lat2, double lon2);

 private:
  std::shared_ptr<const TChtPolygonCache> Tile(int tileLat, int tileLon);

  std::thread fLoader;
  std::atomic<bool> fLoaded{false};
  std::unique_ptr<TCoastlineSetHolder> fSet;
  std::mutex fTilesMutex;
  std::map<std::pair<int, int>, std::shared_ptr<const TChtPolygonCache>> fTiles;
};
