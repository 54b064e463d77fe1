#pragma once
// Forces the boat works out once per painted frame (keel, rudder, hull drag, the sails' bonus)
// but the world must feel in every physics step. Box2D keeps an applied force only until its
// next step, and frames and steps do not line up: a force applied straight from the frame would
// act twice per step at 60 frames per second and not at all in the second step of a slow frame.
// The frame holds its forces here; the step hook applies them once before every world step.

#include <box2d/box2d.h>

#include <vector>

class THeldLoads {
 public:
  void Clear() { fItems.clear(); }
  // A world force (N) at a world point (m), kept until the next Clear.
  void AddForce(b2Body* body, const b2Vec2& force, const b2Vec2& point);
  // Applies every held force to its body (waking it); the held list stays.
  void Apply() const;
  bool Empty() const { return fItems.empty(); }
  // The world's origin moved to newOrigin (b2World::ShiftOrigin): the held points move with it.
  void ShiftOrigin(const b2Vec2& newOrigin);

 private:
  struct TItem {
    b2Body* body;
    b2Vec2 force, point;
  };
  std::vector<TItem> fItems;
};
