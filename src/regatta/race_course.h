#pragma once
// The gates of the race the boat sails, which of them comes next and how far off it lies.
//
// A gates answer replaces the gates every few minutes and brings them back uncrossed, so the
// course keeps its own count of the race gates passed: gates are passed in sequence (1, 2, 3...),
// a crossing of any other gate leaves the next one where it was, and a new race starts again at
// gate 1.

#include <optional>
#include <string>
#include <vector>

#include "regatta/gate.h"
#include "util/lat_lon.h"

// Where the next gate lies from the boat: its centre's great-circle course (true, degrees) and
// distance (nautical miles).
struct TNextGateReadout {
  std::string name;
  int seq = 0;
  double bearingDeg = 0;
  double distanceNm = 0;
};

class TRaceCourse {
 public:
  // aRaceKey names the race the boat is in ("" when it is in none): another key forgets the
  // gates passed.
  void SetRace(const std::string& aRaceKey);
  const std::string& RaceKey() const { return fRaceKey; }
  // The gates the boat holds now (race gates and others).
  void SetGates(std::vector<TGate> aGates);
  const std::vector<TGate>& Gates() const { return fGates; }
  // The boat crossed this gate's line: the next race gate when it was the next one.
  void GateCrossed(int aGateID);
  int GatesPassed() const { return fPassed; }
  // The race gate to sail to: the one numbered one after the gates passed (none when the boat
  // is in no race, has passed them all or holds none).
  const TGate* NextGate() const;
  // The next gate's course and distance from aBoat (longitude west-positive).
  std::optional<TNextGateReadout> NextGateFrom(TLatLon aBoat) const;

 private:
  std::string fRaceKey;
  std::vector<TGate> fGates;
  int fPassed = 0;
};

// "Next gate 2 (Buoy B): 047°T 3.25 NM" (the name left out when empty).
std::string NextGateText(const TNextGateReadout& aReadout);
