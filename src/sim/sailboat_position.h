#pragma once
// The boat's geographic position carried alongside the local physics plane (world metres, x east,
// y north), and the once-a-second position history. Latitude positive north, longitude positive
// WEST; one degree of latitude is 111120 m, one of longitude 111120 cos(latitude) m.

#include <box2d/b2_math.h>

#include "util/date_time.h"
#include "util/units.h"

struct TSailboatPositionReference {
  TDateTime lkpPosTime = 0.0;  // time of the last position given from outside
  double lkpLat = 0.0;         // last position given from outside, degrees
  double lkplon = 0.0;
  TDateTime posTime = 0.0;  // time of the last once-a-second update
  double lat = 0.0;         // current position, degrees
  double lon = 0.0;
  b2Vec2 b2DPosition{0.0f, 0.0f};  // hull world position at posTime, m
  double drLat = 0.0;              // set with lat/lon whenever a position is given from outside
  double drLon = 0.0;
  double odoAcumulator = 0.0;  // metres sailed since the odometer last took them
};

// One history item per second while sailing.
struct TSailboatPosition {
  TDateTime posTime = 0.0;
  double Lat = 0.0;
  double Lon = 0.0;
  b2Vec2 boatSpeedVersor{0.0f, 0.0f};  // heading unit vector
  b2Vec2 boatspeed{0.0f, 0.0f};        // heading vector (getBoatSpeedVector)
};

// World metres of a geographic position relative to the reference (lat, lon, b2DPosition).
b2Vec2 LatLonToBox2D(const TSailboatPositionReference& ref, double aLat, double aLon);
// The inverse: latitude and longitude (west positive) of a world point.
void Box2DToLatLon(const TSailboatPositionReference& ref, const b2Vec2& p, double& aLat,
                   double& aLon);
