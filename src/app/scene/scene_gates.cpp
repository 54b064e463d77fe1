#include "app/scene/scene_gates.h"

#include "sim/collision_category.h"
#include "util/clock.h"

namespace {
b2Body* CreateBuoy(b2World& world, b2Vec2 pos) {
  b2BodyDef bd;
  bd.type = b2_staticBody;
  bd.position = pos;
  b2Body* body = world.CreateBody(&bd);
  b2CircleShape circle;
  circle.m_radius = TSceneGates::kBuoyRadius;
  b2FixtureDef fd;
  fd.shape = &circle;
  fd.density = 100;
  fd.restitution = 1;
  fd.filter.categoryBits = kCategoryBuoy;
  fd.filter.maskBits = kBuoyMask;
  body->CreateFixture(&fd);
  return body;
}
}  // namespace

void TSceneGates::AddDefaultGates() {
  struct Ends {
    double lon1, lat1, lon2, lat2;
  };
  static const Ends kDefaults[3] = {{59.0275, -51.725, 59.024167, -51.723},
                                    {59.042333, -51.718833, 59.037333, -51.716167},
                                    {59.0355, -51.735667, 59.0285, -51.7335}};
  for (int i = 0; i < 3; ++i) {
    auto g = std::make_unique<TGate>();
    g->fBuoy1 = {kDefaults[i].lon1, kDefaults[i].lat1};
    g->fBuoy2 = {kDefaults[i].lon2, kDefaults[i].lat2};
    g->fLon = float((kDefaults[i].lon1 + kDefaults[i].lon2) / 2);
    g->fLat = float((kDefaults[i].lat1 + kDefaults[i].lat2) / 2);
    g->fBuoy2Visible = i == 0;
    fGates.push_back(std::move(g));
    fBodies.emplace_back();
  }
}

void DestroyB2Dbodies(TGateBodies& aBodies, b2World* aWorld) {
  if (aWorld) {
    for (b2Body* b : {aBodies.buoy1, aBodies.buoy2, aBodies.line})
      if (b) aWorld->DestroyBody(b);
  }
  aBodies = {};
}

void TSceneGates::ClearGates(b2World* world) {
  for (TGateBodies& b : fBodies) DestroyB2Dbodies(b, world);
  fGates.clear();
  fBodies.clear();
}

const TGateBodies& TSceneGates::BodiesOf(const TGate& aGate) const {
  static const TGateBodies kNone;
  for (size_t i = 0; i < fGates.size(); ++i)
    if (fGates[i].get() == &aGate) return fBodies[i];
  return kNone;
}

TGate* TSceneGates::AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID,
                            int aType, int aGateSeq, const std::string& aGateToken,
                            const std::string& aName) {
  auto g = std::make_unique<TGate>();
  g->fBuoy2Visible = true;
  g->fName = aName;
  g->fGateID = aGateID;
  g->fGateToken = aGateToken;
  g->fType = aType;
  g->fOrientation = aOrientation;
  g->fLineLen = aLineLen;
  g->fGateSeq = aGateSeq;
  if (!g->SetCenter(aLat, aLon)) return nullptr;
  fGates.push_back(std::move(g));
  fBodies.emplace_back();
  return fGates.back().get();
}

void TSceneGates::CreateGatesB2dBodies(b2World& world, const TLatLonToWorld& latlonToWorld) {
  for (size_t i = 0; i < fGates.size(); ++i) {
    const TGate* g = fGates[i].get();
    TGateBodies& bodies = fBodies[i];
    DestroyB2Dbodies(bodies, &world);
    const b2Vec2 b1 = latlonToWorld(g->fBuoy1.y, g->fBuoy1.x);
    const b2Vec2 b2 = latlonToWorld(g->fBuoy2.y, g->fBuoy2.x);
    bodies.buoy1 = CreateBuoy(world, b1);
    if (g->fBuoy2Visible) bodies.buoy2 = CreateBuoy(world, b2);
    // The crossing line runs to the second buoy's place even when that buoy is hidden.
    b2BodyDef bd;
    bd.type = b2_staticBody;
    bd.position = b1;
    b2Body* line = world.CreateBody(&bd);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(b2.x - b1.x, b2.y - b1.y));
    b2FixtureDef fd;
    fd.shape = &edge;
    fd.isSensor = true;
    fd.filter.categoryBits = kCategoryGateLine;
    fd.filter.maskBits = kGateLineMask;
    line->CreateFixture(&fd);
    bodies.line = line;
  }
}

void TSceneGates::ResetGatesBodies() {
  for (TGateBodies& b : fBodies) b = {};
}

std::vector<TGate*> TSceneGates::checkCrossingOfGates(const b2Body* hull, const b2Body* bodyA,
                                                      const b2Body* bodyB) {
  std::vector<TGate*> crossed;
  if (!hull) return crossed;
  const b2Body* other = nullptr;
  if (bodyA == hull)
    other = bodyB;
  else if (bodyB == hull)
    other = bodyA;
  if (!other) return crossed;
  for (size_t i = 0; i < fGates.size(); ++i) {
    if (fBodies[i].line && fBodies[i].line == other) {
      fGates[i]->fCrossed = true;
      fGates[i]->fCrossTime = Now();
      crossed.push_back(fGates[i].get());
    }
  }
  return crossed;
}
