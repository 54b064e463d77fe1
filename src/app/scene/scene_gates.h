#pragma once
// The regatta gates in the physics world: two buoys the boat bumps into and a sensor line between
// them whose contact with the hull is a crossing. The list of gates lives here (the main window's
// fGates) with each gate's bodies; the gate record and its buoy geometry are the regatta
// protocol's TGate.

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "regatta/gate.h"

// A gate's bodies in the physics world (the world owns them; null: none).
struct TGateBodies {
  b2Body* buoy1 = nullptr;  // a static circle at the first buoy
  b2Body* buoy2 = nullptr;  // the same at the second, when that buoy is visible
  b2Body* line = nullptr;   // the crossing line: a sensor edge from buoy 1 to buoy 2's place
};

// Destroys each of the bodies in aWorld (buoy 1, buoy 2, line), then clears the references.
// aWorld may be null: then the references are only cleared.
void DestroyB2Dbodies(TGateBodies& aBodies, b2World* aWorld);

class TSceneGates {
 public:
  // World metres of a geographic position (the main window's latlonToBox2D).
  using TLatLonToWorld = std::function<b2Vec2(double aLat, double aLon)>;

  TSceneGates() = default;
  TSceneGates(const TSceneGates&) = delete;
  TSceneGates& operator=(const TSceneGates&) = delete;

  // The three gates the main window holds at start, the first with both buoys visible.
  void AddDefaultGates();
  // Destroys every gate's bodies (when a world is given), frees the gates and empties the list.
  void ClearGates(b2World* world);
  // A server gate (second buoy visible) centred at (aLat, aLon); nullptr when the centre is
  // refused (|aLat| >= 90).
  TGate* AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID, int aType,
                 int aGateSeq, const std::string& aGateToken, const std::string& aName);
  // Rebuilds every gate's bodies in `world` (after each coastline import).
  void CreateGatesB2dBodies(b2World& world, const TLatLonToWorld& latlonToWorld);
  // Forgets the bodies without destroying them (the world was destroyed with the old scene).
  void ResetGatesBodies();
  // From every contact start: when one body is the hull and the other a gate line, that gate is
  // crossed (fCrossed, fCrossTime := now). Returns the gates crossed by this contact.
  std::vector<TGate*> checkCrossingOfGates(const b2Body* hull, const b2Body* bodyA,
                                           const b2Body* bodyB);

  const std::vector<std::unique_ptr<TGate>>& Gates() const { return fGates; }
  // The bodies of one of Gates() (none for a gate that is not listed).
  const TGateBodies& BodiesOf(const TGate& aGate) const;

  // Buoy radius (m) and collision filters.
  static constexpr float kBuoyRadius = 3;

 private:
  std::vector<std::unique_ptr<TGate>> fGates;
  std::vector<TGateBodies> fBodies;  // by the index of the gate in fGates
};
