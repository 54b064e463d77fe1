#pragma once
// The sailboat: hull, mast, boom, bowsprit, rudder, three traveller cars, sheets (ropes of
// variable length), the sail chains and the windsock, all Box2D bodies and joints in the scene's
// world; plus the per-frame water forces, heel, instruments and autopilot.
//
// Frames: world metres, x east, y north; the boat is built pointing north (bow along the hull's
// local +y). Wind vectors point where the air moves (m/s); TWD and AWD are where it comes FROM.

#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/auto_pilot.h"
#include "sim/debug_drawer.h"
#include "sim/exponential_moving_average_vector.h"
#include "sim/held_loads.h"
#include "sim/sailboat_def.h"
#include "sim/sailboat_position.h"
#include "sim/sailboat_wind_controller.h"
#include "sim/zel_sail.h"
#include "util/clock.h"

struct TSettings;

enum TBowSailType { bstJib, bstGenoa, bstSpi, bstMainOnly };

// Sheet length law: length(s) = B (A / B)^s for a sheet value s in [0, 1] (0 hard in, 1 eased).
struct TSheetRange {
  double A;  // fully eased length, m
  double B;  // hard-in length, m
};
inline constexpr TSheetRange kJibSheetRange{8.0, 1.0};
inline constexpr TSheetRange kGenoaSheetRange{8.0, 0.5};
inline constexpr TSheetRange kSpiSheetRange{10.0, 0.8};
inline constexpr TSheetRange kMainSheetRange{7.0, 0.3};
double SheetLength(const TSheetRange& range, double s);

// Rudder motor speed (rad/s) for the servo error e = (rudder angle - target) in radians.
double RudderServoSpeed(double e);

// The righting coefficient R, N m. The sails' and foils' forces are sized to this hull's 775 kg
// (they give it a real boat's accelerations), so its righting moment is sized the same way: a
// real 9 m cruiser-racer of 3.2 t needs about 700 N m a degree bare (40 kN m a radian) and,
// with a racing crew of 440 kg sitting 1.4 m to windward, about 57 kN m a radian at 15-20
// degrees; a quarter of that (775 kg of 3.2 t) is this coefficient.
inline constexpr double kRightingCoefficient = 14000.0;

// Heel from the heeling moment M (N m) against the righting coefficient R: Newton's solution of
// R sin t - M cos t = 0 from t = 0. Returns false when it does not converge in 10 iterations
// (theta then undefined).
bool SolveHeelEquilibrium(double M, double& theta);

// The hull's waterline length, m, and its hull speed, m/s: 1.34 sqrt(LWL in feet) knots, about
// 7.7 knots for the 10 m hull.
inline constexpr double kWaterlineLength = 10.0;
double HullSpeed();
// The wave-making rise of a displacement hull's drag: 1 + (v / v_hull)^4 for a speed v in m/s.
// It doubles the drag at hull speed and walls the boat in just above it.
double HullWaveFactor(double speed);

// Rudder angle target (radians) for a rudder value in [0, 1]: -60 .. +60 degrees.
inline double RudderTargetAngle(double rudderSet) {
  return (2.0 * rudderSet - 1.0) * 1.0471975511965977462;
}

class TSailboat {
 public:
  using TDrawVectorFn = std::function<void(const b2Vec2& from, const b2Vec2& to, const b2Color& c,
                                           const std::string&)>;
  using TDrawTextFn = std::function<void(const std::string& text, uint32_t argb)>;
  using TAutoPilotActionFn = std::function<void(double rudderValue)>;

  // Builds every body and joint of the rig `def` describes in `world`. clock: the time source
  // of the position updates and the autopilot (null: the program's clock).
  TSailboat(b2World* aWorld, IDebugDrawer* adebugDrawer, const TSailboatDef& def,
            const IClock* clock = nullptr);
  // The boat's own rig with the hull at `hullStart`.
  TSailboat(b2World* aWorld, IDebugDrawer* adebugDrawer,
            const b2Vec2& hullStart = b2Vec2(kHullStartX, kHullStartY),
            const IClock* clock = nullptr);
  ~TSailboat();
  TSailboat(const TSailboat&) = delete;
  TSailboat& operator=(const TSailboat&) = delete;

  // --- Controls (called before every frame's physics steps) ---
  // Apparent wind from the true wind (m/s) and the speed along the heading.
  void updateWindVectors(const b2Vec2& aTrueWind);
  // Sheet values in [0, 1] (0 hard in) of the current bow sail and the main; rudder value in
  // [0, 1] (0.5 amidships). A bow value for main-only is ignored.
  void ApplyControlSettings(double jibSett, double mainSett, double rudderSet);
  // --- Per frame, after the physics steps while not paused ---
  // Works out the frame's sail bonus and water forces and holds them (m_HeldLoads) for the
  // physics steps that follow.
  void Step(const TSettings& settings, double timeStep);
  void ApplyForcesToBoat();
  // --- Per physics step (StepHook, registered by the scene as a controller) ---
  // The held forces, the rotation damping and the rotation brake, once per step whatever the
  // frame rate.
  void ApplyStepLoads();
  void ApplyCheats();  // the rotation brake
  IController* StepHook() { return &m_StepHook; }
  // Once a second: position, odometer and history. paused: no history item is added.
  void calcPositionalInfo(bool paused = false);
  void UpdateInstruments();
  void calcSailForces_ThinAirfoilTheory(const std::string& aSailname, TZelSail& aSailSegments,
                                        const TSettings& settings, b2Vec2& aChord, float& aCamber,
                                        float& alfa);

  // --- Bow sail ---
  TBowSailType BowSailType() const { return m_BowSailType; }
  void SetBowSailType(TBowSailType Value);
  std::string getBowSailName() const;

  // --- Mooring ---
  // Destroys the anchor joint (no effect when already free).
  void Release();
  bool IsMoored() const { return m_boatGroundJt != nullptr; }

  // --- Queries ---
  b2Vec2 getBoatPosition() const { return m_boatHull->GetPosition(); }
  b2Vec2 getBoatSpeedVector() const;  // heading unit vector (unscaled)
  b2Vec2 getBoatSpeedVersor() const;  // heading unit vector
  float getOutHaulLength() const;     // m
  void SetOutHaulLength(float metres);
  float getAutopilotTarget() const;
  std::string getAutopilotModeStr() const { return m_AutoPilot->AutopilotModeStr(); }
  int getAutopilotModeNumber() const;
  void setBoatLatLon(double aLat, double aLon);
  void ClearRopeSegments();
  // The hull polygon refers to the main window's boat sprite (drawn in its place; null: drawn as
  // a polygon). The sprite is kept in the hull fixtures' user data.
  void SetHullSprite(ISprite* sprite);
  // Draws the boat through the drawer (sail view): fixtures in their colours, the sail vectors
  // when showVectors, the sheets and slides when the joints flag is set.
  void RenderToCanvas(IDebugDrawer& drawer, bool showVectors);

  // --- The geographic reference: where the hull's world position stands on the globe ---
  const TSailboatPositionReference& PositionReference() const { return m_positionReference; }
  // The reference anchored at the hull's present place.
  void AnchorPositionReferenceAtHull() { m_positionReference.b2DPosition = getBoatPosition(); }
  // A new scene's boat at the last position given from outside to the old one (aOld), anchored
  // at the hull.
  void RestartAtLastKnownPosition(const TSailboatPositionReference& aOld);
  // Metres sailed since the odometer was last emptied, and its emptying.
  double OdometerMetres() const { return m_positionReference.odoAcumulator; }
  void EmptyOdometer() { m_positionReference.odoAcumulator = 0; }

  // --- The boat as the last step left it, for those who only read it ---
  struct TState {
    double course = 0;        // degrees [0, 360), where the bow points
    double speed = 0;         // m/s through the water
    double TWS = 0, AWS = 0;  // knots
    double TWD = 0, AWD = 0;  // degrees, where the true and apparent winds come from
    double TWA = 0;           // degrees [0, 180]
    double signedTWA = 0;     // degrees (-180, 180], positive: wind from starboard
    double TWDfrom = 0;       // degrees, where the true wind blows to, (0, 360]
    double leeway = 0;        // degrees [0, 180] between heading and track (0 straight ahead)
    double heel = 0;          // degrees, averaged (the two sides by sign)
    double boom = 0;          // boom angle relative to the hull, degrees
    b2Vec2 position{0, 0};    // hull, world m
    b2Vec2 apparentWind{0, 0};  // m/s, where the apparent air moves to
    double lat = 0, lon = 0;  // degrees at the last once-a-second update (longitude west-positive)
    // What the views and the tools draw and log:
    double heelNow = 0;          // degrees, this frame's heel before averaging
    double rudderAngle = 0;      // degrees relative to the hull
    b2Vec2 velocity{0, 0};       // hull, world m/s
    b2Vec2 rudderPosition{0, 0};  // world m
    double mainSheetLength = 0;  // m, the sheet's present maximum length
    double bowSheetLength = 0;   // m, of the bow sail in use (0 for main only)
    b2Vec2 keelForce{0, 0}, rudderForce{0, 0}, hullDrag{0, 0};  // N, world, this frame's
    TSailState mainSail;
    TSailState bowSail;  // the bow sail in use (empty for main only)
  };
  TState State() const;
  // The apparent wind alone, for the wind controller that asks for it every physics step.
  b2Vec2 ApparentWind() const { return apparentWind; }

  // --- Named operations for what outside code sets ---
  // Where the boat's vectors and messages are drawn, and what the autopilot does with the rudder.
  void SetOnDrawVector(TDrawVectorFn fn) { m_OnDrawVector = std::move(fn); }
  void SetOnDrawText(TDrawTextFn fn) { m_OnDrawText = std::move(fn); }
  void SetOnAutoPilotAction(TAutoPilotActionFn fn) { m_OnAutoPilotAction = std::move(fn); }
  void SetDebugDrawer(IDebugDrawer* drawer) { m_debugDrawer = drawer; }
  // The scene's sail-vector display (key V): the thin-airfoil chord is drawn with it.
  void SetShowSailVectors(bool on) { m_ShowSailVectors = on; }
  // The rotation brake's angular impulse, N m s (0 = off).
  float RotationBrake() const { return m_RotationBreakCheat; }
  void SetRotationBrake(float impulse) { m_RotationBreakCheat = impulse; }
  // The world's origin moved by aShift (m): the held forces' points and the reference move with it.
  void ShiftOrigin(const b2Vec2& aShift);
  // The log's speed through the water, m/s, until the next step measures it again (the scene's
  // speed keys, and a given speed for the wind triangle).
  void SetLogSpeed(double metresPerSecond) { boatSpeed = metresPerSecond; }
  // The scene's wind controller pushes the sails' segments: jib, main, genoa, spinnaker and the
  // windsock, in that order.
  void AddSailsTo(TSailboatWindController& controller);
  // The autopilot as the helm commands it (the boat runs its control law every frame).
  IAutoPilotControl& AutoPilot() { return *m_AutoPilot; }
  const IAutoPilotControl& AutoPilot() const { return *m_AutoPilot; }
  // The once-a-second positions since the boat left its mooring (the sail view's wake dots).
  const std::vector<TSailboatPosition>& PointHistory() const { return m_pointHistory; }
  // The hull and the rudder as bodies of the world, read-only: contacts name bodies, and the
  // scene's extras follow them.
  const b2Body* HullBody() const { return m_boatHull; }
  const b2Body* RudderBody() const { return m_rudder; }

 private:
  // Tests reach the rig's bodies and the force inputs through it (tests/sim/sailboat_probe.h).
  friend class TSailboatProbe;
  // --- The hull, the rudder, the autopilot and the wake's history: read through the above ---
  b2Body* m_boatHull = nullptr;
  b2Body* m_rudder = nullptr;
  std::unique_ptr<TAutoPilot> m_AutoPilot;
  std::vector<TSailboatPosition> m_pointHistory;
  // --- The rig: its bodies, sails, sheets and slides (read through State()) ---
  b2Body* m_mast = nullptr;
  b2Body* m_boom = nullptr;
  TZelSail birutaSegments{"Biruta"};
  TZelSail jibSailSegments{"Jib"};
  TZelSail mainSailSegments{"Main"};
  TZelSail GenoaSailSegments{"Genoa"};
  TZelSail SpiSailSegments{"Spi"};
  b2DistanceJoint* m_mainSheet = nullptr;
  b2DistanceJoint* m_jibSheet = nullptr;
  b2PrismaticJoint* m_jibTravellerJt = nullptr;
  b2Body* m_jibTravellerCar = nullptr;
  b2Body* m_GenoaTravellerCar = nullptr;
  b2Body* m_SpiTravellerCar = nullptr;
  b2RevoluteJoint* m_rudderCtrlJt = nullptr;
  // --- This frame's water forces and heel (read through State()) ---
  b2Vec2 m_KeelForce{0, 0};    // N
  b2Vec2 m_RudderForce{0, 0};  // N
  b2Vec2 m_HullDrag{0, 0};     // N
  double m_HeelAngle = 0.0;    // degrees, positive and negative for the two sides
  double TWA = 0.0;            // degrees [0, 180]
  // --- Hooks, joints and settings that outside code reaches through named operations ---
  TBowSailType m_BowSailType = bstJib;
  TDrawVectorFn m_OnDrawVector;
  TDrawTextFn m_OnDrawText;
  TAutoPilotActionFn m_OnAutoPilotAction;
  IDebugDrawer* m_debugDrawer = nullptr;
  b2DistanceJoint* m_GenoaSheet = nullptr;
  b2DistanceJoint* m_SpiSheet = nullptr;
  b2RevoluteJoint* m_boatGroundJt = nullptr;  // the anchor; null once released
  float m_RotationBreakCheat = 0.0f;  // rotation brake angular impulse, N m s (0 = off)
  THeldLoads m_HeldLoads;             // this frame's forces, applied before every physics step
  // The scene's sail-vector display (key V): the thin-airfoil chord is drawn with it.
  bool m_ShowSailVectors = false;
  // --- The instruments, as the last step left them (readers take them from State()) ---
  double boatSpeed = 0.0;  // m/s
  b2Vec2 trueWind{0, 0};      // m/s, where the air moves to
  b2Vec2 apparentWind{0, 0};  // m/s
  double boatCourse = 0.0;  // degrees [0, 360)
  double keelAngle = 0.0;   // leeway, degrees [0, 180] (0 straight ahead, 180 backwards)
  double TWS = 0.0;         // knots
  double TWD = 0.0;         // degrees, where the true wind comes from, [0, 360)
  double TWDfrom = 0.0;     // degrees, where the true wind blows to, (0, 360]
  double AWS = 0.0;         // knots
  double AWD = 0.0;         // degrees, where the apparent wind comes from
  double signedTWA = 0.0;   // degrees (-180, 180], positive: wind from starboard
  double AWA = 0.0;         // stays 0
  // --- The rig's own bodies, joints and running averages: only the boat itself uses them ---
  b2World* m_world = nullptr;
  b2Body* m_groundBoat = nullptr;
  b2Body* m_bowsprit = nullptr;
  b2Body* m_jibSail = nullptr;  // last segment of each chain
  b2Body* m_mainSail = nullptr;
  b2Body* m_SpiSail = nullptr;
  b2Body* m_GenoaSail = nullptr;
  b2Body* m_biruta = nullptr;
  b2DistanceJoint* m_mainOutHaul = nullptr;
  b2PrismaticJoint* m_GenoaTravellerJt = nullptr;
  b2PrismaticJoint* m_SpiTravellerJt = nullptr;
  std::unique_ptr<TExponentialMovingAverageVector> m_KeelForceAvg;
  std::unique_ptr<TExponentialMovingAverageVector> m_RudderForceAvg;
  std::unique_ptr<TExponentialMovingAverageVector> m_ForceSumAvg;
  std::unique_ptr<TExponentialMovingAverageVector> m_HeelAngleAvg;  // x is the heel
  b2Vec2 m_KeelForcePos{0, 0};    // world m, where the keel force acts
  b2Vec2 m_RudderForcePos{0, 0};  // world m
  b2Vec2 m_HullDragPos{0, 0};     // world m
  // True when the last heel solution failed (drawn as "Heel angle Not Found").
  bool m_HeelNotFound = false;
  TSailboatPositionReference m_positionReference;
  // Where a stowed (disabled) body sat relative to the hull.
  struct TStowedPose {
    b2Vec2 localPosition;
    float relativeAngle;
  };
  // Keeps the body in the world but out of the solver (on = false), or brings it back where it
  // sat on the hull, moving with the hull (on = true).
  void SetBodyInUse(b2Body* body, bool on);
  // Enables the chain, car and sheet of the chosen bow sail and disables the others.
  void UseBowSailBodies();
  void LeadBowSheetToLeeward();
  std::unordered_map<const b2Body*, TStowedPose> m_StowedPoses;
  struct TStepHook : IController {
    explicit TStepHook(TSailboat& b) : boat(b) {}
    void Step(float) override { boat.ApplyStepLoads(); }
    TSailboat& boat;
  };
  TStepHook m_StepHook{*this};
  void solveHeel();
  void ApplyRotationDamping();
  ISprite* HullSprite() const;
  // The world's origin moved by aShift (m): the anchor moves with it.
  void ShiftPositionReference(const b2Vec2& aShift) { m_positionReference.b2DPosition -= aShift; }
  float getBoomRotation() const;        // boom angle relative to the hull, degrees
  double getRudderAngleActual() const;  // rudder angle relative to the hull, degrees
  // The averaged heel, degrees (positive and negative for the two sides).
  double getHeelAngleAvg() const { return m_HeelAngleAvg->getValue().x; }
  TZelSail* CurrentBowSail();  // nullptr for main only
  const TZelSail* CurrentBowSail() const;
  // The sheet of the bow sail in use (null for main only).
  const b2DistanceJoint* CurrentBowSheet() const;
  float getSheetLength(const b2DistanceJoint* sheet) const;  // current maximum length, m
  TDateTime now() const { return (m_clock ? *m_clock : Clock()).Now(); }
  const IClock* m_clock;
};
