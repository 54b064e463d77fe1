#pragma once
// The sailing scene: the boat, its sail wind controller, the free rope, the wind indicator and
// the test edge in a zero-gravity world, the control values of rudder and sheets, and the true
// wind. The main window calls Step once per painted frame with the elapsed time.
//
// Scene extras (characters, wake, friends' boats, gates, coins) are built elsewhere on the world,
// the hull body, the hooks and the begin-contact events offered here.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/sailboat.h"
#include "sim/scene/scene_tester.h"
#include "sim/zel_sail.h"
#include "util/clock.h"
#include "util/units.h"

class TSailboatTest : public TTester {
 public:
  // clock: the time source of the chronometers, the position updates and the autopilot (null:
  // the program's clock). Headless runs pass a manual clock they advance with the frames.
  explicit TSailboatTest(TSettings& settings, const IClock* clock = nullptr);
  ~TSailboatTest() override;

  void Step(TSettings& settings, double timeStep) override;
  void BeginContact(b2Contact* contact) override;
  // Also the boat's drawer.
  void SetDebugDrawer(IDebugDrawer* drawer) override;

  // --- Controls ---
  void SetRudderValue(double v) { fRudderPosition = v; }
  double GetRudderAngle() const { return (fRudderPosition - 0.5) * 60.0; }  // degrees
  // Sheet value of the current bow sail (jib, genoa or spinnaker), in [0, 1], 0 hard in.
  double GetBowSheetValue() const;
  void SetBowSheetValue(double v);
  void SetMainSheetValue(double v) { fMainSheetValue = v; }
  // The bow-sheet value passed to the boat each step (50 for main only).
  double BowSheetArgument() const;
  bool getAutopilotEnabled() const;
  void ChangeAutopilotTargetCourse(int aIncr);
  // Off -> course mode holding the course -> TWA mode holding the signed TWA -> off.
  void CycleAutopilot();
  // The autopilot as getAutopilotModeNumber tells it (0 off, 1 course, 2 TWA) with its target
  // (course, or signed TWA, degrees): a restart puts back what the sailor had set.
  void SetAutopilot(int aModeNumber, double aTarget);
  // Turns the whole boat about the hull by aDegrees clockwise (bodies and joints keep their
  // relative places); the instruments read it at their next update.
  void TurnBoat(double aDegrees);
  // Once a second (the main window's timer): the boat's position update.
  void SecondTick();
  // Hull world position (m), boat speed (m/s) and course (degrees).
  void getBoatPositionSpeed(double& x, double& y, double& SOG, double& COG) const;
  bool boatIsFreeToMove() const { return !m_Sailboat->IsMoored(); }
  // Destroys the anchor joint and sets boatAnchorReleased.
  void ReleaseBoat();

  // --- Commands (the main window maps its keys to them) ---
  // The rudder 0.01 to port (bToPort) or starboard, kept in [0.01, 0.99]; with the autopilot on,
  // its target course 1 degree less or more instead.
  void SteerStep(bool bToPort);
  // The main sheet 0.05 in or out (kept in [0.05, 0.95] before the step).
  void TrimMainSheet();
  void EaseMainSheet();
  // The current bow sail's sheet 0.02 out or in (kept in [0.02, 0.98] before the step).
  void EaseBowSheet();
  void TrimBowSheet();
  // The main's outhaul 0.05 m shorter or longer, within (0.05, 2] m.
  void ShortenOuthaul();
  void LengthenOuthaul();
  // The true wind 5% weaker or stronger, or turned by 1 degree (bBack: anticlockwise).
  void WeakenWind();
  void StrengthenWind();
  void TurnWind(bool bBack);
  // The view follows the boat or stays; joints and sail force vectors drawn or not.
  void ToggleFollowBoat();
  void ToggleJointsDrawn();
  void ToggleSailVectors();
  // The sails' lift/drag face model on or off.
  void ToggleLiftDragModel();
  // The sail segments' maximum length 0.4 m longer, back to 0.6 m above 6 m.
  void CycleSailSegmentLength();
  // The free rope's segments 0.2 m longer or shorter (within [0.6, 4] m) and the rope rebuilt.
  void ChangeRopeSegmentLength(bool bLonger);
  // The boat's speed 0.5 m/s less or more, within [0, 20] m/s (a diagnostic).
  void NudgeBoatSpeed(bool bFaster);
  void resetChronomerters();
  // True wind from a speed in knots and the direction it comes FROM in degrees (the main window's
  // wind refresh): trueWind := -s (sin d, cos d) m/s, m_TWD := d in radians.
  void SetTrueWindFrom(double twsKnots, double twdDeg);
  // True wind vector (m/s, where the air moves); also refreshes the boat's apparent wind.
  void SetTrueWind(const b2Vec2& w);
  // The scene's coastline body (built by BuildTerrainBodies); contacts of the hull with it play
  // the crash sound.
  void SetCoastlineBody(b2Body* body) { m_coastlineBody = body; }
  b2Body* CoastlineBody() const { return m_coastlineBody; }
  // Draws the scene's own things (free rope, wind indicator, the boat) through the drawer.
  void RenderToCanvas(const TSettings& settings);
  const b2Body* HullBody() const { return m_Sailboat->HullBody(); }
  // Physics time integrated since the chronometers were reset, seconds.
  double PhysicsSeconds() const { return fPhysicsTimeAcummulator * kSecondsPerDay; }

  // --- Hooks for the scene extras and the main window ---
  // Right before the boat's step, while not paused: the wake update (TWD degrees from, TWS
  // knots).
  std::function<void(double TWD, double TWS)> OnWakeUpdate;
  // A hull-coastline contact started, in either order (the crash sound).
  std::function<void()> OnCrash;
  // Every contact start after the crash check (gate crossing, coins, characters).
  std::function<void(b2Contact* contact)> OnBeginContact;

  // --- Fields ---
  b2Body* m_groundRope = nullptr;          // static anchor of the free rope
  bool bFollowBoat = true;
  std::unique_ptr<TSailboat> m_Sailboat;
  double m_TWD = 0.0;           // radians: angle of the true wind (wind indicator, 3D view)
  b2Vec2 trueWind{0.0f, 0.0f};  // m/s, where the air moves to
  TSailboatWindController m_windController;
  TZelSail freeRopeSegments{"free rope"};
  b2Body* m_island = nullptr;
  b2Body* m_WindIndicator = nullptr;
  double fRudderPosition = 0.5;  // [0, 1], 0.5 amidships
  double fMainSheetValue = 0.5;  // [0, 1], 0 hard in, 1 eased
  double fJibSheetValue = 0.5;
  double fGenoaSheetValue = 0.5;
  double fSpiSheetValue = 0.5;
  TDateTime fSailingTimeIni = 0.0;
  TDateTime fPhysicsTimeAcummulator = 0.0;  // days of physics time integrated
  bool fShowSailVectors = false;            // sail-vector display (key V)

 private:
  void BuildFreeRope();
  void DrawVector(const b2Vec2& from, const b2Vec2& to, const b2Color& c, const std::string& t);
  TDateTime now() const { return (m_clock ? *m_clock : Clock()).Now(); }
  const IClock* m_clock;
  b2Body* m_coastlineBody = nullptr;
};
