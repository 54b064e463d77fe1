#pragma once
// The plain sentence the console shows after a routing's own log lines: whether the best track
// reaches the destination and, when it stops short, how far short and why. The run's log says
// "successfull tracks=" and "best time=" for tracks that merely reached the last isochrone, and
// its "shortest=" is the length of such a track, not the way to the destination.

#include <string>

class TRoutingJob;

// Within this distance (nm) of the destination a track has reached it, as the engine counts.
constexpr double kDestinationReachedNM = 1.0;

std::string RoutingOutcomeText(const TRoutingJob& aJob);
