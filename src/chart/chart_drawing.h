#pragma once
// One full drawing of chart objects: the sea, then for each drawing pass (the world repeats every
// 360 degrees) the polygons, routes, tracks and marks, and the grid on top.

#include "chart/cht_chart.h"
#include "chart/cht_document.h"

namespace chart {

// Draws the lists in this order: aLand (polygons), the document's routes, tracks and marks.
void DrawChart(TChtChart& aChart, const TChtDocument& aDoc, const TChtObjectList* aLand = nullptr,
               bool bGrid = true);

}  // namespace chart
