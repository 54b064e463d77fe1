/*
 * Other players' boats become hull-shaped bodies that keep the speed and course last reported for
 * them. The tests follow one such body from creation through a physics step and the turn back to
 * its course, and then the removal of the whole fleet.
 */
#include "app/scene/friends_boats_bodies.h"
#include "sim/collision_category.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A hull may consist of several fixtures, since a Box2D polygon has to be convex, so a point is
// inside when at least one of them holds it.
bool HullContains(b2Body* body, b2Vec2 world) {
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    if (f->TestPoint(world)) return true;
  return false;
}

TEST(FriendsBoats, SailOnAtTheirReportedSpeedAndCourse) {
  b2World world(b2Vec2(0, 0));
  TFriendsBoatsBodies friends;
  b2Body* b = friends.AddFriendBoat(world, "Vento", -23.5f, 46.5f, 6.0f, 90.0f, b2Vec2(100, 200));
  EXPECT_EQ(friends.FriendsCount(), 1);
  EXPECT_EQ(b->GetPosition(), b2Vec2(100, 200));
  // 6 knots towards the east.
  EXPECT_NEAR(b->GetLinearVelocity().x, 6 * 1852.0 / 3600.0, 1e-5);
  EXPECT_NEAR(b->GetLinearVelocity().y, 0, 1e-5);
  const TFriendBoatCreationRec* rec = TFriendsBoatsBodies::Rec(b);
  EXPECT_EQ(rec->m_Boatname, "Vento");
  EXPECT_FLOAT_EQ(rec->m_Lat, -23.5f);
  EXPECT_FLOAT_EQ(rec->m_Lon, 46.5f);
  EXPECT_FLOAT_EQ(rec->m_Speed, 6.0f);
  EXPECT_FLOAT_EQ(rec->m_Cap, 90.0f);
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    EXPECT_EQ(f->GetFilterData().categoryBits, kCategoryHull);
    EXPECT_EQ(f->GetFilterData().maskBits, kHullMask);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.3f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 50);
  }
}

TEST(FriendsBoats, HaveTheHullsOutlineTurnedToTheirCourse) {
  b2World world(b2Vec2(0, 0));
  TFriendsBoatsBodies friends;
  b2Body* b = friends.AddFriendBoat(world, "A", 0, 0, 0, 90, b2Vec2(0, 0));
  // Bow pointing east: the bow tip is at (5, 0), the beam 2 m to each side.
  EXPECT_TRUE(HullContains(b, b2Vec2(4.8f, 0)));
  EXPECT_TRUE(HullContains(b, b2Vec2(-4.9f, 1.5f)));
  EXPECT_TRUE(HullContains(b, b2Vec2(0, 1.95f)));
  EXPECT_FALSE(HullContains(b, b2Vec2(0, 2.1f)));
  EXPECT_FALSE(HullContains(b, b2Vec2(5.1f, 0)));
  // A bump turns the body; the next frame turns it back to its reported course.
  b->SetAngularVelocity(3);
  // One step at 3 rad/s turns the hull by about 0.1 rad, enough to notice if it were not turned
  // back.
  world.Step(1 / 30.0f, 8, 3);
  friends.TurnToReportedCourses();
  // Box2D angles grow counterclockwise and courses clockwise, so a course of 90 degrees is an
  // angle of minus half pi.
  EXPECT_NEAR(b->GetAngle(), -3.14159265 / 2, 1e-5);
}

TEST(FriendsBoats, ClearingDestroysEveryBody) {
  b2World world(b2Vec2(0, 0));
  TFriendsBoatsBodies friends;
  for (int i = 0; i < 5; ++i)
    friends.AddFriendBoat(world, "F", 0, 0, 3, 10.0f * i, b2Vec2(i * 20.0f, 0));
  EXPECT_EQ(world.GetBodyCount(), 5);
  friends.ClearFriendsBoats(world);
  EXPECT_EQ(friends.FriendsCount(), 0);
  EXPECT_EQ(world.GetBodyCount(), 0);
}

}  // namespace
