#include "sim/scene/scene_tester.h"

#include <cstdio>

void TDestructionListener::SayGoodbye(b2Joint* joint) {
  if (test == nullptr) return;
  if (test->m_mouseJoint == joint) {
    test->m_mouseJoint = nullptr;
  } else {
    test->JointDestroyed(joint);
  }
}

TTester::TTester(TSettings& settings) : m_settings(&settings) {
  m_worldAABB.lowerBound.Set(-200.0f, -100.0f);
  m_worldAABB.upperBound.Set(200.0f, 200.0f);
  m_world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
  m_destructionListener.test = this;
  m_world->SetDestructionListener(&m_destructionListener);
  m_world->SetContactListener(this);
  b2BodyDef bd;
  m_groundBody = m_world->CreateBody(&bd);
  m_world->SetWarmStarting(settings.enableWarmStarting);
  m_world->SetContinuousPhysics(settings.enableContinuousPhysics);
}

TTester::~TTester() {
  // The world goes first: its destruction listener must not call back into a half-destroyed
  // scene.
  m_world->SetDestructionListener(nullptr);
  m_world->SetContactListener(nullptr);
  m_world.reset();
}

void TTester::WorldStep() {
  for (IController* c : m_controllers) c->Step(kPhysicsStep);
  m_world->Step(kPhysicsStep, 8, 3);
  ++m_worldStepCount;
}

void TTester::Step(TSettings& settings, double timeStep) {
  if (!settings.customedStep) {
    m_pointCount = 0;
    if (!settings.realTime) timeStep = 1.0 / 30.0;
    if (settings.pause) {
      m_RemainTime = 0.0;
      if (settings.singleStep) {
        WorldStep();
        settings.singleStep = false;
      } else {
        // The world is drawn but does not move.
        m_world->Step(0.0f, 8, 3);
        if (m_debugDrawer != nullptr) m_world->DebugDraw();
      }
      if (m_DrawDebugInfo && m_debugDrawer != nullptr) {
        m_debugDrawer->SetDefaultFontColor(kARGBRed);
        DrawText("// PAUSED  \\\\");
        m_debugDrawer->SetDefaultFontColor(kARGBWhite);
      }
    } else if (settings.realTime) {
      long double a = static_cast<long double>(timeStep) + m_RemainTime;
      int steps = 0;
      while (a > kPhysicsStepL) {
        WorldStep();
        a = static_cast<double>(a - kPhysicsStepL);
        ++steps;
        if (steps > kMaxStepsPerCall) {
          a = 0.0L;
          break;
        }
      }
      m_RemainTime = static_cast<double>(a);
    } else {
      WorldStep();
    }
    ++m_stepCount;
  }

  if (!m_DrawDebugInfo || m_debugDrawer == nullptr) return;
  if (settings.drawKeyInfo) {
    m_debugDrawer->SetDefaultFontColor(kARGBRed);
    DrawText("Space: Launch bomb   Home: Reset view");
    DrawText("Arrows: Move view   Ctrl & Arrows: Move world");
    DrawText("Right Mouse: Span   Wheel: Scale");
    DrawText("Hold Shift and drag the mouse to spawn a bullet.");
  }
  if (settings.drawStats) {
    m_debugDrawer->SetDefaultFontColor(kARGBGreen);
    DrawText("");
    char line[128];
    std::snprintf(line, sizeof line, "bodies/contacts/joints = %d/%d/%d", m_world->GetBodyCount(),
                  m_world->GetContactCount(), m_world->GetJointCount());
    DrawText(line);
    std::snprintf(line, sizeof line, "proxies/height/balance/quality = %d/%d/%d/%f",
                  m_world->GetProxyCount(), m_world->GetTreeHeight(), m_world->GetTreeBalance(),
                  m_world->GetTreeQuality());
    DrawText(line);
    DrawText("");
  }
  const b2Color white(1, 1, 1), green(0, 1, 0), red(1, 0, 0), yellow(1, 1, 0), blue(0, 0, 1);
  if (m_mouseJoint != nullptr) {
    const b2Vec2 p1 = m_mouseJoint->GetAnchorB();
    const b2Vec2 p2 = m_mouseJoint->GetTarget();
    m_debugDrawer->DrawPoint(p1, 4.0f, green);
    m_debugDrawer->DrawPoint(p2, 4.0f, green);
    m_debugDrawer->DrawSegment(p1, p2, white);
  }
  if (settings.drawContactPoints) {
    for (int i = 0; i < m_pointCount; ++i) {
      const ContactPoint& p = m_points[i];
      if (p.state == b2_addState)
        m_debugDrawer->DrawPoint(p.position, 10.0f, red);
      else if (p.state == b2_persistState)
        m_debugDrawer->DrawPoint(p.position, 5.0f, blue);
      if (settings.drawContactNormals) {
        m_debugDrawer->DrawSegment(p.position, p.position + 0.4f * p.normal, white);
      } else if (settings.drawContactImpulse) {
        m_debugDrawer->DrawSegment(p.position, p.position + 0.1f * p.normalImpulse * p.normal,
                                   yellow);
      } else if (settings.drawFrictionImpulse) {
        const b2Vec2 tangent = b2Cross(p.normal, 1.0f);
        m_debugDrawer->DrawSegment(p.position, p.position + 0.1f * p.tangentImpulse * tangent,
                                   yellow);
      }
    }
  }
}

namespace {
class TPointQuery : public b2QueryCallback {
 public:
  explicit TPointQuery(const b2Vec2& p) : point(p) {}
  bool ReportFixture(b2Fixture* f) override {
    if (f->GetBody()->GetType() == b2_dynamicBody && f->TestPoint(point)) {
      fixture = f;
      return false;
    }
    return true;
  }
  b2Vec2 point;
  b2Fixture* fixture = nullptr;
};
}  // namespace

void TTester::MouseDown(const b2Vec2& p) {
  m_mouseWorld = p;
  if (m_settings->boatAnchorReleased || m_mouseJoint != nullptr) return;
  b2AABB box;
  box.lowerBound = p - b2Vec2(0.001f, 0.001f);
  box.upperBound = p + b2Vec2(0.001f, 0.001f);
  TPointQuery query(p);
  m_world->QueryAABB(&query, box);
  if (query.fixture == nullptr) return;
  b2Body* body = query.fixture->GetBody();
  b2MouseJointDef md;
  md.bodyA = m_groundBody;
  md.bodyB = body;
  md.target = p;
  md.maxForce = 1000.0f * body->GetMass();
  m_mouseJoint = static_cast<b2MouseJoint*>(m_world->CreateJoint(&md));
  body->SetAwake(true);
}

void TTester::MouseUp(const b2Vec2&) {
  if (m_settings->boatAnchorReleased) return;
  if (m_mouseJoint != nullptr) {
    m_world->DestroyJoint(m_mouseJoint);
    m_mouseJoint = nullptr;
  }
}

void TTester::MouseMove(const b2Vec2& p) {
  if (m_settings->boatAnchorReleased) return;
  m_mouseWorld = p;
  if (m_mouseJoint != nullptr) m_mouseJoint->SetTarget(p);
}

void TTester::JointDestroyed(b2Joint*) {}

void TTester::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
  const b2Manifold* manifold = contact->GetManifold();
  if (manifold->pointCount == 0) return;
  b2PointState state1[b2_maxManifoldPoints], state2[b2_maxManifoldPoints];
  b2GetPointStates(state1, state2, oldManifold, manifold);
  b2WorldManifold worldManifold;
  contact->GetWorldManifold(&worldManifold);
  for (int i = 0; i < manifold->pointCount && m_pointCount < k_maxContactPoints; ++i) {
    ContactPoint& cp = m_points[m_pointCount++];
    cp.fixtureA = contact->GetFixtureA();
    cp.fixtureB = contact->GetFixtureB();
    cp.position = worldManifold.points[i];
    cp.normal = worldManifold.normal;
    cp.state = state2[i];
    cp.normalImpulse = manifold->points[i].normalImpulse;
    cp.tangentImpulse = manifold->points[i].tangentImpulse;
  }
}

void TTester::NextLine() { m_textLine += m_InvertedY ? -15 : 15; }

void TTester::DrawText(const std::string& text) {
  if (!m_DrawDebugInfo) return;
  if (m_debugDrawer != nullptr) m_debugDrawer->TextOutASCII(text, 5.0f, float(m_textLine));
  NextLine();
}

void TTester::SetDebugDrawer(IDebugDrawer* drawer) {
  m_debugDrawer = drawer;
  m_world->SetDebugDraw(drawer);
  if (drawer != nullptr) drawer->SetFlags(DebugDrawFlags(*m_settings));
}

void TTester::ShiftOrigin(const b2Vec2& newOrigin) { m_world->ShiftOrigin(newOrigin); }

void TTester::DoResetTest() {
  if (FTesterForm != nullptr) FTesterForm->ResetTest();
}

void TTester::ApplySettings(const TSettings& settings) {
  m_world->SetAllowSleeping(settings.enableSleep);
  m_world->SetWarmStarting(settings.enableWarmStarting);
  m_world->SetContinuousPhysics(settings.enableContinuousPhysics);
  m_world->SetSubStepping(settings.enableSubStepping);
  if (m_debugDrawer != nullptr) m_debugDrawer->SetFlags(DebugDrawFlags(settings));
}
