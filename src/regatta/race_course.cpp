#include "regatta/race_course.h"

#include <cmath>

#include "util/great_circle.h"
#include "util/number_format.h"

namespace {
constexpr int kFirstRaceGateID = 10000;  // ids below are coin gates and the harbour's gates
}

void TRaceCourse::SetRace(const std::string& aRaceKey) {
  if (aRaceKey == fRaceKey) return;
  fRaceKey = aRaceKey;
  fPassed = 0;
}

void TRaceCourse::SetGates(std::vector<TGate> aGates) { fGates = std::move(aGates); }

void TRaceCourse::GateCrossed(int aGateID) {
  if (const TGate* next = NextGate(); next && next->fGateID == aGateID) ++fPassed;
}

const TGate* TRaceCourse::NextGate() const {
  if (fRaceKey.empty()) return nullptr;
  for (const TGate& g : fGates)
    if (g.fGateID >= kFirstRaceGateID && g.fGateSeq == fPassed + 1) return &g;
  return nullptr;
}

std::optional<TNextGateReadout> TRaceCourse::NextGateFrom(TLatLon aBoat) const {
  const TGate* g = NextGate();
  if (!g) return std::nullopt;
  TNextGateReadout r;
  r.name = g->fName;
  r.seq = g->fGateSeq;
  bool undefined = false;
  GreatCircleCourseDistance(aBoat.lat, aBoat.lon, g->fLat, g->fLon, r.bearingDeg, r.distanceNm,
                            undefined);
  return r;
}

std::string NextGateText(const TNextGateReadout& aReadout) {
  // Whole degrees, 360 shown as 000.
  int deg = static_cast<int>(std::lround(aReadout.bearingDeg)) % 360;
  if (deg < 0) deg += 360;
  std::string d = std::to_string(deg);
  while (d.size() < 3) d = "0" + d;
  return "Next gate " + std::to_string(aReadout.seq) +
         (aReadout.name.empty() ? "" : " (" + aReadout.name + ")") + ": " + d + "°T " +
         FormatFloat(aReadout.distanceNm, 2) + " NM";
}
