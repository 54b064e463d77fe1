/*
 * Characters are released around a fixed boat at (10, 20) heading east, and their animation state,
 * Box2D bodies and draw lists are checked. A release chooses the place, arms a frame countdown
 * and, for kinds that can be hit, puts a body in the world. From then on two calls share that
 * state: AnimationTick counts down, changes frames and moves the birds, while UpdateFrame compares
 * positions with the view, returns what to draw and drops what was left behind. The fbWasVisible
 * flag links them, because a character's body is removed early only after it has been seen.
 * Compass degrees are used, so x is east and y is north.
 */
#include "app/scene/animated_characters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "sim/collision_category.h"
#include "util/angles.h"

namespace {

// The bands are inclusive at both ends and a kind may own several of them: ckAgua5 has five bands
// of five values, so 25 of the 101 draws lead to it.
TEST(CharacterRelease, RandomDrawTable) {
  struct Band {
    int lo, hi;
    TCharacterKind kind;
  } bands[] = {{0, 9, ckDolphin},      {10, 14, ckBoiaCross},  {15, 19, ckPelican},
               {20, 24, ckAgua5},      {25, 29, ckAgua7},      {30, 34, ckBarco13},
               {35, 39, ckBoiaBand13}, {40, 44, ckJetSki13},   {45, 49, ckPeixe13},
               {50, 54, ckTonel13},    {55, 59, ckAgua5},      {60, 64, ckAgua7},
               {65, 69, ckAgua5},      {70, 74, ckAgua7},      {75, 79, ckAgua5},
               {80, 84, ckBoiaBand13}, {85, 89, ckAgua5},      {90, 92, ckBird},
               {93, 95, ckBrownBird},  {96, 97, ckPurpleBoat}, {98, 98, ckContainer13},
               {99, 99, ckFarol13},    {100, 100, ckWhale}};
  int covered = 0;
  for (const Band& b : bands) {
    for (int r = b.lo; r <= b.hi; ++r, ++covered) {
      EXPECT_EQ(TAnimatedCharacters::KindForRandomDraw(r), b.kind) << "r = " << r;
    }
  }
  // Zero to a hundred inclusive is 101 values, so a band dropped from the table or cut short fails
  // here instead of leaving draws untested.
  EXPECT_EQ(covered, 101);
}

TEST(CharacterRelease, DolphinButtonTable) {
  const TCharacterKind expected[9] = {ckBird,    ckBrownBird,  ckBoiaCross,
                                      ckPelican, ckPurpleBoat, ckContainer13,
                                      ckFarol13, ckTonel13,    ckWhale};
  for (int r = 0; r < 9; ++r) EXPECT_EQ(TAnimatedCharacters::KindForButtonDraw(r), expected[r]);
}

// Members are built in declaration order, so rnd exists before chars receives it. They are
// destroyed in reverse, so chars goes away while the world is still there. Keep world and rnd
// above chars.
class CharactersTest : public ::testing::Test {
 protected:
  CharactersTest() : world(b2Vec2(0, 0)), chars(rnd) {
    chars.SetWorld(&world);
    boat.P.Set(10, 20);
    boat.course = 90;  // bow east: port is north
    boat.heading.Set(1, 0);
    boat.viewHalfDiagonal = 75;
  }
  // Builds a square view with p1 at the top left and p2 at the bottom right, y growing upwards. A
  // half of 30 around (10, 20) gives p1 (-20, 50) and p2 (40, -10).
  TWorldViewport ViewAround(b2Vec2 c, float half) {
    TWorldViewport v;
    v.p1.Set(c.x - half, c.y + half);
    v.p2.Set(c.x + half, c.y - half);
    return v;
  }
  b2World world;
  TSceneRandom rnd{99};
  TAnimatedCharacters chars;
  TCharacterBoatView boat;
};

TEST_F(CharactersTest, TheMinuteDrawCoversZeroToAHundredEvenly) {
  std::map<TCharacterKind, int> count;
  // This makes 200 expected hits for each of the 101 draws. A kind with a single draw, such as
  // ckWhale, may then miss its share by about 80 hits before the 0.004 tolerance fails.
  const int n = 20200;
  for (int i = 0; i < n; ++i) count[chars.addRandomAnimatedCharacter(boat)]++;
  // Shares of the 101 equally likely draws: 10 dolphin, 25 splash 5, 1 whale, 1 lighthouse.
  EXPECT_NEAR(count[ckDolphin] / double(n), 10 / 101.0, 0.01);
  EXPECT_NEAR(count[ckAgua5] / double(n), 25 / 101.0, 0.015);
  EXPECT_NEAR(count[ckWhale] / double(n), 1 / 101.0, 0.004);
  EXPECT_NEAR(count[ckFarol13] / double(n), 1 / 101.0, 0.004);
  // Reading the map with brackets above inserts missing keys, but a kind that was never drawn
  // would already have failed its share there, so the size still shows that every kind turned up.
  EXPECT_EQ(count.size(), size_t(kCharacterCount));
}

TEST_F(CharactersTest, AheadCharactersLieAtTheViewsReachWithinTheirLateralRange) {
  struct Case {
    TCharacterKind kind;
    double lo, hi;
  } cases[] = {{ckBoiaCross, -5, 5},
               {ckPurpleBoat, -20, 20},
               {ckContainer13, -54, 54},
               {ckFarol13, -50, 40},
               {ckWhale, -4, 4}};
  for (const Case& c : cases) {
    // The extremes start far outside any range, so the first release replaces both.
    double minLat = 1e9, maxLat = -1e9;
    for (int i = 0; i < 300; ++i) {
      chars.Release(c.kind, boat);
      const b2Vec2 pos = chars.fAnim[c.kind].fPosition;
      EXPECT_NEAR(pos.x - boat.P.x, 75, 1e-3);  // straight ahead, course 90
      const double lateral = pos.y - boat.P.y;  // port is north here
      minLat = std::fmin(minLat, lateral);
      maxLat = std::fmax(maxLat, lateral);
      ASSERT_NE(chars.Body(c.kind), nullptr);
      EXPECT_EQ(chars.Body(c.kind)->GetPosition(), pos);
    }
    EXPECT_GE(minLat, c.lo);
    EXPECT_LE(maxLat, c.hi);
    // Staying inside the range is not enough, since a constant offset would pass too. The extremes
    // must also reach the outer tenth at each end: for ckContainer13 (-54 to 54) the lowest must
    // be under -43.2 and the highest over 43.2.
    EXPECT_LT(minLat, c.lo + 0.1 * (c.hi - c.lo)) << Info(c.kind).picture;
    EXPECT_GT(maxLat, c.hi - 0.1 * (c.hi - c.lo)) << Info(c.kind).picture;
  }
  // Releasing again replaces the body: one per character.
  EXPECT_EQ(world.GetBodyCount(), 5);
}

// The table holds half sizes, so ckContainer13 with 2 and 5 must measure 4 by 10 m. The measured
// box is aligned to the axes, so this also fails if the body is created at an angle. The 0.05 m
// tolerance leaves room for the thin skin Box2D adds around polygons.
TEST_F(CharactersTest, BodiesAreBouncyBoxesOfTheTablesSize) {
  struct Case {
    TCharacterKind kind;
    float hx, hy;
  } cases[] = {{ckBoiaCross, 1, 1},   {ckPurpleBoat, 2, 1.5f}, {ckBarco13, 1, 1.5f},
               {ckContainer13, 2, 5}, {ckFarol13, 4, 4},       {ckWhale, 4, 4}};
  for (const Case& c : cases) {
    chars.Release(c.kind, boat);
    b2Body* b = chars.Body(c.kind);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), b2_dynamicBody);
    const b2Fixture* f = b->GetFixtureList();
    EXPECT_EQ(f->GetFilterData().categoryBits, kCategoryCoastline);
    EXPECT_EQ(f->GetFilterData().maskBits, kCollidesWithAll);
    EXPECT_FLOAT_EQ(f->GetRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(f->GetDensity(), 100);
    const b2AABB box = f->GetAABB(0);
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 2 * c.hx, 0.05) << Info(c.kind).picture;
    EXPECT_NEAR(box.upperBound.y - box.lowerBound.y, 2 * c.hy, 0.05) << Info(c.kind).picture;
  }
}

TEST_F(CharactersTest, PurpleBoatDriftsAtARandomVelocity) {
  for (int i = 0; i < 50; ++i) {
    chars.Release(ckPurpleBoat, boat);
    const b2Vec2 v = chars.Body(ckPurpleBoat)->GetLinearVelocity();
    EXPECT_LE(std::fabs(v.x), 3);
    EXPECT_LE(std::fabs(v.y), 3);
    // Each component may be zero by itself, but not both at once: the boat must never stand still.
    EXPECT_GT(std::fabs(v.x) + std::fabs(v.y), 0);
  }
}

// Starting behind its own heading is what carries the bird over the boat. With h = 90 it starts
// near (-65, 20) and flies at (5, 0), straight towards (10, 20).
TEST_F(CharactersTest, BirdsFlyInAcrossTheViewAlongAWholeDegreeHeading) {
  for (int i = 0; i < 200; ++i) {
    chars.Release(ckBird, boat);
    const TSpriteAnimationState& s = chars.fAnim[ckBird];
    const double h = s.fRotation;
    EXPECT_EQ(h, std::floor(h));
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 360);
    // It starts a view's reach behind its heading, within 13 m on each axis, at 5 m/s.
    EXPECT_LE(std::fabs(s.fPosition.x - (boat.P.x - 75 * DegSin(h))), 13.001);
    EXPECT_LE(std::fabs(s.fPosition.y - (boat.P.y - 75 * DegCos(h))), 13.001);
    EXPECT_NEAR(s.fSpeed.x, 5 * DegSin(h), 1e-4);
    EXPECT_NEAR(s.fSpeed.y, 5 * DegCos(h), 1e-4);
    // Without a body a bird cannot collide with the hull or with other characters.
    EXPECT_EQ(chars.Body(ckBird), nullptr);
  }
}

TEST_F(CharactersTest, SmallBoatAndJetSkiComeFromARandomSideWithABodyAndNoRotation) {
  for (TCharacterKind k : {ckBarco13, ckJetSki13}) {
    chars.Release(k, boat);
    const TSpriteAnimationState& s = chars.fAnim[k];
    EXPECT_EQ(s.fRotation, 0);
    EXPECT_EQ(s.fSpeed, b2Vec2(0, 0));
    const double d = std::hypot(s.fPosition.x - boat.P.x, s.fPosition.y - boat.P.y);
    // The base distance is the view's half diagonal of 75 m; the tolerance of 6 m leaves room for
    // the random scatter.
    EXPECT_NEAR(d, 75, 6);
    ASSERT_NE(chars.Body(k), nullptr);
  }
}

TEST_F(CharactersTest, AReleaseArmsTheCountdownAndTheTimer) {
  struct Case {
    TCharacterKind kind;
    int countdown;
  } cases[] = {
      {ckDolphin, 30}, {ckBird, 1000}, {ckBoiaCross, 2000}, {ckPurpleBoat, 2000}, {ckWhale, 1000}};
  for (const Case& c : cases) {
    // The three fields are first set to the opposite of what is expected, so the checks below
    // prove that Release itself wrote them. Clearing fChangedSet also lets the comparison show
    // that no other character's bit was raised.
    chars.fChangedSet = 0;
    chars.fTimerEnabled = false;
    chars.fAnim[c.kind].fbWasVisible = true;
    chars.Release(c.kind, boat);
    EXPECT_EQ(chars.fAnim[c.kind].fFrameCountdown, c.countdown);
    EXPECT_FALSE(chars.fAnim[c.kind].fbWasVisible);
    EXPECT_EQ(chars.fChangedSet, CharacterBit(c.kind));
    EXPECT_TRUE(chars.fTimerEnabled);
  }
  EXPECT_EQ(chars.Body(ckDolphin), nullptr);
}

// A kind whose bit is not in the set must stay untouched: ckBird keeps a countdown of zero. The
// two bodies belong to the pelican and the whale.
TEST_F(CharactersTest, ReleaseSetReleasesEveryCharacterOfTheBits) {
  chars.ReleaseSet(CharacterBit(ckPelican) | CharacterBit(ckWhale), boat);
  EXPECT_GT(chars.fAnim[ckPelican].fFrameCountdown, 0);
  EXPECT_GT(chars.fAnim[ckWhale].fFrameCountdown, 0);
  EXPECT_EQ(chars.fAnim[ckBird].fFrameCountdown, 0);
  EXPECT_EQ(world.GetBodyCount(), 2);
}

// One tick stands for a tenth of a second: the position moves by speed / 10, the frame advances by
// one and the countdown drops by one. The wake strip shares the tick but advances only above 5
// knots, and a null wake is accepted.
TEST_F(CharactersTest, AnimationTickAdvancesFramesMovesFliersAndStopsWhenIdle) {
  chars.Release(ckBird, boat);
  chars.Release(ckPelican, boat);
  const b2Vec2 start = chars.fAnim[ckBird].fPosition, speed = chars.fAnim[ckBird].fSpeed;
  const b2Vec2 pelican = chars.fAnim[ckPelican].fPosition;
  TSpriteAnimationState wake;
  wake.fFrameCount = 9;
  EXPECT_TRUE(chars.AnimationTick(5.0, &wake));
  EXPECT_EQ(wake.fCurrentFrame, 0);  // not faster than 5 knots
  EXPECT_TRUE(chars.AnimationTick(5.1, &wake));
  EXPECT_EQ(wake.fCurrentFrame, 1);
  EXPECT_EQ(chars.fAnim[ckBird].fFrameCountdown, 998);
  EXPECT_EQ(chars.fAnim[ckBird].fCurrentFrame, 2);
  EXPECT_NEAR(chars.fAnim[ckBird].fPosition.x, start.x + 2 * speed.x / 10, 1e-4);
  EXPECT_NEAR(chars.fAnim[ckBird].fPosition.y, start.y + 2 * speed.y / 10, 1e-4);
  EXPECT_EQ(chars.fAnim[ckPelican].fPosition, pelican);  // floats in place
  // Frames wrap around the strip: 5 for the bird, 2 for the pelican.
  for (int i = 0; i < 3; ++i) chars.AnimationTick(0, nullptr);
  // Five ticks have passed by now, so the bird is at 5 mod 5 = 0 and the pelican at 5 mod 2 = 1.
  EXPECT_EQ(chars.fAnim[ckBird].fCurrentFrame, 0);
  EXPECT_EQ(chars.fAnim[ckPelican].fCurrentFrame, 1);
  // These 995 ticks bring the total to 1000 and both countdowns to zero. The tick that reaches
  // zero leaves the timer on; the next one finds nothing left to animate, returns false and
  // switches it off.
  for (int i = 0; i < 995; ++i) chars.AnimationTick(0, nullptr);
  EXPECT_EQ(chars.fAnim[ckBird].fFrameCountdown, 0);
  EXPECT_TRUE(chars.fTimerEnabled);
  EXPECT_FALSE(chars.AnimationTick(0, nullptr));
  EXPECT_FALSE(chars.fTimerEnabled);
}

TEST_F(CharactersTest, ACharacterSeenAndThenLeftBehindLosesItsBody) {
  chars.Release(ckBoiaCross, boat);
  const b2Vec2 buoy = chars.fAnim[ckBoiaCross].fPosition;
  // The view is centred on the buoy, so this call draws it and sets fbWasVisible, without which
  // the removal below would not happen.
  auto draws = chars.UpdateFrame(ViewAround(buoy, 30), boat);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].kind, ckBoiaCross);
  EXPECT_EQ(draws[0].position, buoy);
  EXPECT_TRUE(chars.fAnim[ckBoiaCross].fbWasVisible);
  EXPECT_EQ(chars.fChangedSet & CharacterBit(ckBoiaCross), CharacterBit(ckBoiaCross));
  // Still inside the margin (a third of the view beyond its edge): kept.
  draws = chars.UpdateFrame(ViewAround(b2Vec2(buoy.x + 45, buoy.y), 30), boat);
  EXPECT_EQ(draws.size(), 1u);
  // A view 60 m wide has a margin of 20 m, so its reach is 50 m from the centre. The 45 m of the
  // step before was within that; 200 m is not, and body and countdown go together.
  draws = chars.UpdateFrame(ViewAround(b2Vec2(buoy.x + 200, buoy.y), 30), boat);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(chars.Body(ckBoiaCross), nullptr);
  EXPECT_EQ(world.GetBodyCount(), 0);
  EXPECT_EQ(chars.fAnim[ckBoiaCross].fFrameCountdown, 0);
}

// Neither being out of view nor running out of time removes a body that was never on screen. The
// next release replaces it, so the world still holds one body and unseen characters cannot pile
// up.
TEST_F(CharactersTest, ACharacterNeverSeenKeepsItsBodyUntilReleasedAgain) {
  chars.Release(ckWhale, boat);
  for (int i = 0; i < 5; ++i) chars.UpdateFrame(ViewAround(b2Vec2(-1000, -1000), 30), boat);
  EXPECT_NE(chars.Body(ckWhale), nullptr);
  for (int i = 0; i < 1000; ++i) chars.AnimationTick(0, nullptr);
  EXPECT_EQ(chars.fAnim[ckWhale].fFrameCountdown, 0);
  EXPECT_NE(chars.Body(ckWhale), nullptr);
  chars.Release(ckWhale, boat);
  EXPECT_EQ(world.GetBodyCount(), 1);
}

TEST_F(CharactersTest, ACharacterWhoseTimeRunsOutInSightTakesItsBodyAlong) {
  chars.Release(ckPelican, boat);
  // This single frame marks the pelican as seen. That is the difference from the unseen whale
  // above: now the countdown reaching zero inside AnimationTick destroys the body, with no further
  // UpdateFrame.
  chars.UpdateFrame(ViewAround(chars.fAnim[ckPelican].fPosition, 30), boat);
  for (int i = 0; i < 1000; ++i) chars.AnimationTick(0, nullptr);
  EXPECT_EQ(chars.Body(ckPelican), nullptr);
  EXPECT_EQ(world.GetBodyCount(), 0);
}

// The same distant view is used twice, before and after the bird has been seen, and only the
// second time does it end the flight. UpdateFrame does not count down, hence the untouched 1000.
TEST_F(CharactersTest, ABirdStopsOnceItHasFlownOutOfSight) {
  chars.Release(ckBrownBird, boat);
  const b2Vec2 start = chars.fAnim[ckBrownBird].fPosition;
  chars.UpdateFrame(ViewAround(b2Vec2(-1000, 0), 10), boat);
  EXPECT_EQ(chars.fAnim[ckBrownBird].fFrameCountdown, 1000);  // never seen: flies on
  EXPECT_EQ(chars.UpdateFrame(ViewAround(start, 10), boat).size(), 1u);
  EXPECT_TRUE(chars.UpdateFrame(ViewAround(b2Vec2(-1000, 0), 10), boat).empty());
  EXPECT_EQ(chars.fAnim[ckBrownBird].fFrameCountdown, 0);
}

// The view lies a thousand metres away, yet the dolphin is drawn in each frame: its place follows
// from the boat's position and course, not from a visibility test. Its rotation may sway by up to
// 2 degrees around the course.
TEST_F(CharactersTest, TheDolphinSwimsFiveMetresToStarboardAlongTheCourse) {
  chars.Release(ckDolphin, boat);
  for (int i = 0; i < 20; ++i) {
    const auto draws = chars.UpdateFrame(ViewAround(b2Vec2(-1000, 0), 10), boat);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0].position.x, 10, 1e-4);
    EXPECT_NEAR(draws[0].position.y, 15, 1e-4);  // bow east: starboard is south
    EXPECT_LE(std::fabs(draws[0].rotation - 90), 2);
  }
}

TEST_F(CharactersTest, WhaleAndPurpleBoatAreMirroredWhileHeadingWest) {
  chars.Release(ckWhale, boat);
  b2Body* whale = chars.Body(ckWhale);
  // The view is centred on the whale so that both updates return exactly it and leave its body
  // alive; the whale pointer is used again after the first one.
  const auto view = ViewAround(chars.fAnim[ckWhale].fPosition, 40);
  whale->SetLinearVelocity(b2Vec2(-1, 0));
  EXPECT_TRUE(chars.UpdateFrame(view, boat).at(0).flip);
  whale->SetLinearVelocity(b2Vec2(1, 0));
  EXPECT_FALSE(chars.UpdateFrame(view, boat).at(0).flip);
}

// The view is 60 by 30, so the margins are 20 and 10 and the accepted area runs from -20 to 80 in
// x and from -10 to 40 in y. The points lie 0.1 to either side of those limits.
TEST(Viewport, MarginIsAThirdOfTheExtentOnEverySide) {
  TWorldViewport v;
  v.p1.Set(0, 30);
  v.p2.Set(60, 0);
  EXPECT_TRUE(v.IsInsideViewportPlusMargin(b2Vec2(-19.9f, -9.9f)));
  EXPECT_TRUE(v.IsInsideViewportPlusMargin(b2Vec2(79.9f, 39.9f)));
  EXPECT_FALSE(v.IsInsideViewportPlusMargin(b2Vec2(-20.1f, 15)));
  EXPECT_FALSE(v.IsInsideViewportPlusMargin(b2Vec2(30, 40.1f)));
}

}  // namespace
