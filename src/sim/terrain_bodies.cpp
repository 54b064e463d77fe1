#include "sim/terrain_bodies.h"

b2Body* BuildTerrainBodies(b2World* world, b2Body* oldTerrain,
                           const std::vector<std::vector<b2Vec2>>& polygons) {
  if (world == nullptr) return nullptr;
  if (oldTerrain != nullptr) world->DestroyBody(oldTerrain);
  bool any = false;
  for (const auto& poly : polygons) any = any || poly.size() >= 2;
  if (!any) return nullptr;
  b2BodyDef bd;  // static, at the origin
  b2Body* body = world->CreateBody(&bd);
  b2EdgeShape edge;
  b2FixtureDef fd;
  fd.shape = &edge;
  fd.density = 0.1f;
  auto addEdge = [&](const b2Vec2& a, const b2Vec2& b) {
    // Box2D refuses degenerate edges (coincident vertices from a clipped polygon): skip them.
    if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) return;
    edge.SetTwoSided(a, b);
    body->CreateFixture(&fd);
  };
  for (const auto& poly : polygons) {
    for (size_t i = 0; i + 1 < poly.size(); ++i) addEdge(poly[i], poly[i + 1]);
    if (poly.size() > 2) addEdge(poly.back(), poly.front());
  }
  return body;
}

b2Body* BuildTerrainBodies(b2World* world, b2Body* oldTerrain,
                           const std::vector<std::vector<TGeoVertex>>& polygons,
                           const TSailboatPositionReference& ref) {
  std::vector<std::vector<b2Vec2>> metres;
  metres.reserve(polygons.size());
  for (const auto& poly : polygons) {
    std::vector<b2Vec2> m;
    m.reserve(poly.size());
    for (const TGeoVertex& v : poly) m.push_back(LatLonToBox2D(ref, v.lat, v.lon));
    metres.push_back(std::move(m));
  }
  return BuildTerrainBodies(world, oldTerrain, metres);
}
