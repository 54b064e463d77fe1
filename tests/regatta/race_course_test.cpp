// The race course's next gate: gates in sequence, crossings that do not count, a gates answer
// that brings the gates back uncrossed, a new race, and the next gate's course and distance.
#include <gtest/gtest.h>

#include <cmath>

#include "regatta/race_course.h"

namespace {

TGate Gate(int id, int seq, float lat, float lon, const std::string& name = "") {
  TGate g;
  g.fGateID = id;
  g.fGateSeq = seq;
  g.fName = name;
  g.SetCenter(lat, lon);
  return g;
}

// A race of three gates and a coin gate between them, as a gates answer brings them.
std::vector<TGate> ThreeGates() {
  return {Gate(10001, 1, -23.0f, 43.0f, "A"), Gate(42, 0, -23.1f, 43.1f, "coin"),
          Gate(10002, 2, -23.2f, 43.2f, "B"), Gate(10003, 3, -23.3f, 43.3f, "C")};
}

int NextSeq(const TRaceCourse& c) { return c.NextGate() ? c.NextGate()->fGateSeq : 0; }

TEST(RaceCourse, TheNextGateMovesOnOnlyWhenTheNextGateIsCrossed) {
  TRaceCourse c;
  c.SetRace("Santos@46000");
  c.SetGates(ThreeGates());
  EXPECT_EQ(NextSeq(c), 1);
  struct Step {
    int crossed;
    int next;
  };
  // A coin gate, a gate ahead of its turn and a gate passed already leave the next one.
  const Step steps[] = {{42, 1}, {10002, 1}, {10001, 2}, {10001, 2}, {10003, 2},
                        {10002, 3}, {10003, 0}};
  for (const Step& s : steps) {
    c.GateCrossed(s.crossed);
    EXPECT_EQ(NextSeq(c), s.next) << "after crossing " << s.crossed;
  }
  EXPECT_EQ(c.GatesPassed(), 3);
}

TEST(RaceCourse, AGatesAnswerKeepsTheGatesPassedAndANewRaceForgetsThem) {
  TRaceCourse c;
  c.SetRace("Santos@46000");
  c.SetGates(ThreeGates());
  c.GateCrossed(10001);
  c.SetGates(ThreeGates());  // five minutes later: the same gates, uncrossed
  c.SetRace("Santos@46000");
  EXPECT_EQ(NextSeq(c), 2);
  c.SetRace("Santos@46001");  // the next race at the venue
  EXPECT_EQ(NextSeq(c), 1);
  c.SetRace("");  // out of the race: no next gate, though the gates are still held
  EXPECT_EQ(c.NextGate(), nullptr);
  EXPECT_EQ(c.Gates().size(), 4u);
  EXPECT_FALSE(c.NextGateFrom({-22, 42}).has_value());
}

// Course and distance by the haversine and the bearing formula (east-positive longitudes,
// one degree of arc = 60 NM).
void Haversine(double lat1, double lonW1, double lat2, double lonW2, double& course, double& nm) {
  const double r = M_PI / 180, p1 = lat1 * r, p2 = lat2 * r, dl = (lonW1 - lonW2) * r;
  const double a = std::pow(std::sin((p2 - p1) / 2), 2) +
                   std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
  nm = 2 * std::asin(std::sqrt(a)) / r * 60;
  course = std::atan2(std::sin(dl) * std::cos(p2),
                      std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
           r;
  if (course < 0) course += 360;
}

TEST(RaceCourse, TheNextGatesCourseAndDistanceAreTheGreatCircles) {
  TRaceCourse c;
  c.SetRace("r");
  c.SetGates(ThreeGates());
  // South-west of the gate, north-east of it, and far off across the ocean.
  for (TLatLon boat : {TLatLon{-23.5, 43.6}, TLatLon{-22.4, 42.1}, TLatLon{-35.0, 10.0}}) {
    const auto r = c.NextGateFrom(boat);
    ASSERT_TRUE(r.has_value());
    double course = 0, nm = 0;
    Haversine(boat.lat, boat.lon, -23.0f, 43.0f, course, nm);
    EXPECT_NEAR(r->distanceNm, nm, 1e-3 * nm + 1e-4);
    EXPECT_NEAR(r->bearingDeg, course, 0.01);
  }
  const auto r = c.NextGateFrom({-23.5, 43.0});  // due south of the gate by 30 NM
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(NextGateText(*r), "Next gate 1 (A): 000°T 30.00 NM");
}

}  // namespace
