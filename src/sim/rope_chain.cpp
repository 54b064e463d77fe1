/*
 * Turns a few design points into a chain of jointed rigid bodies, and creates and resizes the
 * distance joints that act as ropes and rigid links. BuildRopeChain drives the first part: the
 * smoothed control polygon is flattened into straight pieces, and each piece is cut into equal
 * segments before its bodies are made. The target sail receives the bodies in order from start to
 * end, while the world owns them and their joints.
 */
#include "sim/rope_chain.h"

#include <atomic>
#include <cmath>

#include "sim/zel_sail.h"

namespace {

std::atomic<double> gSailSegmentMaxLength{0.65};

struct TCubic {
  b2Vec2 p[4];
};

// True when the cubic lies within `tol` of its chord along the chord's minor axis and its inner
// control points lie between the chord's ends along the major axis.
bool IsFlat(const TCubic& c, double tol) {
  const double dx = double(c.p[3].x) - c.p[0].x;
  const double dy = double(c.p[3].y) - c.p[0].y;
  // Measuring along the longer extent keeps the slope below within -1 to 1, also for a vertical
  // chord.
  const bool alongX = std::fabs(dx) >= std::fabs(dy);
  auto major = [alongX](const b2Vec2& v) { return alongX ? double(v.x) : double(v.y); };
  auto minor = [alongX](const b2Vec2& v) { return alongX ? double(v.y) : double(v.x); };
  const double a0 = major(c.p[0]), a1 = major(c.p[3]);
  const double lo = std::min(a0, a1), hi = std::max(a0, a1);
  for (int i = 1; i <= 2; ++i) {
    const double m = major(c.p[i]);
    if (m < lo || m > hi) return false;
  }
  const double extent = a1 - a0;
  // The longer extent is zero only when both ends coincide; returning here avoids a division by
  // zero.
  if (extent == 0.0) return true;
  const double slope = (minor(c.p[3]) - minor(c.p[0])) / extent;
  for (int i = 1; i <= 2; ++i) {
    const double onLine = minor(c.p[0]) + (major(c.p[i]) - a0) * slope;
    if (std::fabs(minor(c.p[i]) - onLine) > tol) return false;
  }
  return true;
}

b2Vec2 Mid(const b2Vec2& a, const b2Vec2& b) { return 0.5f * (a + b); }

void Flatten(const TCubic& c, double tol, int level, bool first, std::vector<b2Vec2>& out) {
  // The level limit caps a cubic at 2^8 = 256 pieces. Only the leftmost piece of the first cubic
  // writes its start point; any other start equals the end written just before it, so no point is
  // doubled.
  if (level >= 8 || IsFlat(c, tol)) {
    if (first) out.push_back(c.p[0]);
    out.push_back(c.p[3]);
    return;
  }
  // de Casteljau at t = 0.5
  const b2Vec2 p01 = Mid(c.p[0], c.p[1]), p12 = Mid(c.p[1], c.p[2]), p23 = Mid(c.p[2], c.p[3]);
  const b2Vec2 p012 = Mid(p01, p12), p123 = Mid(p12, p23);
  const b2Vec2 m = Mid(p012, p123);
  Flatten(TCubic{{c.p[0], p01, p012, m}}, tol, level + 1, first, out);
  Flatten(TCubic{{m, p123, p23, c.p[3]}}, tol, level + 1, false, out);
}

// A massed edge: the segment carries mass density * length at its midpoint (the body origin),
// with the inertia of a thin rod about it.
void SetMassedEdge(b2Body* body, float length, float density) {
  b2MassData md;
  md.center.SetZero();
  // Box2D turns a zero mass into 1 kg, so a zero-length or weightless segment gets a tiny mass
  // instead.
  md.mass = std::max(density * length, 1e-6f);
  md.I = md.mass * length * length / 12.0f;
  body->SetMassData(&md);
}

}  // namespace

double SailSegmentMaxLength() { return gSailSegmentMaxLength.load(std::memory_order_relaxed); }
void SetSailSegmentMaxLength(double metres) {
  gSailSegmentMaxLength.store(metres, std::memory_order_relaxed);
}

std::vector<b2Vec2> SmoothControlPolygon(const std::vector<b2Vec2>& P, double tension) {
  std::vector<b2Vec2> out;
  const size_t n = P.size();
  // Without this, 3 * n - 2 would wrap round for an empty input.
  if (n < 2) return out;
  const float f = static_cast<float>(0.3 * tension);
  out.reserve(3 * n - 2);
  out.push_back(P[0]);
  out.push_back(P[0] + f * (P[1] - P[0]));
  // Both handles of an inner point lie on one line through it, so the curve has no kink there.
  // Points 0, 1, 2 on a line with tension 1 give 0, 0.3, 0.4, 1, 1.6, 1.7, 2.
  for (size_t i = 1; i + 1 < n; ++i) {
    const b2Vec2 handle = f * (P[i + 1] - P[i - 1]);
    out.push_back(P[i] - handle);
    out.push_back(P[i]);
    out.push_back(P[i] + handle);
  }
  out.push_back(P[n - 1] + f * (P[n - 2] - P[n - 1]));
  out.push_back(P[n - 1]);
  return out;
}

std::vector<b2Vec2> FlattenControlPolygon(const std::vector<b2Vec2>& control, double tolerance) {
  std::vector<b2Vec2> out;
  out.reserve(150);
  for (size_t k = 0; k + 3 < control.size(); k += 3) {
    Flatten(TCubic{{control[k], control[k + 1], control[k + 2], control[k + 3]}}, tolerance, 0,
            k == 0, out);
  }
  return out;
}

// The maximum must be positive. A length of 1.2 with maximum 0.5 gives 3 pieces of 0.4; an exact
// multiple such as 1.0 also gives 3, so the pieces stay below the maximum.
int SegmentCountFor(double d, double maximum) {
  if (d <= maximum) return 1;
  return static_cast<int>(std::floor(d / maximum)) + 1;
}

void BuildRopeChain(const std::vector<b2Vec2>& points, b2World* world, double tension,
                    double friction, double density, double maxSegmentLength, double tolerance,
                    b2Body* startBody, b2Body* endBody, TZelSail& target) {
  if (world == nullptr || points.size() < 2) return;
  const std::vector<b2Vec2> flat =
      FlattenControlPolygon(SmoothControlPolygon(points, tension), tolerance);
  if (flat.size() < 2) return;
  b2Body* previous = startBody;
  auto addSegment = [&](const b2Vec2& a, const b2Vec2& b) {
    const b2Vec2 mid = 0.5f * (a + b);
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = mid;
    b2Body* body = world->CreateBody(&bd);
    b2EdgeShape edge;
    edge.SetTwoSided(a - mid, b - mid);
    b2FixtureDef fd;
    fd.shape = &edge;
    fd.density = static_cast<float>(density);
    fd.friction = static_cast<float>(friction);
    body->CreateFixture(&fd);
    // An edge has no area, so Box2D gets no mass from it. This must follow CreateFixture, which
    // recomputes the body's mass when the density is positive.
    SetMassedEdge(body, (b - a).Length(), static_cast<float>(density));
    target.Add(body);
    if (previous != nullptr) {
      b2RevoluteJointDef jd;
      jd.Initialize(previous, body, a);
      jd.collideConnected = false;
      world->CreateJoint(&jd);
    }
    previous = body;
  };
  for (size_t i = 0; i + 1 < flat.size(); ++i) {
    const b2Vec2 a = flat[i], b = flat[i + 1];
    const double d = (b - a).Length();
    const int n = SegmentCountFor(d, maxSegmentLength);
    for (int k = 0; k < n; ++k) {
      const b2Vec2 s = a + (float(k) / n) * (b - a);
      // The last segment takes b itself, so rounding leaves no gap to the next piece.
      const b2Vec2 e = k + 1 == n ? b : a + (float(k + 1) / n) * (b - a);
      addSegment(s, e);
    }
  }
  if (endBody != nullptr && previous != nullptr) {
    b2RevoluteJointDef jd;
    jd.Initialize(previous, endBody, flat.back());
    world->CreateJoint(&jd);
  }
}

b2DistanceJoint* CreateRope(b2World* world, b2Body* a, const b2Vec2& localA, b2Body* b,
                            const b2Vec2& localB, float maxLength) {
  b2DistanceJointDef jd;
  jd.bodyA = a;
  jd.bodyB = b;
  jd.localAnchorA = localA;
  jd.localAnchorB = localB;
  jd.length = maxLength;
  jd.minLength = 0.0f;
  jd.maxLength = maxLength;
  // Without stiffness there is no spring: only the upper limit pulls, and the rope goes slack
  // below it.
  jd.stiffness = 0.0f;
  jd.damping = 0.0f;
  jd.collideConnected = false;
  return static_cast<b2DistanceJoint*>(world->CreateJoint(&jd));
}

void SetRopeLength(b2DistanceJoint* rope, float maxLength) {
  if (rope == nullptr) return;
  rope->SetMaxLength(maxLength);
  rope->SetLength(maxLength);
}

void SetRigidLength(b2DistanceJoint* joint, float length) {
  if (joint == nullptr) return;
  // The solver holds a joint with equal limits rigid at the minimum: move both limits.
  joint->SetMinLength(b2_linearSlop);
  // Box2D clamps each limit against the other. Going from 3 m to 2 m, the maximum would stay at 3
  // had the minimum not been lowered first.
  joint->SetMaxLength(length);
  joint->SetMinLength(length);
  joint->SetLength(length);
}
