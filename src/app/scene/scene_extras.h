#pragma once
// Everything around the boat in the sail view that is not the boat: animated characters, the
// wake (its picture and its particles), friends' boats, regatta gates, the coin animation and the
// sounds they trigger. The main window owns one TSceneExtras and drives it like this:
//
//  Scene life
//   - after each RestartSimulation:  AttachScene(world, hull, rudder) (forgets the old world's
//     bodies: wake particles, friends, characters' bodies, gate bodies);
//   - before freeing the scene:      DetachScene();
//   - in the scene step, right before the boat's step (the sim's OnWakeUpdate hook):
//     UpdateWake(TWD, TWS, scene->boatIsFreeToMove());
//   - on every contact start (the sim's BeginContact hook):  checkCrossingOfGates(bodyA, bodyB).
//  Regatta (the regatta window calls these through the main window)
//   - AddFriendBoat / ClearFriendsBoats / FriendsCount;
//   - ClearGates / AddGate / CreateGatesB2dBodies (also after every coastline import);
//   - AddCoin(value, sig); fCoinsCount is the coin count (the main window persists it).
//  Characters
//   - once a minute from the 1 s timer: addRandomAnimatedCharacter(boat);
//   - the "Dolphin" button: DolphinButton(boat);
//   - the 150 ms animation timer is owned here (fAnimationTimer); TimerAnimationTimer() is its
//   tick.
//  Drawing, per painted frame, in the sail view's layer order:
//   4. DrawCharacters   (after the camera is centred on the hull)
//   7. DrawWakeSprite before the boat; DrawWakeBubbles (wake option) and DrawFriendsBoats after it
//   8. DrawBirds
//  10. DrawCoin(boat screen point)
//  11. DrawGates
//   and for the 3D feed: TakeChangedCharacters(hull position).
//  Callbacks the main window sets: fOnPlaySound (character sounds "swans.mp3", "seaBirds.mp3",
//  "ship.mp3"), fOnHornSound, fOnCoinSound, fOnGateCrossed (-> DoGetGateCrossed), fOnCoinsChanged
//  (-> updateCoinsLabel), fOnInsertMark / fOnDeleteMarks (chart marks "TARV_" + id).

#include <QImage>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/scene/animated_characters.h"
#include "app/scene/boat_wake.h"
#include "app/scene/friends_boats_bodies.h"
#include "app/scene/scene_gates.h"
#include "app/scene/scene_random.h"
#include "app/scene/zel_sprite_animation.h"
#include "app/view/zel_sprite.h"

class QPainter;
class TCamera;

// A character that changed since the last 3D feed (ids 1 dolphin ... 10 whale).
struct TCharacter3DState {
  int id;
  double angle;   // degrees
  double dx, dy;  // offset from the hull, world metres x 0.3
};

class TSceneExtras {
 public:
  using TLatLonToWorld = TSceneGates::TLatLonToWorld;

  // latlonToBox2D: the main window's mapping of a geographic position to world metres. The gate
  // list starts with the three default gates.
  explicit TSceneExtras(TLatLonToWorld latlonToBox2D, uint32_t seed = 5489u);
  ~TSceneExtras();
  TSceneExtras(const TSceneExtras&) = delete;
  TSceneExtras& operator=(const TSceneExtras&) = delete;

  // --- scene life
  void AttachScene(b2World* world, const b2Body* hull, const b2Body* rudder);
  void DetachScene();
  b2World* World() const { return fWorld; }
  void UpdateWake(const TWakeBoatState& boat);
  // The same from the attached hull and rudder (heading: the hull's bow, local +y), the boat's
  // TWD (degrees from) and TWS (knots) and whether it has left its anchor: what the scene's
  // wake hook needs to call.
  void UpdateWake(double TWD, double TWS, bool released);

  // --- friends' boats
  void AddFriendBoat(const std::string& aBoatname, float aLat, float aLon, float aSpd, float aCap);
  void ClearFriendsBoats();
  int FriendsCount() const { return m_friends.FriendsCount(); }

  // --- gates
  void ClearGates();
  TGate* AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID, int aType,
                 int aGateSeq, const std::string& aGateToken, const std::string& aName);
  void CreateGatesB2dBodies();
  void checkCrossingOfGates(b2Body* bodyA, b2Body* bodyB);
  const std::vector<std::unique_ptr<TGate>>& Gates() const { return fGates.Gates(); }
  const TGateBodies& BodiesOf(const TGate& aGate) const { return fGates.BodiesOf(aGate); }

  // --- coins
  void AddCoin(int aFaceValue, const std::string& aSig);
  int fCoinsCount = 0;
  int fCoinFrames = 0;  // coin animation frames left (480 when a coin is won)
  TZelSprite fCoinSprite;

  // --- characters
  TCharacterKind addRandomAnimatedCharacter(const TCharacterBoatView& boat);
  TCharacterKind DolphinButton(const TCharacterBoatView& boat);
  // The 150 ms tick; the boat's speed (knots) comes from fGetBoatSpeedKnots.
  void TimerAnimationTimer();
  bool AnimationTimerEnabled() const { return fCharacters.fTimerEnabled; }
  std::vector<TCharacter3DState> TakeChangedCharacters(b2Vec2 hullPos);
  std::function<double()> fGetBoatSpeedKnots;

  // --- drawing
  // A boat view from the camera: half its world diagonal is the release distance.
  static TCharacterBoatView BoatView(const TCamera& camera, b2Vec2 hullPos, double course);
  void DrawCharacters(QPainter& canvas, const TCamera& camera, const TCharacterBoatView& boat);
  void DrawBirds(QPainter& canvas, const TCamera& camera);
  // Drawn when the boat is faster than 2.57 m/s: centred on the hull, rotated by the course,
  // 8 x 20 m.
  void DrawWakeSprite(QPainter& canvas, const TCamera& camera, b2Vec2 hullPos, double course,
                      double speedMs);
  void DrawWakeBubbles(QPainter& canvas, const TCamera& camera);
  void DrawFriendsBoats(QPainter& canvas, const TCamera& camera);
  void DrawCoin(QPainter& canvas, QPointF boatScreen);
  void DrawGates(QPainter& canvas, const TCamera& camera);
  // The boat picture used for friends' boats (the main window's current boat texture).
  QImage fFriendBoatPicture;

  // --- callbacks
  std::function<void(const std::string& aFilename)> fOnPlaySound;
  std::function<void()> fOnHornSound, fOnCoinSound;
  std::function<void(int aGateID, const std::string& aGateToken)> fOnGateCrossed;
  std::function<void(int coins)> fOnCoinsChanged;
  std::function<void(const std::string& name, double lat, double lon, int icon)> fOnInsertMark;
  std::function<void(const std::string& prefix)> fOnDeleteMarks;

  // --- parts, public for the main window's 3D feed and for tests
  TSceneRandom fRandom;
  TAnimatedCharacters fCharacters;
  TZelSpriteAnimation fSprites[kCharacterCount];
  TZelSpriteAnimation fBoatWakeAnim;
  TBoatWake m_wake;
  TFriendsBoatsBodies m_friends;
  TSceneGates fGates;
  QTimer fAnimationTimer;

 private:
  void PlayCharacterSound(TCharacterKind kind);
  void StartTimerIfNeeded();
  void DrawCharacter(QPainter& canvas, const TCamera& camera, const TCharacterDraw& d);

  TLatLonToWorld fLatLonToWorld;
  b2World* fWorld = nullptr;
  const b2Body* fHull = nullptr;
  const b2Body* fRudder = nullptr;
  std::vector<TCharacterDraw> fBirdDraws;
  // A filled disc of each particle colour, stamped for the wake bubbles.
  const QImage& Disc(QRgb color);
  std::map<QRgb, QImage> fDiscs;
};

// The coin picture: 30 x 30, transparent, the value in bold yellow inside a yellow ring.
QImage MakeCoinPicture(int aFaceValue);
