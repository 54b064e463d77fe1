#pragma once
// The animated characters that now and then appear around the boat: dolphins, birds, buoys, a
// pelican, boats, a container, a lighthouse, fish, a barrel, a whale. This is their Qt-free half:
// the table of what each one is, where it is released, its physics body, its frame countdown and
// the per-frame visibility rules. The sail view draws them from `Visible()` (animated_sprites.h).
//
// Driving it (all on the user-interface thread):
//  - once a minute: addRandomAnimatedCharacter(); the "Dolphin" button: DolphinButton();
//    each returns the released character, whose sound (Info(kind).sound) the caller plays;
//  - every 150 ms while fTimerEnabled: AnimationTick();
//  - every painted frame while fTimerEnabled: UpdateFrame() with the camera viewport, then draw.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "app/scene/scene_random.h"

enum TCharacterKind {
  ckDolphin,
  ckBird,
  ckBrownBird,
  ckBoiaCross,
  ckPelican,
  ckPurpleBoat,
  ckAgua5,
  ckAgua7,
  ckBarco13,
  ckBoiaBand13,
  ckContainer13,
  ckFarol13,
  ckJetSki13,
  ckPeixe13,
  ckTonel13,
  ckWhale,
  kCharacterCount
};

// One bit per character (1 dolphin ... 32768 whale): the set of characters changed in a frame.
using TTARVAnimationSet = uint32_t;
inline constexpr TTARVAnimationSet CharacterBit(TCharacterKind k) { return 1u << k; }

enum TSpawnKind {
  skFollowsBoat,          // drawn beside the boat (the dolphin)
  skMoving,               // flies across the view along a random heading (birds)
  skAhead,                // placed ahead of the boat, at a lateral offset
  skBehindRandomHeading,  // placed like a bird but carried by its body only
};

struct TCharacterInfo {
  const char* picture;  // picture file name without extension
  int frames;           // frames side by side in the picture
  float scale;          // sprite scale
  float halfX, halfY;   // body half-extents, metres (0: no body)
  TSpawnKind spawn;
  float rangeLo, rangeHi;  // lateral (ahead) or per-axis (moving) offset range, metres
  float speed;             // m/s, moving characters
  int countdown;           // frames shown after a release
  float length;            // drawn length, metres (times the sprite scale)
  bool mirrorWhenWest;     // mirrored while its body moves west
  const char* sound;       // sound played at its release, or nullptr
  int id3D;                // id in the 3D view, 0 = not shown there
};

const TCharacterInfo& Info(TCharacterKind kind);

// The frame state of one animated picture (the wake picture uses it too).
struct TSpriteAnimationState {
  int fFrameCountdown = 0;  // frames left to show; 0 = inactive
  int fCurrentFrame = 0;
  int fFrameCount = 0;
  bool fNeedRebuild = true;
  b2Vec2 fPosition{0, 0};  // world, metres
  b2Vec2 fSpeed{0, 0};     // m/s
  bool fbFlipHorizontal = false;
  bool fbWasVisible = false;
  float fRotation = 0;  // degrees, clockwise on screen

  // Advances the frame cyclically and decreases a positive countdown.
  void NextFrame();
  // One 150 ms tick of motion: position += speed / 10.
  void b2dMoveAnimation();
};

// Where the boat is, for releases and drawing.
struct TCharacterBoatView {
  b2Vec2 P{0, 0};               // hull position, world metres
  b2Vec2 heading{0, 1};         // unit vector along the bow
  double course = 0;            // degrees true
  double viewHalfDiagonal = 0;  // half the camera's world viewport diagonal, metres
};

// The camera's world viewport: p1 the top-left corner (smaller x, larger y), p2 the bottom-right.
struct TWorldViewport {
  b2Vec2 p1{0, 0}, p2{0, 0};
  // Inside the viewport enlarged on every side by a third of its extent.
  bool IsInsideViewportPlusMargin(b2Vec2 w) const;
};

// A character to draw this frame.
struct TCharacterDraw {
  TCharacterKind kind;
  b2Vec2 position;  // world metres, the picture's centre
  float rotation;   // degrees, clockwise on screen
  bool flip;
  int frame;
};

class TAnimatedCharacters {
 public:
  explicit TAnimatedCharacters(TSceneRandom& rnd);
  TAnimatedCharacters(const TAnimatedCharacters&) = delete;
  TAnimatedCharacters& operator=(const TAnimatedCharacters&) = delete;

  // The world the bodies live in; nullptr forgets every body (the world was destroyed).
  void SetWorld(b2World* world);

  // Draws r in 0..100 and releases the character it selects; returns it.
  TCharacterKind addRandomAnimatedCharacter(const TCharacterBoatView& boat);
  // The "Dolphin" button: r in 0..8 picks bird, brown bird, buoy, pelican, purple boat, container,
  // lighthouse, barrel or whale.
  TCharacterKind DolphinButton(const TCharacterBoatView& boat);
  static TCharacterKind KindForRandomDraw(int r);  // r in 0..100
  static TCharacterKind KindForButtonDraw(int r);  // r in 0..8
  // Releases the characters of a set of bits.
  void ReleaseSet(TTARVAnimationSet set, const TCharacterBoatView& boat);
  void Release(TCharacterKind kind, const TCharacterBoatView& boat);

  // The 150 ms animation tick: each character with a positive countdown advances a frame (birds,
  // small boat and jet ski also move); the wake picture advances when the boat is faster than 5
  // knots. Disables the timer (and returns false) when no character advanced.
  bool AnimationTick(double boatSpeedKnots, TSpriteAnimationState* wake);

  // One painted frame while the timer runs: the characters to draw, in table order. Characters
  // that left the view after having been seen lose their bodies (or stop, without one).
  std::vector<TCharacterDraw> UpdateFrame(const TWorldViewport& view,
                                          const TCharacterBoatView& boat);

  // Bodies: dynamic boxes of the table's half-extents (category 1, mask 255, restitution 0.8,
  // density 100). Creating one releases the previous body of that character.
  b2Body* CreateCharacterBody(TCharacterKind kind, b2Vec2 pos);
  void releaseCharacterBody(TCharacterKind kind);
  b2Body* Body(TCharacterKind kind) const { return fBodies[kind]; }

  TSpriteAnimationState fAnim[kCharacterCount];
  TTARVAnimationSet fChangedSet = 0;  // characters changed since the 3D feed last read it
  bool fTimerEnabled = false;

 private:
  TSceneRandom& fRnd;
  b2World* fWorld = nullptr;
  b2Body* fBodies[kCharacterCount] = {};
};
