#pragma once
// Holds a finished best track to a finer coastline than the search may have used. Every leg is
// checked; each stretch that crosses land is sailed again locally, round the land, by a small
// routing run from the last clear point before it to a clear point after it, and the rest of
// the track is sailed again from the new times on.

#include <memory>
#include <string>
#include <vector>

#include "routing/routing_land.h"
#include "routing/weather_routing_calculator.h"
#include "routing/wr_point.h"

struct TWRTrackRepair {
  int LegsOnLand = 0;  // legs of the track that crossed land before the repair
  int Rerouted = 0;    // stretches sailed again round the land
  int Unrepaired = 0;  // stretches no local way round was found for (the track still crosses)
};

// aEngine: the calculator of the run, whose callbacks, destination and settings the local runs
// reuse. aTrack: its best track, start first. Returns the repaired track (own points, each
// linked to the one before), or an empty list when no leg crosses land.
std::vector<std::unique_ptr<TwrPoint>> RepairTrackOverLand(const TWeatherRoutingCalculator& aEngine,
                                                           TRoutingLand& aLand,
                                                           const std::vector<TwrPoint*>& aTrack,
                                                           TWRTrackRepair& aReport);
