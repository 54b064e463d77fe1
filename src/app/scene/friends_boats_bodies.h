#pragma once
// The other competitors' boats of a race: hull-shaped bodies that sail on at their last reported
// speed and course until the next report moves them (the regatta window clears and re-adds them).

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

// User data of every friend body (userData.pointer points to it; the list owns it).
struct TFriendBoatCreationRec {
  std::string m_Boatname;
  float m_Lat = 0;    // degrees north
  float m_Lon = 0;    // degrees, positive west
  float m_Speed = 0;  // knots
  float m_Cap = 0;    // course, degrees true
};

class TFriendsBoatsBodies {
 public:
  TFriendsBoatsBodies() = default;
  TFriendsBoatsBodies(const TFriendsBoatsBodies&) = delete;
  TFriendsBoatsBodies& operator=(const TFriendsBoatsBodies&) = delete;

  // Creates a friend at world position `worldPos` (metres, from the main window's lat/lon mapping)
  // moving along `aCap` at `aSpd` knots. Returns the body.
  b2Body* AddFriendBoat(b2World& world, const std::string& aBoatname, float aLat, float aLon,
                        float aSpd, float aCap, b2Vec2 worldPos);
  // Destroys every friend body and frees its record.
  void ClearFriendsBoats(b2World& world);
  // Forgets the friends without touching a world (the world was destroyed with its bodies).
  void Forget();
  int FriendsCount() const { return static_cast<int>(m_boats.size()); }
  // Turns each friend body to its reported course (angle -course), done before drawing each frame.
  void TurnToReportedCourses();

  static const TFriendBoatCreationRec* Rec(b2Body* body) {
    return reinterpret_cast<const TFriendBoatCreationRec*>(body->GetUserData().pointer);
  }

  std::vector<b2Body*> m_boats;

 private:
  std::vector<std::unique_ptr<TFriendBoatCreationRec>> fRecords;  // parallel to m_boats
};

// The hull outline in body metres, bow along +y (the same outline as the player's boat), closed:
// the first point is repeated at the end.
const std::vector<b2Vec2>& HullOutline();
// Adds the hull as convex polygon fixtures (the outline has more corners than one polygon holds).
void AddHullFixtures(b2Body* body, const b2FixtureDef& proto);
