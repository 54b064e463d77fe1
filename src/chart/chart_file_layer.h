#pragma once
// A chart layer file read but not yet shown: a ".b" GSHHS file or a ".cht" vector chart, its
// land as coastline polygons and, for a ".cht", its other objects (lines, marks, circles).
// Reading touches no chart state, so it may run on a worker thread; the chart applies the result
// on its own thread.

#include <string>

#include "chart/cht_document.h"
#include "chart/gshhs_reader.h"

namespace chart {

struct TChartFileLayer {
  std::string path;       // the file read
  TCoastline land;        // its polygons, as coastline
  TChtObjectList objects;  // its other objects (made for aChart, not yet in any list)
};

// The path a chart file name stands for: a relative name is taken from aCurrentDir.
std::string ChartFilePath(const std::string& aFileName, const std::string& aCurrentDir);
// ".b" and ".cht" (any case) are chart layers; other files are not.
bool IsChartLayerFile(const std::string& aFileName);
// Reads the layer. Throws "File <name> not found" or the reader's error.
TChartFileLayer ReadChartFileLayer(const std::string& aPath, TChtChart* aChart);

}  // namespace chart
