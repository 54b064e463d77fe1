#pragma once
// The coastline near the boat as static edges in the physics world: one static body at the
// origin, one edge per pair of consecutive vertices (and the closing edge for polygons of more
// than two vertices), default filter (category 1), density 0.1.

#include <box2d/box2d.h>

#include <vector>

#include "sim/sailboat_position.h"

struct TGeoVertex {
  double lon;  // degrees, positive west
  double lat;  // degrees
};

// Destroys oldTerrain (may be null) and builds the new body from polygons in world metres.
// Returns null when there is no polygon with an edge.
b2Body* BuildTerrainBodies(b2World* world, b2Body* oldTerrain,
                           const std::vector<std::vector<b2Vec2>>& polygons);
// The same from geographic polygons, mapped like LatLonToBox2D relative to the boat's reference.
b2Body* BuildTerrainBodies(b2World* world, b2Body* oldTerrain,
                           const std::vector<std::vector<TGeoVertex>>& polygons,
                           const TSailboatPositionReference& ref);
