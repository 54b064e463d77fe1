#include "sim/zel_sail.h"

#include <cmath>

#include "sim/collision_category.h"
#include "sim/surface_face_force.h"

namespace {
// Angles of attack (degrees): the estimate grows from none at 0 to full trust at 10 (below that
// the sail luffs and its segments take over), keeps it to 15 and fades to none at 25, past which a
// real sail has stalled. Trusted only between 5 and 10 degrees, the estimate came and went with a
// hundredth of sheet: a trim that was fast at one sheet value was slow at the next.
constexpr double kLuffingAttackDeg = 10.0;
constexpr double kTrustedAttackDeg = 15.0;
constexpr double kUntrustedAttackDeg = 25.0;
// The deepest point's distance from mid-chord (a fraction of the chord): fully trusted to 0.2 (a
// draft from 30 to 70%), none from 0.35. The deepest point is one of a few segment centres and
// jumps between them; trusted only within 0.1, the estimate came and went from one frame to the
// next on a sail with its draft at 35-40%, as real mains carry it, and the boat lost all way in
// some tacks.
constexpr double kTrustedDraftOffset = 0.2;
constexpr double kUntrustedDraftOffset = 0.35;
}  // namespace

TZelSail::TZelSail(const std::string& aSailname) : sailName(aSailname) {}

b2Body* TZelSail::getSegment(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return fSegments[i];
}

const b2EdgeShape* SegmentEdge(const b2Body* body) {
  if (body == nullptr) return nullptr;
  const b2Fixture* f = body->GetFixtureList();
  if (f == nullptr || f->GetType() != b2Shape::e_edge) return nullptr;
  return static_cast<const b2EdgeShape*>(f->GetShape());
}

b2Vec2 TZelSail::getSailCenter() const {
  const b2Body* b = getSegment(Count() / 3);
  return b ? b->GetPosition() : b2Vec2(0.0f, 0.0f);
}

float TZelSail::getSailTension() const {
  const b2Body* b = getSegment(Count() / 3);
  if (b == nullptr) return 0.0f;
  for (const b2JointEdge* je = b->GetJointList(); je; je = je->next) {
    if (je->joint->GetType() == e_revoluteJoint) return je->joint->GetReactionForce(30.0f).Length();
  }
  return 0.0f;
}

void TZelSail::memoiseForceProjections(const b2Vec2& boatVec) {
  b2Vec2 u = boatVec;
  const double len = std::sqrt(double(u.x) * u.x + double(u.y) * u.y);
  if (len >= kVectorEpsilon) u = b2Vec2(float(u.x / len), float(u.y / len));
  const b2Vec2 n(-u.y, u.x);
  fForwardForce = b2Dot(SumF, u) * u;
  fSidewaysForce = b2Dot(SumF, n) * n;
}

void TZelSail::combineForcesTableTAT() {
  if (fTAeroCalculatorType == acTable) {
    fK_TAT = 0.0f;
    SumF = SumF_Tab;
    return;
  }
  // The whole-sail estimate is trusted only for an attached flow over a moderately cambered sail
  // whose deepest point is near mid-chord; outside that the segment total takes over. Linear
  // theory holds to about 15 degrees of attack; by 25 a real sail has stalled.
  // A backed sail (negative angle) is not an airfoil at all, and a luffing one hardly is.
  double k;
  if (fAirfoilAlfa <= 0.0f)
    k = 0.0;
  else if (fAirfoilAlfa < kLuffingAttackDeg)
    k = fAirfoilAlfa / kLuffingAttackDeg;
  else if (fAirfoilAlfa < kTrustedAttackDeg)
    k = 1.0;
  else if (fAirfoilAlfa < kUntrustedAttackDeg)
    k = (kUntrustedAttackDeg - fAirfoilAlfa) / (kUntrustedAttackDeg - kTrustedAttackDeg);
  else
    k = 0.0;
  if (k > 0.0) {
    if (fAirfoilCamber < 0.25f)
      k *= 1.0;
    else if (fAirfoilCamber < 0.5f)
      k *= (0.5 - fAirfoilCamber) / 0.25;
    else
      k = 0.0;
  }
  if (k > 0.0) {
    const double d = std::fabs(0.5 - fUxCamber);
    if (d < kTrustedDraftOffset)
      k *= 1.0;
    else if (d < kUntrustedDraftOffset)
      k *= (kUntrustedDraftOffset - d) / (kUntrustedDraftOffset - kTrustedDraftOffset);
    else
      k = 0.0;
  }
  fK_TAT = static_cast<float>(k);
  if (k != 0.0) {
    SumF = float(k) * SumF_TAT + float(1.0 - k) * SumF_Tab;
  } else {
    SumF = SumF_Tab;
  }
}

void TZelSail::ApplyBonusForceToSails(THeldLoads& loads) {
  if (fTAeroCalculatorType != acThinAirfoilTheory || fSegments.empty()) return;
  const int count = Count();
  const b2Vec2 share = (1.0f / count) * (SumF - SumF_Tab);
  const int m = count / 3;
  for (int i = 0; i <= 2 * m && i < count; ++i) {
    b2Body* b = fSegments[i];
    const b2Vec2 f = i <= m ? 2.0f * share : share;
    loads.AddForce(b, f, b->GetWorldCenter());
  }
}

TSailState TZelSail::Shape() const {
  TSailState shape;
  shape.tension = getSailTension();
  shape.chain.reserve(fSegments.size() + 1);
  for (const b2Body* seg : fSegments) {
    const b2EdgeShape* e = SegmentEdge(seg);
    if (!e) continue;
    if (shape.chain.empty()) shape.chain.push_back(seg->GetWorldPoint(e->m_vertex1));
    shape.chain.push_back(seg->GetWorldPoint(e->m_vertex2));
  }
  return shape;
}

namespace {

void SetSegmentMass(b2Body* b, float mass, float inertia) {
  b2MassData md;
  b->GetMassData(&md);  // keeps the centre of mass (the edge midpoint, the body origin)
  md.mass = mass;
  md.I = inertia + mass * b2Dot(md.center, md.center);
  b->SetMassData(&md);
}

void SetFilter(b2Body* b, uint16 category, uint16 mask) {
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    b2Filter filter = f->GetFilterData();
    filter.categoryBits = category;
    filter.maskBits = mask;
    f->SetFilterData(filter);
  }
}

}  // namespace

void TZelSail::SetRopeAsSail(uint16 mask) {
  for (b2Body* b : fSegments) {
    SetSegmentMass(b, 1.2f, 1.0f);
    SetFilter(b, kCategorySail, mask);
    b2JointEdge* je = b->GetJointList();
    if (je && je->joint->GetType() == e_revoluteJoint) {
      auto* rj = static_cast<b2RevoluteJoint*>(je->joint);
      rj->EnableLimit(false);
      rj->EnableMotor(true);
      rj->SetMotorSpeed(0.0f);
      rj->SetMaxMotorTorque(10.0f);
    }
  }
}

void TZelSail::SetSailAsFlag() {
  for (b2Body* b : fSegments) {
    SetSegmentMass(b, 10.0f, 2.0f);
    SetFilter(b, kCategorySail, kCollidesWithNothing);
  }
}
