#pragma once
// An ensemble's tracks on the chart: one track per forecast that routed, in its own colour, named
// "WR_ens <n> <forecast>"; the track best in the median drawn wider and its last point labelled
// with its ETA (the tracks meet there). Tracks of an earlier ensemble are replaced. And the spread as the
// lines of text the chart window's ensemble panel shows.

#include <string>
#include <vector>

#include "routing/ensemble_routing.h"

namespace chart {
class TChartModel;
}

// The prefix of every ensemble track's name.
inline constexpr const char* kEnsembleTrackPrefix = "WR_ens ";

// Returns the number of tracks put on the chart.
int AddEnsembleToChart(chart::TChartModel& aModel, const TEnsembleResult& aResult);

// "earliest 28.7 h  median 31.7 h  latest 34.7 h", then one line per forecast ("1 name 28.7 h",
// "best in the median" after the one that is, "no route" for a run without one).
std::vector<std::string> EnsembleSummaryLines(const TEnsembleResult& aResult);
