#pragma once
// The wake's cloud of short-lived wave particles: small dynamic triangles scattered around and
// behind the boat that drift with the wind and fade. Updated once per scene step, right before the
// boat's own step; drawn by the sail view when the wake option is on.

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "app/scene/scene_random.h"
#include "util/date_time.h"

enum TBubbleType { btBubble, btWave };

// An RGBA colour, each component in [0, 1].
struct TRGBAColor {
  float r = 1, g = 1, b = 1, a = 1;
};

// User data of every particle body (userData.pointer points to it; the wake owns it).
struct TBubbleCreationRec {
  TDateTime m_creationTime = 0;
  TBubbleType m_type = btWave;
  double m_Life = 0;  // days
  TDateTime m_expirationTime = 0;
  TRGBAColor m_color;
  float m_WaveAngle = 30;  // degrees; bounces between -10 and 35 while drawn
  float m_WaveROC = 1;     // degrees per drawn frame
  // Now after the expiration time.
  bool Expired() const;
  // (now - creation) / life; 1 when the life is not positive. Not clamped.
  double GetLifePercent() const;
};

// What the wake needs from the boat each step (world metres, body frames of the physics plane).
struct TWakeBoatState {
  b2Vec2 hullPos{0, 0};    // hull position P
  b2Vec2 heading{0, 1};    // unit vector along the bow
  b2Vec2 rudderPos{0, 0};  // rudder body position
  double TWS = 0;          // true wind speed, knots
  double TWD = 0;          // degrees the true wind comes from
  bool released = false;   // the boat has left its anchor
};

class TBoatWake {
 public:
  TBoatWake() = default;
  TBoatWake(const TBoatWake&) = delete;
  TBoatWake& operator=(const TBoatWake&) = delete;

  // Most particles alive at once for a true wind speed in knots: 400 in a calm, 1600 at 40 knots.
  static int ParticleLimit(double twsKnots);
  // Smallest time between two particles, seconds.
  static constexpr double kCreationIntervalSeconds = 0.04;

  // One scene step: free expired particles, then create at most one new particle.
  void Update(b2World& world, const TWakeBoatState& boat, TSceneRandom& rnd);
  // Destroys every particle body in the world and frees its record.
  void Clear(b2World& world);
  // Forgets the particles without touching a world (the world was destroyed with its bodies).
  void Forget();

  int Count() const { return static_cast<int>(m_particles.size()); }
  static TBubbleCreationRec* Rec(b2Body* body) {
    return reinterpret_cast<TBubbleCreationRec*>(body->GetUserData().pointer);
  }

  TDateTime lastBubbleCreated = 0;
  std::vector<b2Body*> m_particles;

 private:
  void CreateParticle(b2World& world, const TWakeBoatState& boat, TSceneRandom& rnd);
  void RemoveAt(b2World& world, size_t i);
  std::vector<std::unique_ptr<TBubbleCreationRec>> fRecords;  // parallel to m_particles
};
