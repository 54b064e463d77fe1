#pragma once
// A sail: the chain of short segment bodies (each with one edge fixture) that the wind pushes,
// with the forces computed on it per physics step (segment total) and per frame (whole-sail
// thin-airfoil estimate, blend, projections on the boat's heading).

#include <box2d/box2d.h>

#include "sim/collision_category.h"

#include <string>
#include <vector>

#include "sim/exponential_moving_average_vector.h"
#include "sim/held_loads.h"

enum TAeroCalculatorType { acTable, acThinAirfoilTheory };

// A sail as the views draw it: its chain in world metres, luff first (the first segment's
// start, then each segment's end; empty for a sail without segments), and its tension, N.
struct TSailState {
  std::vector<b2Vec2> chain;
  float tension = 0.0f;
};

class TZelSail {
 public:
  explicit TZelSail(const std::string& aSailname);

  // The segment list (the sail owns the list, the world owns the bodies).
  int Count() const { return static_cast<int>(fSegments.size()); }
  void Add(b2Body* body) { fSegments.push_back(body); }
  void Clear() { fSegments.clear(); }
  b2Body* getSegment(int i) const;  // nullptr outside 0 .. Count() - 1
  b2Body* Last() const { return fSegments.empty() ? nullptr : fSegments.back(); }
  const std::vector<b2Body*>& Segments() const { return fSegments; }

  // World position of segment Count()/3, (0, 0) for an empty sail.
  b2Vec2 getSailCenter() const;
  b2Vec2 getSailForce() const { return SumF; }
  // Reaction force (N) of the first revolute joint of segment Count()/3, for an inverse time step
  // of 30; 0 without such a segment or joint.
  float getSailTension() const;
  // Splits SumF along boatVec (fForwardForce) and across it (fSidewaysForce).
  void memoiseForceProjections(const b2Vec2& boatVec);
  // SumF := blend of the thin-airfoil estimate and the segment total (fK_TAT its weight).
  void combineForcesTableTAT();
  // Holds the difference between the blended and the segment force on the front segments (the
  // step hook applies it in every physics step).
  void ApplyBonusForceToSails(THeldLoads& loads);
  // The chain's points and the tension, as they stand now.
  TSailState Shape() const;
  // Sail-like: segment mass 1.2 kg, inertia 1 kg m^2, category 4, mask 253, joint to the next
  // segment without limit and with a folding stiffness (motor speed 0, torque 10 N m).
  void SetRopeAsSail(uint16 mask = kRigMask);
  // Flag-like (windsock): segment mass 10 kg, inertia 2 kg m^2, category 4, mask 0.
  void SetSailAsFlag();

  TAeroCalculatorType calculatorType() const { return fTAeroCalculatorType; }
  bool InUse() const { return fInUse; }

  b2Vec2 SumF_Tab{0.0f, 0.0f};  // N, world: segment forces applied in the last physics step
  TAeroCalculatorType fTAeroCalculatorType = acTable;
  std::string sailName;
  TExponentialMovingAverageVector forceAvg{60};  // average of SumF
  bool fInUse = true;
  double fHeelAngle = 0.0;            // radians
  b2Vec2 SumF_TAT{0.0f, 0.0f};        // N, world: thin-airfoil force
  b2Vec2 SumF{0.0f, 0.0f};            // N, world: the blended sail force
  b2Vec2 fForwardForce{0.0f, 0.0f};   // N, world: SumF along the boat's heading
  b2Vec2 fSidewaysForce{0.0f, 0.0f};  // N, world: SumF across it
  b2Vec2 fSailChord{0.0f, 0.0f};      // m, world: leech minus luff point
  float fAirfoilAlfa = 0.0f;          // degrees
  float fAirfoilCamber = 0.0f;        // camber ratio (depth / chord)
  float fUxCamber = 0.0f;             // position of the deepest point along the chord, 0 .. 1
  float fK_TAT = 0.0f;                // blend weight of the thin-airfoil force

 private:
  std::vector<b2Body*> fSegments;
};

// The edge of a segment body's first fixture, or nullptr when it is not an edge.
const b2EdgeShape* SegmentEdge(const b2Body* body);
