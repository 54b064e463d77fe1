/*
 * Turns reported boats into dynamic hull bodies that start with the reported course and speed, and
 * can later turn them back to that course. Bodies and their records are kept in two lists with
 * matching indexes, and each body's user data points to its record, so both lists must change
 * together.
 */
#include "app/scene/friends_boats_bodies.h"

#include "sim/collision_category.h"
#include "util/angles.h"
#include "util/units.h"

namespace {}

// The first point is repeated at the end to close the line. The hull is 10 m long and 4 m wide,
// with the bow towards positive y.
const std::vector<b2Vec2>& HullOutline() {
  static const std::vector<b2Vec2> outline = {
      {0, 5},      {1.5f, 2.5f},   {2, 0},  {1.9f, -2.5f}, {1.6f, -5},
      {-1.6f, -5}, {-1.9f, -2.5f}, {-2, 0}, {-1.5f, 2.5f}, {0, 5}};
  return outline;
}

// Two fixtures are needed because the outline has nine corners and a Box2D polygon takes eight by
// default. The shape in proto is ignored.
void AddHullFixtures(b2Body* body, const b2FixtureDef& proto) {
  // Bow half (y >= 0) and stern half (y <= 0): both convex, together the whole outline.
  const b2Vec2 bow[] = {{0, 5}, {-1.5f, 2.5f}, {-2, 0}, {2, 0}, {1.5f, 2.5f}};
  const b2Vec2 stern[] = {{2, 0}, {-2, 0}, {-1.9f, -2.5f}, {-1.6f, -5}, {1.6f, -5}, {1.9f, -2.5f}};
  b2PolygonShape shape;
  b2FixtureDef fd = proto;
  fd.shape = &shape;
  shape.Set(bow, 5);
  body->CreateFixture(&fd);
  shape.Set(stern, 6);
  body->CreateFixture(&fd);
}

b2Body* TFriendsBoatsBodies::AddFriendBoat(b2World& world, const std::string& aBoatname, float aLat,
                                           float aLon, float aSpd, float aCap, b2Vec2 worldPos) {
  auto rec = std::make_unique<TFriendBoatCreationRec>();
  rec->m_Boatname = aBoatname;
  rec->m_Lat = aLat;
  rec->m_Lon = aLon;
  rec->m_Speed = aSpd;
  rec->m_Cap = aCap;

  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position = worldPos;
  // Courses run clockwise from north and Box2D angles counterclockwise, hence the minus sign: a
  // course of 90 gives a quarter turn clockwise and a velocity along positive x.
  bd.angle = float(-DegToRad(double(aCap)));
  const double v = double(aSpd) * kMetresPerSecondPerKnot;
  bd.linearVelocity.Set(float(DegSin(double(aCap)) * v), float(DegCos(double(aCap)) * v));
  bd.userData.pointer = reinterpret_cast<uintptr_t>(rec.get());
  b2Body* body = world.CreateBody(&bd);
  b2FixtureDef fd;
  fd.density = 50;
  fd.restitution = 0.3f;
  fd.filter.categoryBits = kCategoryHull;
  fd.filter.maskBits = kHullMask;
  AddHullFixtures(body, fd);

  m_boats.push_back(body);
  fRecords.push_back(std::move(rec));
  return body;
}

void TFriendsBoatsBodies::ClearFriendsBoats(b2World& world) {
  for (b2Body* b : m_boats) world.DestroyBody(b);
  Forget();
}

void TFriendsBoatsBodies::Forget() {
  m_boats.clear();
  fRecords.clear();
}

// Collisions may have turned the hulls. Only the angle is reset; position and velocity stay as
// they are.
void TFriendsBoatsBodies::TurnToReportedCourses() {
  for (size_t i = 0; i < m_boats.size(); ++i) {
    m_boats[i]->SetTransform(m_boats[i]->GetPosition(),
                             float(-DegToRad(double(fRecords[i]->m_Cap))));
  }
}
