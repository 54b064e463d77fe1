#pragma once
// The generic physics scene: a Box2D world, fixed-step time integration (1/30 s steps carried
// over from the frames' elapsed time), pause and single step, mouse dragging, test projectiles,
// contact-point recording and debug text lines. The sailing scene derives from it.

#include <box2d/box2d.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/debug_drawer.h"
#include "sim/sailboat_wind_controller.h"
#include "sim/settings.h"

// The hosting window, as the scene sees it.
class ITesterForm {
 public:
  virtual ~ITesterForm() = default;
  // Asks the window to rebuild the scene.
  virtual void ResetTest() = 0;
};

struct ContactPoint {
  b2Fixture* fixtureA = nullptr;
  b2Fixture* fixtureB = nullptr;
  b2Vec2 normal{0, 0};    // world
  b2Vec2 position{0, 0};  // world m
  b2PointState state = b2_nullState;
  float normalImpulse = 0.0f;
  float tangentImpulse = 0.0f;
};

inline constexpr int k_maxContactPoints = 2048;
// The physics step, seconds (1/30, compared in extended precision).
inline constexpr long double kPhysicsStepL = 1.0L / 30.0L;
inline constexpr float kPhysicsStep = 1.0f / 30.0f;
// More sub-steps than this in one call drop the remaining elapsed time.
inline constexpr int kMaxStepsPerCall = 1000;

class TTester;

// Forwards a destroyed joint to the scene.
class TDestructionListener : public b2DestructionListener {
 public:
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
  TTester* test = nullptr;
};

class TTester : public b2ContactListener {
 public:
  // Builds the world (no gravity: the sea is seen from above) and the ground body; settings: the
  // record the scene reads (kept by reference).
  explicit TTester(TSettings& settings);
  ~TTester() override;
  TTester(const TTester&) = delete;
  TTester& operator=(const TTester&) = delete;

  // One frame: timeStep is the elapsed time in seconds, turned into 1/30 s world steps.
  virtual void Step(TSettings& settings, double timeStep);
  // Mouse positions in world metres.
  virtual void MouseDown(const b2Vec2& p);
  virtual void MouseUp(const b2Vec2& p);
  void MouseMove(const b2Vec2& p);
  virtual void JointDestroyed(b2Joint* joint);
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

  void NextLine();
  void DrawText(const std::string& text);
  virtual void SetDebugDrawer(IDebugDrawer* drawer);
  void SetTesterForm(ITesterForm* form) { FTesterForm = form; }
  void ShiftOrigin(const b2Vec2& newOrigin);
  void DoResetTest();
  // Writes the simulation options into the world (sleep, warm starting, continuous, sub-steps)
  // and the debug-draw flags into the drawer.
  void ApplySettings(const TSettings& settings);

  // Controllers run right before every world step, in the order added (not owned).
  void AddController(IController* c) { m_controllers.push_back(c); }
  b2World* GetWorld() const { return m_world.get(); }
  TSettings& Settings() const { return *m_settings; }

  ITesterForm* FTesterForm = nullptr;
  double m_RemainTime = 0.0;       // s of elapsed time not yet integrated, in [0, 1/30]
  int m_stepCount = 0;             // calls of Step
  long long m_worldStepCount = 0;  // world steps made (all calls)
  b2Body* m_groundBody = nullptr;  // static, at the origin: anchor of mouse joints
  b2AABB m_worldAABB;
  std::array<ContactPoint, k_maxContactPoints> m_points;
  int m_pointCount = 0;
  TDestructionListener m_destructionListener;
  std::unique_ptr<b2World> m_world;
  b2MouseJoint* m_mouseJoint = nullptr;
  b2Vec2 m_mouseWorld{0, 0};
  int m_textLine = 30;  // y of the next debug text line, pixels
  IDebugDrawer* m_debugDrawer = nullptr;
  bool m_InvertedY = true;
  bool m_DrawDebugInfo = true;

 protected:
  // One world step of 1/30 s with the controllers run first.
  void WorldStep();
  TSettings* m_settings;
  std::vector<IController*> m_controllers;
};
