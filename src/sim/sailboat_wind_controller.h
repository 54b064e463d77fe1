#pragma once
// The controllers of the world: hooks run right before every b2World::Step, so that the forces
// they apply act in that step. The sail wind controller applies the lift and drag of every
// segment of every sail in use from the wind vector its callback returns.

#include <box2d/box2d.h>

#include <atomic>
#include <functional>
#include <vector>

class TZelSail;

class IController {
 public:
  virtual ~IController() = default;
  // dt: the step about to be made, seconds.
  virtual void Step(float dt) = 0;
};

// The sail face model: lift/drag tables (true, at start) or the flat-plate model (key L). One
// program-wide switch.
bool UseLiftDragFaceModel();
void SetLiftDragFaceModel(bool on);

class TSailboatWindController : public IController {
 public:
  // Wind vector (m/s, where the air moves to) used when no callback is set.
  static constexpr float kDefaultWindX = 10.0f;

  void AddSail(TZelSail* sail) { Sails.push_back(sail); }
  void ClearSails() { Sails.clear(); }
  void Step(float dt) override;

  std::function<b2Vec2()> Callback;  // the apparent wind, m/s
  std::vector<TZelSail*> Sails;      // not owned; a sail added twice gets its force twice
};
