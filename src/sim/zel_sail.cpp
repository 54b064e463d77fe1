#include "sim/zel_sail.h"

#include <cmath>

#include "sim/collision_category.h"
#include "sim/surface_face_force.h"

namespace {
// Angles of attack (degrees): the estimate grows from none at 0 to full trust at 5, keeps it to
// 10 and fades to none at 20.
constexpr double kLuffingAttackDeg = 5.0;
constexpr double kTrustedAttackDeg = 10.0;
constexpr double kUntrustedAttackDeg = 20.0;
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
  // theory holds to about 10 degrees of attack; by 20 a real sail has stalled.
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
    if (d < 0.1)
      k *= 1.0;
    else if (d < 0.2)
      k *= (0.2 - d) / 0.1;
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

std::vector<b2Vec2> TZelSail::getSegmentsList() const {
  std::vector<b2Vec2> points(fSegments.size() + 1, b2Vec2(0.0f, 0.0f));
  if (fSegments.empty()) return points;
  b2Vec2 luff(0.0f, 0.0f);
  if (const b2EdgeShape* e = SegmentEdge(fSegments[0]))
    luff = fSegments[0]->GetWorldPoint(e->m_vertex1);
  for (size_t i = 0; i < fSegments.size(); ++i) {
    if (const b2EdgeShape* e = SegmentEdge(fSegments[i]))
      points[i + 1] = fSegments[i]->GetWorldPoint(e->m_vertex2) - luff;
  }
  return points;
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

void TZelSail::SetRopeAsSail() {
  for (b2Body* b : fSegments) {
    SetSegmentMass(b, 1.2f, 1.0f);
    SetFilter(b, kCategorySail, kRigMask);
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
