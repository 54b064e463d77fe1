/*
 * A release places one character around the boat, gives it a countdown and, for most kinds, a box
 * body that other bodies can push. The animation tick then advances the pictures and counts down,
 * while each painted frame follows the bodies, decides what is in view and ends characters that
 * have left it. Each kind has a single slot in fAnim and fBodies, so a second release restarts the
 * first. SetWorld must come before a release that should create a body, and fTimerEnabled tells
 * the caller whether ticks and frames are needed.
 */
#include "app/scene/animated_characters.h"

#include <cmath>

#include "sim/collision_category.h"
#include "util/angles.h"

namespace {
// clang-format off
const TCharacterInfo kInfo[kCharacterCount] = {
  // picture        frames scale halfX halfY spawn                 lo    hi   speed count length west  sound           3D
  {"dolphin",        10, 1.0f, 0, 0,     skFollowsBoat,          0,    0,   0,  30,   5,    false, nullptr,        1},
  {"bird",            5, 1.0f, 0, 0,     skMoving,             -13,   13,   5, 1000,  3,    false, "swans.mp3",    2},
  {"brownBird",       5, 1.0f, 0, 0,     skMoving,              -6,    6,   7, 1000,  1.5f, false, "seaBirds.mp3", 3},
  {"boiaCross",       2, 1.0f, 1, 1,     skAhead,               -5,    5,   0, 2000,  2,    false, nullptr,        4},
  {"pelican",         2, 1.0f, 1, 1,     skAhead,               -4,    4,   0, 1000,  2,    false, nullptr,        5},
  {"purpleBoat",      3, 1.0f, 2, 1.5f,  skAhead,              -20,   20,   0, 2000,  6,    true,  "ship.mp3",     6},
  {"agua5",          13, 0.7f, 1, 1,     skAhead,               -4,    4,   0, 1000,  2,    false, nullptr,        0},
  {"agua7",          13, 0.7f, 1, 1,     skAhead,               -4,    4,   0, 1000,  2,    false, nullptr,        0},
  {"barco13",        13, 2.0f, 1, 1.5f,  skBehindRandomHeading, -4,    4,   0, 1000,  2,    false, nullptr,        0},
  {"boiaBand13",     13, 1.0f, 1, 1,     skAhead,               -4,    4,   0, 1000,  2,    false, nullptr,        0},
  {"container13",    13, 2.0f, 2, 5,     skAhead,              -54,   54,   0, 1000,  2,    false, nullptr,        7},
  {"farol13",        13, 5.0f, 4, 4,     skAhead,              -50,   40,   0, 1000,  2,    false, nullptr,        8},
  {"jetSki13",       13, 2.0f, 1, 1,     skBehindRandomHeading, -3,    3,   0, 1000,  2,    false, nullptr,        0},
  {"peixe13",        13, 0.5f, 1, 1,     skAhead,               -4,    4,   0, 1000,  2,    false, nullptr,        0},
  {"tonel13",        13, 1.5f, 1, 1,     skAhead,               -4,    4,   0, 1000,  2,    false, nullptr,        9},
  {"whale",          19, 1.0f, 4, 4,     skAhead,               -4,    4,   0, 1000, 15,    true,  nullptr,       10},
};
// clang-format on
}  // namespace

// The kind indexes the table directly, so the rows must stay in the order of the enum, and
// kCharacterCount is not a valid argument.
const TCharacterInfo& Info(TCharacterKind kind) { return kInfo[kind]; }

// The picture wraps around: with 5 frames, frame 4 is followed by 0. The test on the frame count
// avoids a modulo by zero in a state whose count was never set. The countdown stops at 0, which
// marks the character as inactive.
void TSpriteAnimationState::NextFrame() {
  if (fFrameCount > 0) fCurrentFrame = (fCurrentFrame + 1) % fFrameCount;
  if (fFrameCountdown > 0) --fFrameCountdown;
  fNeedRebuild = true;
}

// The step is fixed and no elapsed time is measured, so the distance covered depends on how often
// this is called: a speed of 5 along x moves the picture 0.5 m per call.
void TSpriteAnimationState::b2dMoveAnimation() {
  fPosition.x += fSpeed.x / 10;
  fPosition.y += fSpeed.y / 10;
}

// Corners (0, 60) and (90, 0) give margins of 30 and 20, so x from -30 to 120 and y from -20 to 80
// count as inside. The minimum and maximum make the result independent of which corner is which.
bool TWorldViewport::IsInsideViewportPlusMargin(b2Vec2 w) const {
  const float mx = std::fabs(p2.x - p1.x) / 3, my = std::fabs(p1.y - p2.y) / 3;
  const float left = std::fmin(p1.x, p2.x) - mx, right = std::fmax(p1.x, p2.x) + mx;
  const float bottom = std::fmin(p1.y, p2.y) - my, top = std::fmax(p1.y, p2.y) + my;
  return w.x >= left && w.x <= right && w.y >= bottom && w.y <= top;
}

// Countdowns stay at 0 here, so no character is active until its first release.
TAnimatedCharacters::TAnimatedCharacters(TSceneRandom& rnd) : fRnd(rnd) {
  for (int k = 0; k < kCharacterCount; ++k) fAnim[k].fFrameCount = kInfo[k].frames;
}

// Passing the same world again keeps the bodies. A different pointer only drops them, because
// destroying them through the new world would corrupt it. Countdowns are left alone, so a running
// character goes on without a body from its last known position.
void TAnimatedCharacters::SetWorld(b2World* world) {
  if (world != fWorld) {
    for (b2Body*& b : fBodies) b = nullptr;  // bodies belong to the old world
  }
  fWorld = world;
}

// Values outside 0..100 still give a kind: below is the dolphin, above is the whale.
TCharacterKind TAnimatedCharacters::KindForRandomDraw(int r) {
  if (r <= 9) return ckDolphin;
  if (r >= 90) {
    if (r <= 92) return ckBird;
    if (r <= 95) return ckBrownBird;
    if (r <= 97) return ckPurpleBoat;
    if (r == 98) return ckContainer13;
    if (r == 99) return ckFarol13;
    return ckWhale;
  }
  // 10 .. 89 in bands of five.
  static const TCharacterKind bands[16] = {
      ckBoiaCross, ckPelican, ckAgua5, ckAgua7, ckBarco13, ckBoiaBand13, ckJetSki13,   ckPeixe13,
      ckTonel13,   ckAgua5,   ckAgua7, ckAgua5, ckAgua7,   ckAgua5,      ckBoiaBand13, ckAgua5};
  // The division maps 10..14 to entry 0 and 85..89 to entry 15; r = 47 gives 37 / 5 = 7,
  // ckPeixe13. A kind listed in several bands is drawn that much more often.
  return bands[(r - 10) / 5];
}

// Each kind has one entry and so the same chance. An r out of range is clamped to the nearest end
// instead of reading past the array.
TCharacterKind TAnimatedCharacters::KindForButtonDraw(int r) {
  static const TCharacterKind kinds[9] = {ckBird,    ckBrownBird,  ckBoiaCross,
                                          ckPelican, ckPurpleBoat, ckContainer13,
                                          ckFarol13, ckTonel13,    ckWhale};
  if (r < 0) r = 0;
  if (r > 8) r = 8;
  return kinds[r];
}

TCharacterKind TAnimatedCharacters::addRandomAnimatedCharacter(const TCharacterBoatView& boat) {
  const TCharacterKind k = KindForRandomDraw(fRnd.Int(101));
  Release(k, boat);
  return k;
}

TCharacterKind TAnimatedCharacters::DolphinButton(const TCharacterBoatView& boat) {
  const TCharacterKind k = KindForButtonDraw(fRnd.Int(9));
  Release(k, boat);
  return k;
}

void TAnimatedCharacters::ReleaseSet(TTARVAnimationSet set, const TCharacterBoatView& boat) {
  for (int k = 0; k < kCharacterCount; ++k) {
    if (set & CharacterBit(TCharacterKind(k))) Release(TCharacterKind(k), boat);
  }
}

// Restarts the kind even if it is still showing. Only the picture frame carries on from where it
// was.
void TAnimatedCharacters::Release(TCharacterKind kind, const TCharacterBoatView& boat) {
  const TCharacterInfo& info = kInfo[kind];
  TSpriteAnimationState& s = fAnim[kind];
  const double a = boat.viewHalfDiagonal;
  switch (info.spawn) {
    // No position is set, since UpdateFrame works it out from the boat at every painted frame.
    case skFollowsBoat:
      break;
    case skAhead: {
      const b2Vec2 port(-boat.heading.y, boat.heading.x);
      const double f = fRnd.Range(info.rangeLo, info.rangeHi);
      // Half the view's diagonal ahead along the course, then f metres to port, or to starboard
      // when f is negative. With course 0, heading (0, 1), a = 100 and f = 5 the point is 5 m west
      // and 100 m north of the hull.
      s.fPosition.Set(float(boat.P.x + a * DegSin(boat.course) + f * port.x),
                      float(boat.P.y + a * DegCos(boat.course) + f * port.y));
      s.fSpeed.SetZero();
      s.fRotation = 0;
      if (kind == ckBoiaCross) s.fbFlipHorizontal = fRnd.Int(2) == 1;
      b2Body* body = CreateCharacterBody(kind, s.fPosition);
      // There is no body to push when no world is set, hence the test.
      if (body && kind == ckPurpleBoat) {
        body->SetLinearVelocity(b2Vec2(float(fRnd.Sym(3)), float(fRnd.Sym(3))));
      }
      break;
    }
    case skMoving:
    case skBehindRandomHeading: {
      const int h = fRnd.Int(360);
      const double ox = fRnd.Range(info.rangeLo, info.rangeHi);
      const double oy = fRnd.Range(info.rangeLo, info.rangeHi);
      // Starting opposite to h makes a flight along h pass near the boat: h = 90 releases the bird
      // to the west and sends it east. The two offsets keep it from crossing exactly over the hull
      // each time.
      s.fPosition.Set(float(boat.P.x - a * DegSin(double(h)) + ox),
                      float(boat.P.y - a * DegCos(double(h)) + oy));
      if (info.spawn == skMoving) {
        s.fSpeed.Set(float(DegSin(double(h)) * info.speed), float(DegCos(double(h)) * info.speed));
        s.fRotation = float(h);
      } else {
        // AnimationTick also moves these kinds by fSpeed, so it has to be zero for the body alone
        // to decide the position.
        s.fSpeed.SetZero();
        s.fRotation = 0;
        CreateCharacterBody(kind, s.fPosition);
      }
      break;
    }
  }
  // Counted in animation ticks: 1000 ticks of 150 ms last 150 seconds.
  s.fFrameCountdown = info.countdown;
  // The release point may lie outside the view. Clearing this lets the character wait there; a
  // value left from an earlier showing would make UpdateFrame end it at once.
  s.fbWasVisible = false;
  fChangedSet |= CharacterBit(kind);
  fTimerEnabled = true;
}

// The previous body goes first, even when no new one follows, so a kind never has two. Returns
// null without a world or for a kind whose half-extents are 0. The world owns the result, and the
// pointer is valid only until the next release of this kind.
b2Body* TAnimatedCharacters::CreateCharacterBody(TCharacterKind kind, b2Vec2 pos) {
  const TCharacterInfo& info = kInfo[kind];
  releaseCharacterBody(kind);
  if (!fWorld || info.halfX <= 0) return nullptr;
  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position = pos;
  b2Body* body = fWorld->CreateBody(&bd);
  b2PolygonShape box;
  box.SetAsBox(info.halfX, info.halfY);
  b2FixtureDef fd;
  fd.shape = &box;
  fd.density = 100;
  fd.restitution = 0.8f;
  fd.filter.categoryBits = kCategoryCoastline;
  fd.filter.maskBits = kCollidesWithAll;
  body->CreateFixture(&fd);
  fBodies[kind] = body;
  return body;
}

// Without a body this does nothing. Box2D forbids destroying bodies during a world step, so it
// must not be called from a contact callback.
void TAnimatedCharacters::releaseCharacterBody(TCharacterKind kind) {
  if (fBodies[kind] && fWorld) fWorld->DestroyBody(fBodies[kind]);
  fBodies[kind] = nullptr;
}

// Inactive characters are skipped, and wake may be null.
bool TAnimatedCharacters::AnimationTick(double boatSpeedKnots, TSpriteAnimationState* wake) {
  bool advanced = false;
  for (int k = 0; k < kCharacterCount; ++k) {
    TSpriteAnimationState& s = fAnim[k];
    if (s.fFrameCountdown <= 0) continue;
    s.NextFrame();
    if (k == ckBird || k == ckBrownBird || k == ckBarco13 || k == ckJetSki13) s.b2dMoveAnimation();
    advanced = true;
    // A character that was seen and whose time ran out takes its body with it, so that no
    // invisible obstacle stays in the water.
    if (s.fFrameCountdown == 0 && s.fbWasVisible) releaseCharacterBody(TCharacterKind(k));
  }
  if (wake && boatSpeedKnots > 5) wake->NextFrame();
  // The wake picture does not count, so it cannot keep the timer running. The tick that brings the
  // last countdown to 0 still returns true; the next one switches the timer off.
  if (!advanced) fTimerEnabled = false;
  return advanced;
}

// Changes state as well as collecting pictures: it moves positions, marks characters as seen and
// may destroy bodies, so it has to run outside the physics step.
std::vector<TCharacterDraw> TAnimatedCharacters::UpdateFrame(const TWorldViewport& view,
                                                             const TCharacterBoatView& boat) {
  std::vector<TCharacterDraw> draws;
  for (int k = 0; k < kCharacterCount; ++k) {
    const TCharacterKind kind = TCharacterKind(k);
    const TCharacterInfo& info = kInfo[k];
    TSpriteAnimationState& s = fAnim[k];
    if (s.fFrameCountdown <= 0) continue;
    if (kind == ckDolphin) {
      // Swims 5 m to starboard of the hull, pointing along the course with a little jitter.
      const b2Vec2 starboard(boat.heading.y, -boat.heading.x);
      s.fPosition.Set(boat.P.x + 5 * starboard.x, boat.P.y + 5 * starboard.y);
      s.fRotation = float(boat.course + fRnd.Range(-2, 2));
      s.fbWasVisible = true;
      fChangedSet |= CharacterBit(kind);
      draws.push_back({kind, s.fPosition, s.fRotation, false, s.fCurrentFrame});
      continue;
    }
    b2Body* body = fBodies[k];
    // Collisions can push the body away from its release point, so its position is read before the
    // visibility test.
    if (body) s.fPosition = body->GetPosition();
    // The position is the picture's centre; the margin keeps a picture drawn while its centre is
    // just outside the view. A character not yet seen is neither drawn nor stopped, and its
    // countdown keeps running.
    if (view.IsInsideViewportPlusMargin(s.fPosition)) {
      bool flip = s.fbFlipHorizontal;
      // Needs a body to read the velocity from; at rest or moving east the picture is not
      // mirrored.
      if (info.mirrorWhenWest && body) flip = body->GetLinearVelocity().x < 0;
      s.fbWasVisible = true;
      fChangedSet |= CharacterBit(kind);
      draws.push_back({kind, s.fPosition, s.fRotation, flip, s.fCurrentFrame});
    } else if (s.fbWasVisible) {
      // Out of sight after having been seen: a bird stops, a character with a body loses it and
      // stops too (without its body it would be drawn again at its stale release point).
      releaseCharacterBody(kind);
      s.fFrameCountdown = 0;
    }
  }
  return draws;
}
