// The chain builder, the rigging of the boat, bow-sail selection and the per-sail estimates.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/collision_category.h"
#include "sim/exponential_moving_average_vector.h"
#include "sim/rope_chain.h"
#include "sim/sailboat.h"
#include "sim/settings.h"
#include "util/angles.h"

#include "sailboat_probe.h"

namespace {

TEST(RopeChain, SegmentCountsForPiecesOfAFlattenedCurve) {
  EXPECT_EQ(SegmentCountFor(0.65, 0.65), 1);
  EXPECT_EQ(SegmentCountFor(0.3, 0.65), 1);
  EXPECT_EQ(SegmentCountFor(1.3, 0.65), 3);
  EXPECT_EQ(SegmentCountFor(2.0, 0.65), 4);
}

TEST(RopeChain, CollinearPointsFlattenToTheirEndPoints) {
  const std::vector<b2Vec2> pts = {{0, 0}, {1, 0}, {2, 0}};
  const std::vector<b2Vec2> control = SmoothControlPolygon(pts, 0.5);
  EXPECT_EQ(control.size(), 3 * pts.size() - 2);
  const std::vector<b2Vec2> flat = FlattenControlPolygon(control, 0.1);
  ASSERT_EQ(flat.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(flat[i].x, pts[i].x);
    EXPECT_FLOAT_EQ(flat[i].y, pts[i].y);
  }
}

TEST(RopeChain, CurvedPointsFlattenWithinTheTolerance) {
  const std::vector<b2Vec2> pts = {{0, 0}, {1, 1}, {2, 0}};
  const std::vector<b2Vec2> flat = FlattenControlPolygon(SmoothControlPolygon(pts, 0.5), 0.01);
  EXPECT_GT(flat.size(), 3u);
  // The curve passes through the design points.
  bool throughApex = false;
  for (const b2Vec2& p : flat) throughApex = throughApex || (p - b2Vec2(1, 1)).Length() < 1e-5f;
  EXPECT_TRUE(throughApex);
  EXPECT_FLOAT_EQ(flat.front().x, 0.0f);
  EXPECT_FLOAT_EQ(flat.back().x, 2.0f);
}

TEST(RopeChain, BuildsJoinedSegmentsNoLongerThanTheMaximum) {
  b2World world(b2Vec2(0, 0));
  b2BodyDef bd;
  b2Body* anchor = world.CreateBody(&bd);
  TZelSail chain("test");
  BuildRopeChain({{0, 0}, {1.4f, 0}}, &world, 0.5, 0.0, 1.0, 0.65, 0.1, anchor, nullptr, chain);
  ASSERT_EQ(chain.Count(), 3);
  for (b2Body* b : chain.Segments()) {
    const b2EdgeShape* e = SegmentEdge(b);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR((e->m_vertex2 - e->m_vertex1).Length(), 1.4f / 3, 1e-5);
    EXPECT_GT(b->GetMass(), 0.0f);  // a massed edge
    // The edge is centred on the body's origin.
    EXPECT_NEAR((e->m_vertex1 + e->m_vertex2).Length(), 0.0f, 1e-6);
  }
  EXPECT_EQ(world.GetJointCount(), 3);  // anchor-first, first-second, second-third

  TZelSail none("none");
  BuildRopeChain({{0, 0}}, &world, 0.5, 0.0, 1.0, 0.65, 0.1, anchor, nullptr, none);
  BuildRopeChain({{0, 0}, {1, 0}}, nullptr, 0.5, 0.0, 1.0, 0.65, 0.1, anchor, nullptr, none);
  EXPECT_EQ(none.Count(), 0);
}

struct Boat {
  b2World world{b2Vec2(0, 0)};
  TManualClock clock;
  TSailboat boat{&world, nullptr, b2Vec2(0, 10), &clock};
  TSailboatProbe rig{boat};
};

TEST(Rigging, BodiesFiltersAndMassesOfTheBoat) {
  Boat b;
  const b2Fixture* hull = b.boat.HullBody()->GetFixtureList();
  EXPECT_EQ(hull->GetFilterData().categoryBits, kCategoryHull);
  EXPECT_EQ(hull->GetFilterData().maskBits, kHullMask);
  // The hull outline's area, 31 m^2 (two convex fixtures), times density 25.
  EXPECT_NEAR(b.boat.HullBody()->GetMass(), 25.0f * 31.0f, 0.5f);
  for (TZelSail* sail : {&b.rig.Main(), &b.rig.Jib(),
                         &b.rig.Genoa(), &b.rig.Spi()}) {
    ASSERT_GE(sail->Count(), 3) << sail->sailName;
    for (b2Body* seg : sail->Segments()) {
      EXPECT_FLOAT_EQ(seg->GetMass(), 1.2f) << sail->sailName;
      EXPECT_NEAR(seg->GetInertia(), 1.0f, 1e-5) << sail->sailName;
      EXPECT_EQ(seg->GetFixtureList()->GetFilterData().categoryBits, kCategorySail);
      // The main meets the mast it is bent round; a bow sail passes it.
      EXPECT_EQ(seg->GetFixtureList()->GetFilterData().maskBits,
                sail == &b.rig.Main() ? kRigMask : kBowSailMask)
          << sail->sailName;
      const b2EdgeShape* e = SegmentEdge(seg);
      EXPECT_LE((e->m_vertex2 - e->m_vertex1).Length(), 0.65f + 1e-5f) << sail->sailName;
    }
  }
  for (b2Body* seg : b.rig.Windsock().Segments()) {
    EXPECT_FLOAT_EQ(seg->GetMass(), 10.0f);
    EXPECT_EQ(seg->GetFixtureList()->GetFilterData().maskBits, kCollidesWithNothing);
  }
  EXPECT_TRUE(b.boat.IsMoored());
  EXPECT_NEAR(b.boat.getOutHaulLength(), 0.75f, 1e-6);
  EXPECT_FLOAT_EQ(b.boat.State().bowSheetLength, 3.0f);
  b.boat.ApplyControlSettings(0.0, 1.0, 0.5);
  EXPECT_FLOAT_EQ(b.boat.State().bowSheetLength, 1.0f);
  EXPECT_FLOAT_EQ(b.boat.State().mainSheetLength, 7.0f);
}

TEST(Rigging, SheetsAreSlackBelowTheirLengthAndHoldAtIt) {
  Boat b;
  b.boat.Release();
  const double value = std::log(1.5 / 0.3) / std::log(7.0 / 0.3);  // a 1.5 m main sheet
  b.boat.ApplyControlSettings(0.5, value, 0.5);
  EXPECT_NEAR(b.boat.State().mainSheetLength, 1.5f, 1e-5);
  b.boat.updateWindVectors(b2Vec2(0.0f, 0.0f));
  b.rig.Boom()->SetAngularVelocity(3.0f);  // swing the boom out hard
  float longest = 0;
  for (int i = 0; i < 60; ++i) {
    b.world.Step(1.0f / 30, 8, 3);
    longest = std::max(
        longest, (b.rig.MainSheet()->GetAnchorA() - b.rig.MainSheet()->GetAnchorB()).Length());
  }
  EXPECT_LE(longest, 1.5f + 0.05f);  // metres: held at its length
  EXPECT_GT(longest, 1.0f);          // the boom went out until the sheet came tight
}

// A rig built from a changed definition: each changed value reaches its body or joint, and the
// boat's own definition builds what the default constructor builds.
TEST(RigDefinition, ChangedValuesReachTheirBodiesAndJoints) {
  TSailboatDef def;
  def.hullStart = b2Vec2(3, -4);
  def.hullDensity = 100.0f;
  def.mastOffset = b2Vec2(0.0f, 1.0f);
  def.boom.offset = b2Vec2(0.0f, 0.85f);
  def.rudderLimit = b2_pi / 6;
  def.jib.slideLimit = 0.5f;
  def.sheetStartLength = 4.0f;
  def.outhaulLength = 0.5f;
  def.windsock.maxSegmentLength = 0.1;
  b2World world{b2Vec2(0, 0)};
  TManualClock clock;
  TSailboat boat{&world, nullptr, def, &clock};
  const TSailboatProbe rig(boat);
  const b2Vec2 hull = boat.getBoatPosition();
  EXPECT_FLOAT_EQ(hull.x, 3.0f);
  EXPECT_FLOAT_EQ(hull.y, -4.0f);
  EXPECT_NEAR(boat.HullBody()->GetMass(), 100.0f * 31.0f, 1.0f);
  EXPECT_FLOAT_EQ((rig.Mast()->GetPosition() - hull).y, 1.0f);
  EXPECT_FLOAT_EQ((rig.Boom()->GetPosition() - hull).y, 0.85f);
  EXPECT_FLOAT_EQ(rig.RudderJoint()->GetUpperLimit(), b2_pi / 6);
  EXPECT_FLOAT_EQ(rig.JibSlide()->GetUpperLimit(), 0.5f);
  EXPECT_FLOAT_EQ(boat.State().bowSheetLength, 4.0f);
  EXPECT_NEAR(boat.getOutHaulLength(), 0.5f, 1e-6);
  // The windsock's table is about 0.9 m long: more segments at 0.1 m than at its own 3 m.
  EXPECT_GT(rig.Windsock().Count(), 5);

  Boat own;
  b2World world2{b2Vec2(0, 0)};
  TSailboat same{&world2, nullptr, TSailboatDef{}, &clock};
  EXPECT_EQ(world2.GetBodyCount(), own.world.GetBodyCount());
  EXPECT_EQ(world2.GetJointCount(), own.world.GetJointCount());
  const b2Body* a = world2.GetBodyList();
  const b2Body* b = own.world.GetBodyList();
  for (; a != nullptr && b != nullptr; a = a->GetNext(), b = b->GetNext()) {
    EXPECT_EQ(a->GetPosition().x, b->GetPosition().x);
    EXPECT_EQ(a->GetPosition().y, b->GetPosition().y);
    EXPECT_EQ(a->GetMass(), b->GetMass());
  }
}

TEST(BowSail, SelectionChangesWhichSailAndCarAreInUse) {
  Boat b;
  EXPECT_EQ(b.boat.getBowSailName(), "jib");
  EXPECT_TRUE(b.rig.Jib().fInUse);
  EXPECT_FALSE(b.rig.Genoa().fInUse);
  b.boat.SetBowSailType(bstGenoa);
  EXPECT_EQ(b.boat.getBowSailName(), "Genoa");
  EXPECT_TRUE(b.rig.Genoa().fInUse);
  EXPECT_FALSE(b.rig.Jib().fInUse);
  EXPECT_TRUE(b.rig.GenoaCar()->IsEnabled());
  EXPECT_FALSE(b.rig.JibCar()->IsEnabled());
  // What the boat reports as its bow sail is the genoa now.
  ASSERT_NE(b.rig.Genoa().Count(), b.rig.Jib().Count());
  EXPECT_EQ(b.boat.State().bowSail.chain.size(), size_t(b.rig.Genoa().Count()) + 1);
  // The unused chains stay in the world, out of the solver.
  for (b2Body* seg : b.rig.Genoa().Segments()) EXPECT_TRUE(seg->IsEnabled());
  for (b2Body* seg : b.rig.Jib().Segments()) EXPECT_FALSE(seg->IsEnabled());
  for (b2Body* seg : b.rig.Spi().Segments()) EXPECT_FALSE(seg->IsEnabled());
  b.boat.SetBowSailType(bstSpi);
  EXPECT_EQ(b.boat.getBowSailName(), "Spi");
  b.boat.SetBowSailType(bstMainOnly);
  EXPECT_EQ(b.boat.getBowSailName(), "");
  EXPECT_TRUE(b.boat.State().bowSail.chain.empty());
  EXPECT_EQ(b.boat.State().bowSheetLength, 0.0);
  for (TZelSail* s : {&b.rig.Jib(), &b.rig.Genoa(), &b.rig.Spi()})
    EXPECT_FALSE(s->fInUse);
  for (b2Body* car :
       {b.rig.JibCar(), b.rig.GenoaCar(), b.rig.SpiCar()})
    EXPECT_FALSE(car->IsEnabled());
  // Setting the same type again changes nothing (the car someone enabled stays so).
  b.rig.JibCar()->SetEnabled(true);
  b.boat.SetBowSailType(bstMainOnly);
  EXPECT_TRUE(b.rig.JibCar()->IsEnabled());
}

TEST(Sail, CentreTensionAndOutline) {
  TZelSail empty("empty");
  EXPECT_EQ(empty.getSailCenter().Length(), 0.0f);
  EXPECT_EQ(empty.getSailTension(), 0.0f);
  EXPECT_TRUE(empty.Shape().chain.empty());
  Boat b;
  const TZelSail& main = b.rig.Main();
  // The chain the boat reports: the luff, then each segment's end; the main runs aft from the
  // mast, about 4 m.
  const std::vector<b2Vec2> chain = b.boat.State().mainSail.chain;
  ASSERT_EQ(chain.size(), size_t(main.Count()) + 1);
  EXPECT_LT(chain.back().y - chain.front().y, -3.5f);
  EXPECT_EQ(main.getSailCenter().x, main.getSegment(main.Count() / 3)->GetPosition().x);
}

TEST(Sail, BlendWeightsAndTheBonusForce) {
  struct Case {
    const char* name;
    float alfa, camber, ux, k;
  } cases[] = {
      {"attached flow, moderate camber at mid-chord", 12, 0.1f, 0.5f, 1.0f},
      {"luffing: half trust at 5 degrees", 5, 0.1f, 0.5f, 0.5f},
      {"backed: the wind on the leeward face", -8, 0.1f, 0.5f, 0.0f},
      {"angle of attack fades the estimate", 20, 0.1f, 0.5f, 0.5f},
      {"stalled from 25 degrees", 25, 0.1f, 0.5f, 0.0f},
      {"deep camber fades it", 12, 0.375f, 0.5f, 0.5f},
      {"draft at 35%, as a main carries it, fully trusted", 12, 0.1f, 0.35f, 1.0f},
      {"draft a little far aft", 12, 0.1f, 0.775f, 0.5f},
      {"draft too far aft", 12, 0.1f, 0.85f, 0.0f},
  };
  for (const Case& c : cases) {
    TZelSail s("s");
    s.fTAeroCalculatorType = acThinAirfoilTheory;
    s.fAirfoilAlfa = c.alfa;
    s.fAirfoilCamber = c.camber;
    s.fUxCamber = c.ux;
    s.SumF_Tab.Set(100, 0);
    s.SumF_TAT.Set(0, 100);
    s.combineForcesTableTAT();
    EXPECT_NEAR(s.fK_TAT, c.k, 1e-5) << c.name;
    EXPECT_NEAR(s.SumF.x, 100 * (1 - c.k), 1e-3) << c.name;
    EXPECT_NEAR(s.SumF.y, 100 * c.k, 1e-3) << c.name;
  }
  TZelSail table("t");
  table.SumF_Tab.Set(1, 2);
  table.SumF_TAT.Set(50, 50);
  table.fAirfoilAlfa = 5;
  table.combineForcesTableTAT();
  EXPECT_EQ(table.fK_TAT, 0.0f);
  EXPECT_EQ(table.SumF.x, 1.0f);
}

TEST(Sail, BonusForceGoesToTheFrontSegments) {
  // Six loose segments: with m = 6 / 3 = 2, segments 0..2 get twice the share, 3..4 the share and
  // the last nothing. Each force shows as the velocity change of one free step.
  b2World world(b2Vec2(0, 0));
  TZelSail sail("loose");
  for (int i = 0; i < 6; ++i) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(float(i) * 2.0f, 0.0f);
    b2Body* body = world.CreateBody(&bd);
    b2EdgeShape e;
    e.SetTwoSided(b2Vec2(0, -0.3f), b2Vec2(0, 0.3f));
    body->CreateFixture(&e, 1.0f);
    sail.Add(body);
  }
  sail.SetRopeAsSail();  // 1.2 kg each
  sail.fTAeroCalculatorType = acThinAirfoilTheory;
  sail.SumF_Tab.Set(6.0f, 0.0f);
  sail.SumF.Set(6.0f + 60.0f, 0.0f);  // share 10 N
  THeldLoads loads;
  sail.ApplyBonusForceToSails(loads);
  loads.Apply();
  const float dt = 0.1f;
  world.Step(dt, 8, 3);
  const float expected[] = {20, 20, 20, 10, 10, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(sail.getSegment(i)->GetLinearVelocity().x, expected[i] / 1.2f * dt, 1e-4) << i;
  // A table sail gets no bonus.
  sail.fTAeroCalculatorType = acTable;
  THeldLoads none;
  sail.ApplyBonusForceToSails(none);
  EXPECT_TRUE(none.Empty());
  none.Apply();
  world.Step(dt, 8, 3);
  EXPECT_NEAR(sail.getSegment(3)->GetLinearVelocity().x, 10.0f / 1.2f * dt, 1e-4);
}

TEST(MovingAverage, FirstSampleSeedsThenWeightsTwoOverNPlusOne) {
  TExponentialMovingAverageVector avg(9);  // K = 0.2
  EXPECT_EQ(avg.getValue().Length(), 0.0f);
  EXPECT_FLOAT_EQ(avg.AddPt(b2Vec2(10, 0)).x, 10.0f);
  EXPECT_FLOAT_EQ(avg.AddPt(b2Vec2(0, 0)).x, 8.0f);
  EXPECT_FLOAT_EQ(avg.AddPt(b2Vec2(0, 5)).y, 1.0f);
}

TEST(ThinAirfoil, NeedsThreeSegmentsAndFollowsTheSetting) {
  Boat b;
  TSettings settings;
  b.boat.updateWindVectors(b2Vec2(-8.0f, 0.0f));  // from the east, on the beam
  b.boat.UpdateInstruments();
  TZelSail two("two");
  two.Add(b.rig.Main().getSegment(0));
  two.Add(b.rig.Main().getSegment(1));
  two.fAirfoilAlfa = 12.0f;
  b2Vec2 chord;
  float camber = -1, alfa = -1;
  b.boat.calcSailForces_ThinAirfoilTheory("two", two, settings, chord, camber, alfa);
  EXPECT_EQ(two.fAirfoilAlfa, 12.0f);
  EXPECT_EQ(alfa, -1.0f);
  TZelSail& main = b.rig.Main();
  b.boat.calcSailForces_ThinAirfoilTheory("main", main, settings, chord, camber, alfa);
  EXPECT_EQ(main.calculatorType(), acThinAirfoilTheory);
  EXPECT_GT(main.fAirfoilCamber, 0.0f);  // the sail is built curved
  EXPECT_GT(main.SumF_TAT.y, 0.0f);      // lift drives the boat forward on a beam reach
  settings.useThinAirfoilTheory = false;
  b.boat.calcSailForces_ThinAirfoilTheory("main", main, settings, chord, camber, alfa);
  EXPECT_EQ(main.calculatorType(), acTable);
  main.SumF_Tab.Set(3, 4);
  main.combineForcesTableTAT();
  EXPECT_EQ(main.SumF.x, 3.0f);
  EXPECT_EQ(main.SumF.y, 4.0f);
}

TEST(ThinAirfoil, LiftStopsAtARealSailsMaximum) {
  Boat b;
  TSettings settings;
  b.boat.updateWindVectors(b2Vec2(-8.0f, 0.0f));  // from the east, on the beam
  b.boat.UpdateInstruments();
  TZelSail& main = b.rig.Main();
  b2Vec2 chord;
  float camber = -1, alfa = -1;
  b.boat.calcSailForces_ThinAirfoilTheory("main", main, settings, chord, camber, alfa);
  // Thin-airfoil theory alone would give far more than a real sail's 1.5.
  ASSERT_GT(2 * M_PI * (std::fabs(alfa) * M_PI / 180 + 2 * camber), 3.0);
  const double Q = 0.9 * 64 * chord.Length();
  const double CD = 1.5 * 1.5 / (3 * M_PI) + 0.025;
  EXPECT_NEAR(main.SumF_TAT.y, 1.5 * Q / 2, 1e-3 * Q);  // lift, across the wind
  EXPECT_NEAR(main.SumF_TAT.x, -CD * Q / 2, 1e-3 * Q);  // drag, along it
}

TEST(ThinAirfoil, ASailWithTheWindOnItsLeewardFaceIsBacked) {
  // The main is built with its leech to starboard, about 15 degrees off the centreline: a wind
  // from 30 degrees to port fills it, one from 10 degrees reaches its leeward face.
  struct Case {
    double fromPortDeg;
    bool backed;
  } cases[] = {{30, false}, {10, true}};
  for (const Case& c : cases) {
    Boat b;
    TSettings settings;
    const double to = (270.0 + c.fromPortDeg) * M_PI / 180;
    b.boat.updateWindVectors(b2Vec2(float(8 * std::cos(to)), float(8 * std::sin(to))));
    b.boat.UpdateInstruments();
    ASSERT_LT(b.boat.State().signedTWA, 0.0);
    b2Vec2 chord;
    float camber, alfa;
    b.boat.calcSailForces_ThinAirfoilTheory("main", b.rig.Main(), settings, chord,
                                            camber, alfa);
    if (c.backed)
      EXPECT_LT(alfa, 0.0f) << c.fromPortDeg;
    else
      EXPECT_NEAR(alfa, 30.0 - RadToDeg(std::atan2(chord.x, -chord.y)), 0.5) << c.fromPortDeg;
  }
}

}  // namespace
