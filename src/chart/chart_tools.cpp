#include "chart/chart_tools.h"

#include <algorithm>

namespace chart {

namespace {
constexpr const char* kMarkTypeIcons[] = {"DEST", "HAND", "REDMARK",  "WARNING", "EYE",
                                          "BOAT", "INFO", "SAILBOAT", "ROCK",    "TITANIC",
                                          "MARK1", "MARK2", "MARK3"};
constexpr int kMarkTypeCount = int(sizeof(kMarkTypeIcons) / sizeof(kMarkTypeIcons[0]));
constexpr int kFirstNumberedMark = 10;
constexpr const char* kDefaultIcon = "ANCOR";
}  // namespace

const char* MarkTypeIconName(int MarkType, bool bForce) {
  if (MarkType < 0 || MarkType >= kMarkTypeCount) return kDefaultIcon;
  if (bForce && MarkType >= kFirstNumberedMark) return kDefaultIcon;
  return kMarkTypeIcons[MarkType];
}

std::string FreeObjectName(const char* aBase, const TChtObjectList& aList) {
  for (int n = 1;; ++n) {
    std::string name = aBase + std::to_string(n);
    if (std::none_of(aList.begin(), aList.end(), [&](const auto& o) { return o->Name == name; }))
      return name;
  }
}

const char* ToolIndicatorName(TTipoFerramentaCarta aTool) {
  switch (aTool) {
    case fcMeasure: return "ruler";
    case fcRoute: return "route tool";
    case fcTrack: return "track tool";
    case fcTrackFixedTWA: return "fixed TWA track";
    default: return "";
  }
}

}  // namespace chart
