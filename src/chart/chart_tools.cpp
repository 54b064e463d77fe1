#include "chart/chart_tools.h"

#include <algorithm>
#include <random>

#include "chart/cht_isochrone_set.h"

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

uint32_t RandomIsochroneColor() {
  static std::minstd_rand gen(std::random_device{}());
  constexpr int n = int(sizeof(IsochronePalette) / sizeof(IsochronePalette[0]));
  return IsochronePalette[std::uniform_int_distribution<int>(0, n - 1)(gen)];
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

bool TRulerCounter::Press(bool& bRestart) {
  fTicksMouseUp = 0;
  bRestart = MeaPtCount == 2;
  if (bRestart) MeaPtCount = 0;
  return MeaPtCount == 1;
}

bool TRulerCounter::Release() {
  if (MeaPtCount == 0) {
    MeaPtCount = 1;
    return true;
  }
  if (MeaPtCount == 1) {
    MeaPtCount = 2;
    fTicksMouseUp = kReadoutTicks;
  }
  return false;
}

bool TRulerCounter::Tick() {
  if (fTicksMouseUp <= 0) return false;
  return --fTicksMouseUp == 0;
}

}  // namespace chart
