#include "sim/scene/sailboat_scene.h"

#include <cmath>

#include "sim/collision_category.h"
#include "sim/rope_chain.h"
#include "util/angles.h"
#include "util/units.h"

TSailboatTest::TSailboatTest(TSettings& settings, const IClock* clock)
    : TTester(settings), m_clock(clock) {
  fRudderPosition = 0.5;
  fMainSheetValue = fJibSheetValue = fGenoaSheetValue = fSpiSheetValue = 0.5;
  fShowSailVectors = false;
  bFollowBoat = true;
  SetSailSegmentMaxLength(0.65);
  m_windController.Callback = [this]() {
    return m_Sailboat ? m_Sailboat->ApparentWind() : b2Vec2(0.0f, 0.0f);
  };
  AddController(&m_windController);
  {
    b2BodyDef bd;  // static, no fixture
    m_island = m_world->CreateBody(&bd);
  }
  m_TWD = kPi / 2;
  {
    // The wind indicator: an arrow along its local +y.
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(-10.0f, 0.0f);
    m_WindIndicator = m_world->CreateBody(&bd);
    // The arrow outline (0, 5), (1, 3), (1, 3), (1, -5), (-1, -5), (-1, 3), (-1, 3), (0, 5) holds
    // repeated corners; Box2D welds them into the same convex polygon.
    const b2Vec2 arrow[] = {{0, 5}, {1, 3}, {1, -5}, {-1, -5}, {-1, 3}};
    b2PolygonShape shape;
    shape.Set(arrow, 5);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.filter.categoryBits = kCategoryHull;
    fd.filter.maskBits = kCollidesWithAll;
    fd.restitution = 0.5f;
    fd.density = 1.0f;
    m_WindIndicator->CreateFixture(&fd);
    m_WindIndicator->SetTransform(m_WindIndicator->GetPosition(), float(m_TWD - kPi));
  }
  freeRopeSegments.Clear();
  m_Sailboat = std::make_unique<TSailboat>(m_world.get(), m_debugDrawer,
                                           b2Vec2(kHullStartX, kHullStartY), m_clock);
  m_Sailboat->SetOnDrawVector([this](const b2Vec2& from, const b2Vec2& to, const b2Color& c,
                                     const std::string& t) { DrawVector(from, to, c, t); });
  m_Sailboat->SetOnDrawText([this](const std::string& text, uint32_t argb) {
    if (m_debugDrawer != nullptr) m_debugDrawer->SetDefaultFontColor(argb);
    DrawText(text);
  });
  m_Sailboat->SetOnAutoPilotAction([this](double value) { SetRudderValue(value); });
  m_Sailboat->SetRotationBrake(40.0f);
  // After the wind controller: the boat's held forces and damping in every physics step.
  AddController(m_Sailboat->StepHook());
  m_Sailboat->AddSailsTo(m_windController);
  m_windController.AddSail(&freeRopeSegments);
  // Registered a second time: the free rope receives the wind force twice.
  m_windController.AddSail(&freeRopeSegments);
  freeRopeSegments.SetRopeAsSail();
  trueWind.Set(10.29f, 0.0f);  // 20 knots blowing towards +x
  m_Sailboat->updateWindVectors(trueWind);
  fJibSheetValue = 0.15;
  fMainSheetValue = 0.25;
  resetChronomerters();
}

TSailboatTest::~TSailboatTest() {
  m_controllers.clear();
  m_windController.ClearSails();
  m_Sailboat.reset();
}

double TSailboatTest::GetBowSheetValue() const {
  switch (m_Sailboat->BowSailType()) {
    case bstJib:
      return fJibSheetValue;
    case bstGenoa:
      return fGenoaSheetValue;
    case bstSpi:
      return fSpiSheetValue;
    case bstMainOnly:
      break;
  }
  return 50.0;
}

void TSailboatTest::SetBowSheetValue(double v) {
  switch (m_Sailboat->BowSailType()) {
    case bstJib:
      fJibSheetValue = v;
      break;
    case bstGenoa:
      fGenoaSheetValue = v;
      break;
    case bstSpi:
      fSpiSheetValue = v;
      break;
    case bstMainOnly:
      break;
  }
}

double TSailboatTest::BowSheetArgument() const { return GetBowSheetValue(); }

bool TSailboatTest::getAutopilotEnabled() const { return m_Sailboat->AutoPilot().Enabled(); }

void TSailboatTest::ChangeAutopilotTargetCourse(int aIncr) {
  IAutoPilotControl& ap = m_Sailboat->AutoPilot();
  if (ap.Mode() == apmCourse) {
    double t = ap.TargetCourse() + aIncr;
    if (t >= 360.0) t -= 360.0;
    if (t < 0.0) t += 360.0;
    ap.setCourse(t);
  } else {
    double t = ap.TargetTWA() + aIncr;
    if (t >= 180.0) t -= 360.0;
    if (t < -180.0) t += 360.0;
    ap.setTWA(t);
  }
}

void TSailboatTest::CycleAutopilot() {
  IAutoPilotControl& ap = m_Sailboat->AutoPilot();
  if (!ap.Enabled()) {
    ap.SetMode(apmCourse);
    ap.setCourse(m_Sailboat->State().course);
    ap.SetEnabled(true);
  } else if (ap.Mode() == apmCourse) {
    ap.SetMode(apmTWA);
    ap.setTWA(m_Sailboat->State().signedTWA);
  } else {
    ap.SetEnabled(false);
  }
}

void TSailboatTest::SetAutopilot(int aModeNumber, double aTarget) {
  IAutoPilotControl& ap = m_Sailboat->AutoPilot();
  if (aModeNumber != 1 && aModeNumber != 2) {
    ap.SetEnabled(false);
    return;
  }
  ap.SetMode(aModeNumber == 1 ? apmCourse : apmTWA);
  if (aModeNumber == 1)
    ap.setCourse(aTarget);
  else
    ap.setTWA(aTarget);
  ap.SetEnabled(true);
}

void TSailboatTest::TurnBoat(double aDegrees) {
  const float a = static_cast<float>(-DegToRad(aDegrees));  // the world angle grows anticlockwise
  const b2Vec2 c = m_Sailboat->getBoatPosition();
  const b2Rot q(a);
  for (b2Body* b = GetWorld()->GetBodyList(); b; b = b->GetNext()) {
    if (b == m_island || b == m_WindIndicator || b == m_groundBody || b == m_groundRope) continue;
    b->SetTransform(c + b2Mul(q, b->GetPosition() - c), b->GetAngle() + a);
  }
}

void TSailboatTest::SecondTick() { m_Sailboat->calcPositionalInfo(m_settings->pause); }

void TSailboatTest::getBoatPositionSpeed(double& x, double& y, double& SOG, double& COG) const {
  const b2Vec2 p = m_Sailboat->getBoatPosition();
  x = p.x;
  y = p.y;
  SOG = m_Sailboat->State().speed;
  COG = m_Sailboat->State().course;
}

void TSailboatTest::ReleaseBoat() {
  m_Sailboat->Release();
  m_settings->boatAnchorReleased = true;
}

void TSailboatTest::resetChronomerters() {
  fSailingTimeIni = now();
  fPhysicsTimeAcummulator = 0.0;
}

void TSailboatTest::SetTrueWindFrom(double twsKnots, double twdDeg) {
  const double d = DegToRad(twdDeg);
  const double s = twsKnots * kMetresPerNauticalMile / 3600.0;
  SetTrueWind(b2Vec2(static_cast<float>(-s * std::sin(d)), static_cast<float>(-s * std::cos(d))));
  m_TWD = d;
}

void TSailboatTest::SetTrueWind(const b2Vec2& w) {
  trueWind = w;
  m_Sailboat->updateWindVectors(trueWind);
}

void TSailboatTest::Step(TSettings& settings, double timeStep) {
  fPhysicsTimeAcummulator += timeStep / 86400.0;
  m_Sailboat->updateWindVectors(trueWind);
  m_Sailboat->SetShowSailVectors(fShowSailVectors);
  m_Sailboat->ApplyControlSettings(BowSheetArgument(), fMainSheetValue, fRudderPosition);
  TTester::Step(settings, timeStep);
  if (!settings.pause) {
    if (OnWakeUpdate) {
      const TSailboat::TState st = m_Sailboat->State();
      OnWakeUpdate(st.TWD, st.TWS);
    }
    m_Sailboat->Step(settings, timeStep);
    if (bFollowBoat && m_debugDrawer != nullptr)
      m_debugDrawer->CenterAt(m_Sailboat->getBoatPosition());
  }
  NextLine();
}

void TSailboatTest::SetDebugDrawer(IDebugDrawer* drawer) {
  TTester::SetDebugDrawer(drawer);
  if (m_Sailboat) m_Sailboat->SetDebugDrawer(drawer);
}

void TSailboatTest::BeginContact(b2Contact* contact) {
  const b2Body* a = contact->GetFixtureA()->GetBody();
  const b2Body* b = contact->GetFixtureB()->GetBody();
  const b2Body* hull = m_Sailboat ? m_Sailboat->HullBody() : nullptr;
  if (m_coastlineBody != nullptr && hull != nullptr &&
      ((a == m_coastlineBody && b == hull) || (a == hull && b == m_coastlineBody))) {
    if (OnCrash) OnCrash();
  }
  if (OnBeginContact) OnBeginContact(contact);
}

void TSailboatTest::BuildFreeRope() {
  for (b2Body* b : freeRopeSegments.Segments()) m_world->DestroyBody(b);
  freeRopeSegments.Clear();
  if (m_groundRope != nullptr) m_world->DestroyBody(m_groundRope);
  b2BodyDef bd;
  bd.position.Set(-8.0f, 10.0f);
  m_groundRope = m_world->CreateBody(&bd);
  BuildRopeChain({{-8, 10}, {-7, 9}, {-6, 8}, {-5, 9}, {-4, 10}}, m_world.get(), 0.5, 0.0, 1.0,
                 SailSegmentMaxLength(), 0.1, m_groundRope, nullptr, freeRopeSegments);
}

// ------------------------------------------------------------------ commands

void TSailboatTest::CycleSailSegmentLength() {
  double L = SailSegmentMaxLength() + 0.4;
  if (L > 6.0) L = 0.6;
  SetSailSegmentMaxLength(L);
}

void TSailboatTest::ToggleFollowBoat() { bFollowBoat = !bFollowBoat; }

void TSailboatTest::ToggleJointsDrawn() {
  m_settings->drawJoints = !m_settings->drawJoints;
  if (m_debugDrawer != nullptr) m_debugDrawer->SetFlags(DebugDrawFlags(*m_settings));
}

void TSailboatTest::WeakenWind() { SetTrueWind((1.0f / 1.05f) * trueWind); }

void TSailboatTest::StrengthenWind() { SetTrueWind(1.05f * trueWind); }

void TSailboatTest::TurnWind(bool bBack) {
  const double b = trueWind.Length();
  double c = std::atan2(double(trueWind.x), -double(trueWind.y));
  c += bBack ? -DegToRad(1.0) : DegToRad(1.0);
  SetTrueWind(b2Vec2(float(b * std::sin(c)), float(-b * std::cos(c))));
  m_TWD = c;
  m_WindIndicator->SetTransform(m_WindIndicator->GetPosition(), float(c - kPi));
}

void TSailboatTest::SteerStep(bool bToPort) {
  if (getAutopilotEnabled()) {
    // The keys move the target course in either mode (the autopilot buttons, through
    // ChangeAutopilotTargetCourse, move the wind-angle target in wind-angle mode).
    IAutoPilotControl& ap = m_Sailboat->AutoPilot();
    double t = ap.TargetCourse() + (bToPort ? -1.0 : 1.0);
    if (t >= 360.0) t -= 360.0;
    if (t < 0.0) t += 360.0;
    ap.setCourse(t);
  } else if (bToPort) {
    if (fRudderPosition > 0.02) fRudderPosition -= 0.01;
  } else if (fRudderPosition < 0.98) {
    fRudderPosition += 0.01;
  }
}

void TSailboatTest::TrimMainSheet() {
  if (fMainSheetValue > 0.05) fMainSheetValue -= 0.05;
}

void TSailboatTest::EaseMainSheet() {
  if (fMainSheetValue < 0.95) fMainSheetValue += 0.05;
}

void TSailboatTest::EaseBowSheet() {
  const double v = GetBowSheetValue();
  if (v < 0.98) SetBowSheetValue(v + 0.02);
}

void TSailboatTest::TrimBowSheet() {
  const double v = GetBowSheetValue();
  if (v > 0.02) SetBowSheetValue(v - 0.02);
}

void TSailboatTest::ToggleLiftDragModel() { SetLiftDragFaceModel(!UseLiftDragFaceModel()); }

void TSailboatTest::ShortenOuthaul() {
  const float L = m_Sailboat->getOutHaulLength();
  if (L > 0.05f) m_Sailboat->SetOutHaulLength(L - 0.05f);
}

void TSailboatTest::LengthenOuthaul() {
  const float L = m_Sailboat->getOutHaulLength();
  if (L < 2.0f) m_Sailboat->SetOutHaulLength(L + 0.05f);
}

void TSailboatTest::ToggleSailVectors() { fShowSailVectors = !fShowSailVectors; }

void TSailboatTest::NudgeBoatSpeed(bool bFaster) {
  TSailboat& boat = *m_Sailboat;
  const double speed = boat.State().speed;
  if (!bFaster && speed > 0.0) boat.SetLogSpeed(speed - 0.5);
  if (bFaster && speed < 20.0) boat.SetLogSpeed(speed + 0.5);
  boat.updateWindVectors(trueWind);
}

void TSailboatTest::ChangeRopeSegmentLength(bool bLonger) {
  double L = SailSegmentMaxLength();
  if (bLonger && L < 4.0) L += 0.2;
  if (!bLonger && L > 0.6) L -= 0.2;
  SetSailSegmentMaxLength(L);
  BuildFreeRope();
}

void TSailboatTest::DrawVector(const b2Vec2& from, const b2Vec2& to, const b2Color& c,
                               const std::string& t) {
  if (m_debugDrawer == nullptr) return;
  m_debugDrawer->DrawSegment(from, to, c);
  const b2Vec2 d = to - from;
  const float len = d.Length() / 30.0f;
  const float a = std::atan2(d.y, d.x);
  for (float s : {1.0f, -1.0f}) {
    const float h = a + b2_pi + s * b2_pi / 4.0f;  // backwards from the tip, at +-45 degrees
    m_debugDrawer->DrawSegment(to, to + len * b2Vec2(std::cos(h), std::sin(h)), c);
  }
  m_debugDrawer->DrawSmallText(to, t, c);
}

void TSailboatTest::RenderToCanvas(const TSettings& /*settings*/) {
  if (m_debugDrawer == nullptr) return;
  const b2Color white(1, 1, 1);
  for (b2Body* b : freeRopeSegments.Segments()) {
    if (const b2EdgeShape* e = SegmentEdge(b))
      m_debugDrawer->DrawSegment(b->GetWorldPoint(e->m_vertex1), b->GetWorldPoint(e->m_vertex2),
                                 white);
  }
  m_Sailboat->RenderToCanvas(*m_debugDrawer, fShowSailVectors);
}
