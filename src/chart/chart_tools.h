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

// "ruler", "route tool", "track tool", "fixed TWA track", or "" for the other tools.
const char* ToolIndicatorName(TTipoFerramentaCarta aTool);

inline bool IsTrackTool(TTipoFerramentaCarta t) { return t == fcTrack || t == fcTrackFixedTWA; }

}  // namespace chart
