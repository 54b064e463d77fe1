#pragma once
// What the point-name tool finds under the mouse, and the lines its box shows.

#include <functional>
#include <string>
#include <vector>

#include "chart/cht_document.h"

namespace chart {

class TChartWinds;
class TChtPoint;

struct TPickResult {
  TChtPoint* vertex = nullptr;   // a point with a text, or a track point
  TChtObject* object = nullptr;  // the point's owner, or the object found
  bool Found() const { return object != nullptr; }
};

// At (x, y) in control pixels: the first mark or object within 10 px; else a point within 5 px
// of the first visible route, then track; else a wind point within 5 px; else in the coastline
// objects (aCoast, may be null) a texted point within 5 px or the nearest box centre within 10 px.
// A vertex without text on a route stands for its route.
TPickResult PickAt(const TChtDocument& aDoc, const TChartWinds& aWinds,
                   const TChtObjectList* aCoast, const TChtChart& aChart, float x, float y);

// The box lines: the owner's name, for a track point its time (by aTimeText), and the point's
// text split at every "/n"; for an object its name.
std::vector<std::string> PickLines(const TPickResult& aPick,
                                   const std::function<std::string(TDateTime)>& aTimeText);

// The colour the box is written in: the owning route's or track's, else cyan.
uint32_t PickColor(const TPickResult& aPick);

}  // namespace chart
