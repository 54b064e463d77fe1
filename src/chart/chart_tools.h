#pragma once
// The chart tools' plain rules: which icon a mark type takes, the free "Mark"/"Circle" names,
// the tool names the course indicator is told.

#include <string>

#include "chart/chart_tool_kind.h"
#include "chart/cht_document.h"

namespace chart {

// The icon name of MarkType for InsertMarkAt/InsertNamedMarkAt (bForce false) or ForceMarkAt
// (bForce true): 0..9 the same both ways; 10..12 the three numbered marks, which ForceMarkAt
// does not keep apart (all "ANCOR"); anything else "ANCOR".
const char* MarkTypeIconName(int MarkType, bool bForce);

// aBase + n for the smallest n >= 1 that no entry of aList has as its exact name.
std::string FreeObjectName(const char* aBase, const TChtObjectList& aList);

// One of the isochrone palette's colours, at random: a new circle's colour.
uint32_t RandomIsochroneColor();

// "ruler", "route tool", "track tool", "fixed TWA track", or "" for the other tools.
const char* ToolIndicatorName(TTipoFerramentaCarta aTool);

// The ruler's clicks: the first release fixes the origin (count 1), the second the end (count
// 2, the readout then stays for 30 one-second ticks), the next press starts over (count 0).
class TRulerCounter {
 public:
  static constexpr int kReadoutTicks = 30;
  int MeaPtCount = 0;
  int fTicksMouseUp = 0;
  // At a press: true when the readout is the course (count 1). From count 2 the measure is
  // dropped (bRestart) and a new one starts at count 0.
  bool Press(bool& bRestart);
  // At a release: true when this release fixes the origin (count 0 -> 1).
  bool Release();
  // A move shows the course readout from count 1 on.
  bool MoveShowsCourse() const { return MeaPtCount == 1; }
  // One second: true when the readout times out now (the ticks reach 0 from 1).
  bool Tick();
};

inline bool IsTrackTool(TTipoFerramentaCarta t) { return t == fcTrack || t == fcTrackFixedTWA; }

}  // namespace chart
