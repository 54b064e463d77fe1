#include "sim/sailboat.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "sim/collision_category.h"
#include "sim/rope_chain.h"
#include "sim/settings.h"
#include "sim/surface_face_force.h"
#include "util/angles.h"
#include "util/units.h"

namespace {

// Real soft sails reach lift coefficients of 1.5 to 1.8 before they stall; thin-airfoil theory
// on a deep whole-sail camber would give about 5.
constexpr double kSailMaxLift = 1.5;

// The whole-sail estimate's force is the lift and drag of its chord divided by this. At a third
// of the segments' scale a trimmed sail lost two thirds of its force the moment the estimate was
// trusted: upwind the boat made 4 knots at 40 degrees in 15 knots of wind (real boats 6.2).
constexpr double kWholeSailShare = 2.0;

// Hull drag, N per (m/s)^2, below 12 knots or on the wind, and planing off it. Most of a hull's
// resistance at low speed is skin friction, which is small; wave making rises steeply towards hull
// speed (kHullWaveRise times the friction there). With a tenfold friction the boat made 0.6 of a
// real one's speed in 6 knots of wind.
constexpr double kHullDragDisplacing = 3.0;
constexpr double kHullDragPlaning = 2.1;
constexpr double kHullWaveRise = 6.0;

// Pinching (TWA under 40) raises the drag by a tenth per degree, at most by this factor: unbounded
// it reached five times head to wind and stopped the boat dead in every tack.
constexpr double kPinchDragLimit = 1.5;

// How fast a bow sail's car makes for the leeward end of its slide, m/s.
constexpr float kCarLeadSpeed = 0.5f;

std::vector<b2Vec2> Placed(const b2Vec2& origin, const std::vector<b2Vec2>& table) {
  std::vector<b2Vec2> out;
  out.reserve(table.size());
  for (const b2Vec2& p : table) out.push_back(origin + p);
  return out;
}

b2Body* MakeBody(b2World* w, b2BodyType type, const b2Vec2& pos) {
  b2BodyDef bd;
  bd.type = type;
  bd.position = pos;
  return w->CreateBody(&bd);
}

b2Fixture* AddFixture(b2Body* b, const b2Shape& shape, uint16 category, uint16 mask,
                      float restitution, float density) {
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.filter.categoryBits = category;
  fd.filter.maskBits = mask;
  fd.restitution = restitution;
  fd.density = density;
  return b->CreateFixture(&fd);
}

// A spar's polygon body at the hull's position plus its offset.
b2Body* MakeSpar(b2World* w, const b2Vec2& hullPos, const TSparDef& spar, uint16 category,
                 uint16 mask) {
  b2Body* b = MakeBody(w, b2_dynamicBody, hullPos + spar.offset);
  b2PolygonShape shape;
  shape.Set(spar.outline.data(), static_cast<int32>(spar.outline.size()));
  AddFixture(b, shape, category, mask, spar.restitution, spar.density);
  return b;
}

b2Body* MakeCar(b2World* w, const b2Vec2& pos, const TSailboatDef& def) {
  b2Body* b = MakeBody(w, b2_dynamicBody, pos);
  b2PolygonShape box;
  box.SetAsBox(def.carHalfSize, def.carHalfSize);
  AddFixture(b, box, kCategoryCar, kCollidesWithNothing, def.carRestitution, def.carDensity);
  return b;
}

// The slide axis is world x at build time, when the hull's angle is still 0, so it becomes the
// hull's own crosswise axis and turns with it. The limits count from the car's starting place.
b2PrismaticJoint* MakeSlide(b2World* w, b2Body* hull, b2Body* car, float limit,
                            float maxMotorForce) {
  b2PrismaticJointDef jd;
  jd.Initialize(hull, car, car->GetPosition(), b2Vec2(1.0f, 0.0f));
  jd.enableLimit = true;
  jd.lowerTranslation = -limit;
  jd.upperTranslation = limit;
  // The car slides under load only.
  jd.enableMotor = true;
  jd.motorSpeed = 0.0f;
  // A motor with target speed 0 acts as friction: the car stays put until the load along the slide
  // exceeds this force.
  jd.maxMotorForce = maxMotorForce;
  return static_cast<b2PrismaticJoint*>(w->CreateJoint(&jd));
}

b2DistanceJoint* MakeSheet(b2World* w, b2Body* car, b2Body* lastSegment, float startLength) {
  // A chain that built nothing has no segment to tie to. The null sheet is accepted by
  // SetRopeLength and getSheetLength.
  if (lastSegment == nullptr) return nullptr;
  float L = 0.0f;
  if (const b2EdgeShape* e = SegmentEdge(lastSegment)) L = (e->m_vertex2 - e->m_vertex1).Length();
  return CreateRope(w, car, b2Vec2(0.0f, 0.0f), lastSegment, b2Vec2(0.0f, -L / 2.0f), startLength);
}

// Builds the chain with its table's origin at origin + the chain's offset, its head joined to
// the hull; returns the last segment (null when nothing was built).
b2Body* BuildSailChain(b2World* w, b2Body* hull, const b2Vec2& origin, const TSailChainDef& chain,
                       TZelSail& target) {
  // A chain without its own maximum takes the program-wide one as it stands now; later changes do
  // not re-cut a chain that is already built.
  const double seg = chain.maxSegmentLength > 0 ? chain.maxSegmentLength : SailSegmentMaxLength();
  BuildRopeChain(Placed(origin + chain.offset, chain.points), w, chain.tension, chain.friction,
                 chain.density, seg, chain.tolerance, hull, nullptr, target);
  return target.Last();
}

struct TBowSailParts {
  b2Body* sail;  // the chain's last segment
  b2Body* car;
  b2PrismaticJoint* slide;
  b2DistanceJoint* sheet;
};

// A bow sail's chain, then its car, the car's slide and the sheet from the car to the clew.
TBowSailParts BuildBowSail(b2World* w, b2Body* hull, const b2Vec2& hullPos, const TSailboatDef& def,
                           const TBowSailDef& sail, TZelSail& target) {
  // The chain comes first because the sheet is tied to its last segment; the sail and sheet
  // members are null when no chain was built.
  TBowSailParts parts;
  parts.sail = BuildSailChain(w, hull, hullPos, sail.chain, target);
  parts.car = MakeCar(w, hullPos + sail.carOffset, def);
  parts.slide = MakeSlide(w, hull, parts.car, sail.slideLimit, def.slideMaxMotorForce);
  parts.sheet = MakeSheet(w, parts.car, parts.sail, def.sheetStartLength);
  return parts;
}

TSailboatDef DefAt(const b2Vec2& hullStart) {
  TSailboatDef def;
  def.hullStart = hullStart;
  return def;
}

// Signed angle from a to b, degrees in (-180, 180].
double AngleBetween(const b2Vec2& a, const b2Vec2& b) {
  // The two atan2 arguments are the cross and dot products. Both scale with the vectors' lengths,
  // so neither vector needs to be normalised.
  return RadToDeg(
      std::atan2(double(a.x) * b.y - double(a.y) * b.x, double(a.x) * b.x + double(a.y) * b.y));
}

// Direction a wind vector comes from, degrees [0, 360); 270 for a wind blowing towards +x.
double WindFromDirection(const b2Vec2& w) {
  double d = -RadToDeg(std::atan2(double(w.y), double(w.x)));
  // After this fold, subtracting 90 turns the angle into a compass bearing. A wind of (0, -1) has
  // d = 90 and so comes from 0, dead ahead of a hull at angle 0.
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  d -= 90.0;
  if (d < 0.0) d += 360.0;
  return d;
}

std::string Format(const char* pattern, double v) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, v);
  std::string s(text);
  // Patterns such as "%4.0f" pad short numbers with spaces; these are cut off so that the label
  // starts at its first digit or sign.
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

double SheetLength(const TSheetRange& range, double s) {
  // Blends geometrically between the two ends: s = 1 gives A, s = 0 gives B, and with A = 8 and B
  // = 2 the middle s = 0.5 gives 4. Equal steps of s thus change the length by equal ratios. Both
  // A and B must be positive.
  return range.A * std::exp(-std::log(range.A / range.B) * (1.0 - s));
}

double HullSpeed() {
  const double lwlFeet = kWaterlineLength / 0.3048;
  // The usual displacement-hull rule takes the waterline in feet and gives knots, so units are
  // converted on the way in and out. A 7.62 m waterline is 25 ft, which gives 6.7 knots before the
  // conversion to m/s.
  return 1.34 * std::sqrt(lwlFeet) / kKnotsPerMetrePerSecond;
}

double HullWaveFactor(double speed) {
  const double r = speed / HullSpeed();
  return 1.0 + kHullWaveRise * r * r * r * r;
}

double RudderServoSpeed(double e) {
  // The error e is actual minus target angle in radians, and the returned speed has the opposite
  // sign so that the rudder turns back. It slows as the error shrinks: 4 degrees gives -0.3, while
  // -4 degrees gives 0.2.
  const double c = RadToDeg(std::fabs(e));
  // The thresholds differ between the two directions.
  if (e > 0.0) {
    if (c < 3.0) return -0.2;
    if (c < 5.0) return -0.3;
    if (c < 10.0) return -0.7;
    if (c < 15.0) return -1.0;
    return -1.2;
  }
  if (e < 0.0) {
    if (c < 5.0) return 0.2;
    if (c < 10.0) return 0.3;
    if (c < 15.0) return 0.7;
    if (c < 20.0) return 1.0;
    return 1.2;
  }
  return 0.0;
}

bool SolveHeelEquilibrium(double M, double& theta) {
  const double R = kRightingCoefficient;
  double t = 0.0;
  for (int i = 0; i < 10; ++i) {
    const double d = R * std::cos(t) + M * std::sin(t);
    if (std::fabs(d) < 1e-10) return false;
    const double next = t - (R * std::sin(t) - M * std::cos(t)) / d;
    if (std::fabs(next - t) <= 1e-7 * std::fabs(next)) {
      theta = next;
      return true;
    }
    t = next;
  }
  return false;
}

TSailboat::TSailboat(b2World* aWorld, IDebugDrawer* adebugDrawer, const b2Vec2& hullStart,
                     const IClock* clock)
    : TSailboat(aWorld, adebugDrawer, DefAt(hullStart), clock) {}

TSailboat::TSailboat(b2World* aWorld, IDebugDrawer* adebugDrawer, const TSailboatDef& def,
                     const IClock* clock)
    : m_debugDrawer(adebugDrawer), m_world(aWorld), m_clock(clock) {
  const b2Vec2& H = def.hullStart;
  const TDateTime t = now();
  m_positionReference.lkpPosTime = t;
  m_positionReference.posTime = t;
  m_positionReference.lkpLat = m_positionReference.lat = m_positionReference.drLat = def.startLat;
  m_positionReference.lkplon = m_positionReference.lon = m_positionReference.drLon = def.startLon;
  // The reference world position is where the hull starts: a reference at the world origin
  // would move the boat (and its odometer) by the hull's start offset at the first update.
  m_positionReference.b2DPosition = H;
  m_KeelForceAvg = std::make_unique<TExponentialMovingAverageVector>(def.forceAverageWindow);
  m_RudderForceAvg = std::make_unique<TExponentialMovingAverageVector>(def.forceAverageWindow);
  m_ForceSumAvg = std::make_unique<TExponentialMovingAverageVector>(def.forceAverageWindow);
  m_HeelAngleAvg = std::make_unique<TExponentialMovingAverageVector>(def.heelAverageWindow);
  m_BowSailType = bstJib;
  GenoaSailSegments.fInUse = false;
  SpiSailSegments.fInUse = false;
  m_RotationBreakCheat = 0.0f;

  b2World* w = m_world;
  m_boatHull = MakeBody(w, b2_dynamicBody, H);
  {
    b2PolygonShape bow, stern;
    bow.Set(def.hullBow.data(), static_cast<int32>(def.hullBow.size()));
    stern.Set(def.hullStern.data(), static_cast<int32>(def.hullStern.size()));
    AddFixture(m_boatHull, bow, kCategoryHull, kHullMask, def.hullRestitution, def.hullDensity);
    AddFixture(m_boatHull, stern, kCategoryHull, kHullMask, def.hullRestitution, def.hullDensity);
  }
  // Mast, welded at its position.
  m_mast = MakeBody(w, b2_dynamicBody, m_boatHull->GetPosition() + def.mastOffset);
  {
    b2CircleShape circle;
    circle.m_radius = def.mastRadius;
    AddFixture(m_mast, circle, kCategoryMast, kRigMask, def.mastRestitution, def.mastDensity);
    b2WeldJointDef jd;
    jd.Initialize(m_boatHull, m_mast, m_mast->GetPosition());
    w->CreateJoint(&jd);
  }
  // Boom, hinged to the mast (gooseneck).
  m_boom = MakeSpar(w, m_boatHull->GetPosition(), def.boom, def.sparCategory, def.sparMask);
  {
    b2RevoluteJointDef jd;
    jd.Initialize(m_mast, m_boom, m_boom->GetPosition());
    jd.enableLimit = true;
    jd.lowerAngle = -def.boomSwingLimit;
    jd.upperAngle = def.boomSwingLimit;
    jd.collideConnected = false;
    w->CreateJoint(&jd);
  }
  // Bowsprit, welded.
  m_bowsprit = MakeSpar(w, m_boatHull->GetPosition(), def.bowsprit, def.sparCategory, def.sparMask);
  {
    b2WeldJointDef jd;
    jd.Initialize(m_boatHull, m_bowsprit, m_bowsprit->GetPosition());
    w->CreateJoint(&jd);
  }
  // Rudder, turned by the joint motor (servo in ApplyControlSettings).
  m_rudder = MakeSpar(w, m_boatHull->GetPosition(), def.rudder, def.sparCategory, def.sparMask);
  {
    b2RevoluteJointDef jd;
    jd.Initialize(m_boatHull, m_rudder, m_boatHull->GetPosition() + def.rudderHinge);
    jd.referenceAngle = 0.0f;
    jd.enableLimit = true;
    jd.lowerAngle = -def.rudderLimit;
    jd.upperAngle = def.rudderLimit;
    jd.enableMotor = true;
    jd.motorSpeed = 0.0f;
    jd.maxMotorTorque = def.rudderMaxTorque;
    jd.collideConnected = false;
    m_rudderCtrlJt = static_cast<b2RevoluteJoint*>(w->CreateJoint(&jd));
  }
  const b2Vec2 hullPos = m_boatHull->GetPosition();
  const TBowSailParts jib = BuildBowSail(w, m_boatHull, hullPos, def, def.jib, jibSailSegments);
  m_jibSail = jib.sail;
  m_jibTravellerCar = jib.car;
  m_jibTravellerJt = jib.slide;
  m_jibSheet = jib.sheet;
  const TBowSailParts genoa =
      BuildBowSail(w, m_boatHull, hullPos, def, def.genoa, GenoaSailSegments);
  m_GenoaSail = genoa.sail;
  m_GenoaTravellerCar = genoa.car;
  m_GenoaTravellerJt = genoa.slide;
  m_GenoaSheet = genoa.sheet;
  const TBowSailParts spi = BuildBowSail(w, m_boatHull, hullPos, def, def.spi, SpiSailSegments);
  m_SpiSail = spi.sail;
  m_SpiTravellerCar = spi.car;
  m_SpiTravellerJt = spi.slide;
  m_SpiSheet = spi.sheet;
  // Main, its outhaul to the boom's end and the main sheet.
  m_mainSail = BuildSailChain(w, m_boatHull, m_mast->GetPosition(), def.main, mainSailSegments);
  if (m_mainSail != nullptr) {
    b2DistanceJointDef jd;
    jd.Initialize(m_boom, m_mainSail, m_boom->GetPosition() + def.boomOuthaulPoint,
                  m_mainSail->GetWorldCenter());
    jd.collideConnected = false;
    m_mainOutHaul = static_cast<b2DistanceJoint*>(w->CreateJoint(&jd));
  }
  m_mainSheet = CreateRope(w, m_boom, def.boomSheetPoint, m_boatHull, def.mainSheetHullPoint,
                           def.sheetStartLength);
  mainSailSegments.SetRopeAsSail();
  jibSailSegments.SetRopeAsSail(kBowSailMask);
  GenoaSailSegments.SetRopeAsSail(kBowSailMask);
  SpiSailSegments.SetRopeAsSail(kBowSailMask);
  // Windsock.
  m_biruta = BuildSailChain(w, m_boatHull, hullPos, def.windsock, birutaSegments);
  birutaSegments.SetSailAsFlag();
  // The anchor: the moored boat can only swing, slowly.
  m_groundBoat = MakeBody(w, b2_staticBody, hullPos);
  {
    b2RevoluteJointDef jd;
    jd.Initialize(m_boatHull, m_groundBoat, m_boatHull->GetPosition());
    jd.enableMotor = true;
    jd.motorSpeed = 0.0f;
    jd.maxMotorTorque = def.anchorMaxTorque;
    jd.collideConnected = false;
    m_boatGroundJt = static_cast<b2RevoluteJoint*>(w->CreateJoint(&jd));
  }
  UseBowSailBodies();
  updateWindVectors(b2Vec2(0.0f, 0.0f));
  m_AutoPilot = std::make_unique<TAutoPilot>(m_clock);
  SetOutHaulLength(def.outhaulLength);
}

TSailboat::~TSailboat() = default;

void TSailboat::updateWindVectors(const b2Vec2& aTrueWind) {
  trueWind = aTrueWind;
  // The boat's velocity is taken along its heading, without leeway, at the speed measured by the
  // last Step. Heading +y at 3 m/s into a wind of (0, -5) gives an apparent wind of (0, -8).
  apparentWind = trueWind - static_cast<float>(boatSpeed) * getBoatSpeedVector();
}

void TSailboat::ApplyControlSettings(double jibSett, double mainSett, double rudderSet) {
  switch (m_BowSailType) {
    case bstJib:
      SetRopeLength(m_jibSheet, float(SheetLength(kJibSheetRange, jibSett)));
      break;
    case bstGenoa:
      SetRopeLength(m_GenoaSheet, float(SheetLength(kGenoaSheetRange, jibSett)));
      break;
    case bstSpi:
      SetRopeLength(m_SpiSheet, float(SheetLength(kSpiSheetRange, jibSett)));
      break;
    case bstMainOnly:
      break;
  }
  SetRopeLength(m_mainSheet, float(SheetLength(kMainSheetRange, mainSett)));
  LeadBowSheetToLeeward();
  const double tau = RudderTargetAngle(rudderSet);
  const double e = (double(m_rudder->GetAngle()) - m_boatHull->GetAngle() -
                    m_rudderCtrlJt->GetReferenceAngle()) -
                   tau;
  m_rudderCtrlJt->SetMotorSpeed(static_cast<float>(RudderServoSpeed(e)));
}

void TSailboat::LeadBowSheetToLeeward() {
  // A bow sail is trimmed on its leeward sheet, the windward one left slack: the car of the sail in
  // use makes for the leeward end of its slide, still held by no more than the slide's force. A car
  // that only slid under load stayed on the centreline whenever the clew started right ahead of it
  // (the sheet pulled it fore and aft, not across): the same trim then sailed 7.5 knots at one frame
  // rate and 6.7 at another, and a sheet a hundredth different flipped between the two.
  b2PrismaticJoint* slide = nullptr;
  switch (m_BowSailType) {
    case bstJib:
      slide = m_jibTravellerJt;
      break;
    case bstGenoa:
      slide = m_GenoaTravellerJt;
      break;
    case bstSpi:
      slide = m_SpiTravellerJt;
      break;
    case bstMainOnly:
      break;
  }
  if (slide == nullptr) return;
  // Wind from starboard (positive signed TWA): leeward is to port, the slide's negative end.
  const float toLeeward = signedTWA > 0.0 ? -kCarLeadSpeed : (signedTWA < 0.0 ? kCarLeadSpeed : 0.0f);
  slide->SetMotorSpeed(toLeeward);
}

// The result is a unit vector along the bow and holds no speed; callers multiply it by boatSpeed
// where they need a velocity. Angle 0 gives (0, 1), and a quarter turn counterclockwise gives (-1,
// 0).
b2Vec2 TSailboat::getBoatSpeedVector() const {
  const float a = m_boatHull->GetAngle();
  return b2Vec2(-std::sin(a), std::cos(a));
}

b2Vec2 TSailboat::getBoatSpeedVersor() const {
  b2Vec2 h = getBoatSpeedVector();
  h.Normalize();
  return h;
}

const TZelSail* TSailboat::CurrentBowSail() const {
  switch (m_BowSailType) {
    case bstJib:
      return &jibSailSegments;
    case bstGenoa:
      return &GenoaSailSegments;
    case bstSpi:
      return &SpiSailSegments;
    default:
      return nullptr;
  }
}

TZelSail* TSailboat::CurrentBowSail() {
  return const_cast<TZelSail*>(std::as_const(*this).CurrentBowSail());
}

void TSailboat::AddSailsTo(TSailboatWindController& controller) {
  for (TZelSail* sail : {&jibSailSegments, &mainSailSegments, &GenoaSailSegments,
                         &SpiSailSegments, &birutaSegments})
    controller.AddSail(sail);
}

void TSailboat::solveHeel() {
  const b2Vec2 h = getBoatSpeedVector();
  b2Vec2 side = mainSailSegments.fSidewaysForce;
  if (const TZelSail* bow = CurrentBowSail()) side += bow->fSidewaysForce;
  const double S = side.Length();
  const b2Vec2 F = mainSailSegments.SumF;
  const double cross = double(h.x) * F.y - double(h.y) * F.x;
  const double sigma = cross > 0.0 ? 1.0 : (cross < 0.0 ? -1.0 : 0.0);
  const b2Vec2 n(-h.y, h.x);
  const double K = std::fabs(b2Dot(m_KeelForce, n));
  // Lever arms: 4 m for the sails' side force, 2 m for the keel's.
  const double M = 4.0 * S + 2.0 * K;
  double theta = 0.0;
  if (SolveHeelEquilibrium(M, theta)) {
    m_HeelNotFound = false;
    // The heel is the equilibrium angle itself: halved, a boat close reaching in 15 knots heeled
    // 5 to 8 degrees where real ones heel 15 to 25.
    m_HeelAngle = -sigma * std::fabs(theta) * 180.0 / kPi;
    if (m_HeelAngle > 90.0) m_HeelAngle = 90.0;
    if (m_HeelAngle < -90.0) m_HeelAngle = -90.0;
    m_HeelAngleAvg->AddPt(b2Vec2(static_cast<float>(m_HeelAngle), 0.0f));
  } else {
    m_HeelNotFound = true;
    m_HeelAngle = -90.0 * sigma;
    if (m_OnDrawText) m_OnDrawText("Heel angle Not Found", ColorToARGB(b2Color(0.7f, 0.7f, 0.2f)));
  }
}

void TSailboat::calcSailForces_ThinAirfoilTheory(const std::string& aSailname, TZelSail& sail,
                                                 const TSettings& settings, b2Vec2& aChord,
                                                 float& aCamber, float& alfa) {
  const int count = sail.Count();
  if (count < 3) return;
  const b2EdgeShape* e0 = SegmentEdge(sail.getSegment(0));
  const b2EdgeShape* e1 = SegmentEdge(sail.getSegment(count - 1));
  if (e0 == nullptr || e1 == nullptr) return;
  const b2Vec2 P0 = sail.getSegment(0)->GetWorldPoint(e0->m_vertex1);
  const b2Vec2 P1 = sail.getSegment(count - 1)->GetWorldPoint(e1->m_vertex2);
  const b2Vec2 C = P1 - P0;
  const double c = C.Length();
  b2Vec2 Chat = C;
  if (c >= kVectorEpsilon) Chat = (1.0f / float(c)) * C;
  const b2Vec2 A = apparentWind;
  const double aLen = A.Length();
  b2Vec2 Ahat = A;
  if (aLen >= kVectorEpsilon) Ahat = (1.0f / float(aLen)) * A;
  // Rounding can push the cosine just past 1; the angle is then 0, not NaN.
  const double cosAlpha = std::clamp(double(b2Dot(Chat, Ahat)), -1.0, 1.0);
  const double alpha = std::acos(cosAlpha);
  // A sail draws when the wind reaches it on its windward face; backed (the wind on its leeward
  // face, or along the chord as it luffs) the angle of attack is negative.
  const double turn = double(Ahat.x) * Chat.y - double(Ahat.y) * Chat.x;
  const bool backed = signedTWA >= 0.0 ? turn <= 0.0 : turn >= 0.0;
  // Camber: the deepest inner segment centre from the chord.
  double hMax = 0.0, tMax = 0.0;
  for (int i = 1; i <= count - 2; ++i) {
    const b2Vec2 p = sail.getSegment(i)->GetWorldCenter();
    double t = 0.0;
    if (c > 0.0) t = std::clamp(double(b2Dot(p - P0, C)) / (c * c), 0.0, 1.0);
    const b2Vec2 foot = P0 + float(t) * C;
    const double d = (p - foot).Length();
    if (d > hMax) {
      hMax = d;
      tMax = t;
    }
  }
  const double kappa = c == 0.0 ? 0.0 : hMax / c;
  const double CL = std::min(2.0 * kPi * (alpha + 2.0 * kappa), kSailMaxLift);
  const double Q = 0.9 * aLen * aLen * c;
  const double lift = CL * Q / kWholeSailShare;
  const b2Vec2 liftDir = signedTWA >= 0.0 ? b2Vec2(Ahat.y, -Ahat.x) : b2Vec2(-Ahat.y, Ahat.x);
  const double CD = CL * CL / (3.0 * kPi) + 0.025;
  const double drag = CD * Q / kWholeSailShare;
  const double hHeel = std::cos(sail.fHeelAngle);
  sail.SumF_TAT = float(lift * hHeel) * liftDir + float(drag * hHeel) * Ahat;
  sail.fAirfoilAlfa = static_cast<float>(backed ? -RadToDeg(alpha) : RadToDeg(alpha));
  sail.fAirfoilCamber = static_cast<float>(kappa);
  sail.fUxCamber = static_cast<float>(tMax);
  sail.fSailChord = C;
  sail.fTAeroCalculatorType = settings.useThinAirfoilTheory ? acThinAirfoilTheory : acTable;
  aChord = C;
  aCamber = sail.fAirfoilCamber;
  alfa = sail.fAirfoilAlfa;
  if (settings.showCamber) {
    const b2Color camberColor(0.4f, 0.6f, 0.75f);
    if (m_ShowSailVectors && m_debugDrawer != nullptr)
      m_debugDrawer->DrawSegment(P0, P1, camberColor);
    if (m_OnDrawText) {
      char text[160];
      std::snprintf(text, sizeof text, " c:%4.1f \xC6\x90:%3.0f x:%3.0f a:%3.0f L:%3.0f", c,
                    kappa * 100.0, tMax * 100.0, RadToDeg(alpha), lift);
      m_OnDrawText(aSailname + text, ColorToARGB(camberColor));
    }
  }
}

void TSailboat::Step(const TSettings& settings, double /*timeStep*/) {
  // AddForce only appends, so without this the forces of earlier frames would pile up on the new
  // ones.
  m_HeldLoads.Clear();
  solveHeel();
  TZelSail* bow = CurrentBowSail();
  const double heelRad = DegToRad(m_HeelAngle);
  // Both sails need the new heel before their forces are worked out, because lift and drag are
  // scaled by its cosine.
  mainSailSegments.fHeelAngle = heelRad;
  if (bow) bow->fHeelAngle = heelRad;
  b2Vec2 chord;
  float camber, alfa;
  calcSailForces_ThinAirfoilTheory("main", mainSailSegments, settings, chord, camber, alfa);
  if (bow) {
    const char* name =
        m_BowSailType == bstJib ? "jib" : (m_BowSailType == bstGenoa ? "genoa" : "spi");
    calcSailForces_ThinAirfoilTheory(name, *bow, settings, chord, camber, alfa);
  }
  mainSailSegments.combineForcesTableTAT();
  mainSailSegments.ApplyBonusForceToSails(m_HeldLoads);
  if (bow) {
    bow->combineForcesTableTAT();
    bow->ApplyBonusForceToSails(m_HeldLoads);
  }
  const b2Vec2 boatVec = float(boatSpeed) * getBoatSpeedVector();
  mainSailSegments.memoiseForceProjections(boatVec);
  if (bow) bow->memoiseForceProjections(boatVec);
  // The instruments must come before ApplyForcesToBoat, which reads TWA for the hull drag.
  // signedTWA, set here as well, decides the lift side in the next Step.
  UpdateInstruments();
  ApplyForcesToBoat();
  if (m_AutoPilot->Enabled()) {
    // The autopilot's rudder setting is only handed to the callback. Nothing here turns the
    // rudder; that happens through ApplyControlSettings.
    const double v = m_AutoPilot->getRudderSetting(boatCourse, boatSpeed, TWD);
    if (m_OnAutoPilotAction) m_OnAutoPilotAction(v);
  }
}

void TSailboat::ApplyForcesToBoat() {
  const b2Vec2 v = m_boatHull->GetLinearVelocity();
  boatSpeed = v.Length();
  const b2Vec2 h = getBoatSpeedVector();
  keelAngle = 180.0 - std::fabs(AngleBetween(v, -h));
  const float kh = static_cast<float>(std::cos(DegToRad(m_HeelAngle)));
  const b2Vec2 flow = -v;
  const TLiftDragTable& foil = FoilLiftDragTable();
  // Keel: a foil along the hull's centreline, (0, -1) to (0, 1.5).
  m_KeelForce = kh * EdgeFaceForces(b2Vec2(0.0f, -1.0f), b2Vec2(0.0f, 1.5f), foil, 1000.0, flow,
                                    m_boatHull->GetTransform());
  m_KeelForcePos = m_boatHull->GetPosition() + (1.0f / 3.0f) * h;
  m_HeldLoads.AddForce(m_boatHull, m_KeelForce, m_KeelForcePos);
  // Rudder: (0, 0) to (0, 0.5) in the rudder's frame, in the hull's flow.
  m_RudderForce = kh * EdgeFaceForces(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.5f), foil, 1000.0, flow,
                                      m_rudder->GetTransform());
  m_RudderForcePos = m_rudder->GetPosition() - (1.0f / 7.0f) * h;
  m_HeldLoads.AddForce(m_rudder, m_RudderForce, m_RudderForcePos);
  // Hull drag: quadratic in speed with the wave-making rise towards hull speed, lower when planing
  // off the wind, higher when pinching close to the wind and when moving sideways.
  const double speed = v.Length();
  b2Vec2 u(0.0f, 0.0f);
  if (speed >= kVectorEpsilon) u = (1.0f / float(speed)) * v;
  const double C = (speed * kKnotsPerMetrePerSecond <= 12.0 || TWA <= 100.0) ? kHullDragDisplacing
                                                                              : kHullDragPlaning;
  double k = -C * speed * speed * HullWaveFactor(speed);
  if (TWA < 40.0) k *= std::min(1.0 + (40.0 - TWA) / 10.0, kPinchDragLimit);
  k *= 1.0 + 2.0 * std::sin(DegToRad(keelAngle));
  m_HullDrag = float(k) * u;
  m_HullDragPos = m_boatHull->GetPosition();
  m_HeldLoads.AddForce(m_boatHull, m_HullDrag, m_HullDragPos);
}

// Has to run before every world step, not once per frame. Damping and cheats are impulses worked
// out afresh from the hull's present spin, so their total effect depends on the number of steps.
void TSailboat::ApplyStepLoads() {
  m_HeldLoads.Apply();
  ApplyRotationDamping();
  ApplyCheats();
}

void TSailboat::ApplyRotationDamping() {
  // Rotation damping, with the hull's inertia about its centre of mass (GetInertia is about the
  // body origin).
  const b2Vec2 lc = m_boatHull->GetLocalCenter();
  const float I = m_boatHull->GetInertia() - m_boatHull->GetMass() * b2Dot(lc, lc);
  // The impulse takes 3 percent off the hull's spin in each call: 1 rad/s becomes 0.97. The
  // strength therefore depends on how many steps are made per second.
  m_boatHull->ApplyAngularImpulse(-0.03f * I * m_boatHull->GetAngularVelocity(), true);
}

void TSailboat::ApplyCheats() {
  if (m_RotationBreakCheat == 0.0f) return;
  const float w = m_boatHull->GetAngularVelocity();
  // Below this rate of turn nothing is done. Above it a fixed impulse acts against the turn,
  // whatever its speed.
  if (std::fabs(w) >= 0.15f) {
    m_boatHull->ApplyAngularImpulse(w > 0.0f ? -m_RotationBreakCheat : m_RotationBreakCheat, true);
  }
}

void TSailboat::calcPositionalInfo(bool paused) {
  TSailboatPositionReference& r = m_positionReference;
  const TDateTime t = now();
  // Without elapsed time there is nothing to add, and at a pole the cosine used for the longitude
  // would reach 0 and break the division.
  if (t - r.posTime <= 0.0 || std::fabs(r.lat) >= 90.0) return;
  const b2Vec2 p = m_boatHull->GetPosition();
  const double dx = double(p.x) - r.b2DPosition.x;
  const double dy = double(p.y) - r.b2DPosition.y;
  r.odoAcumulator += std::sqrt(dx * dx + dy * dy);
  // A degree of longitude shrinks with the cosine of the latitude. At 60 degrees the cosine is
  // 0.5, so the same distance east changes the longitude twice as much as at the equator.
  const double c = std::cos(DegToRad(r.lat));
  r.posTime = t;
  r.lat += dy / kMetresPerDegree;
  r.lon -= dx / (kMetresPerDegree * c);  // east lowers the west-positive longitude
  // The next call measures from here, so each stretch is counted once. The hull's moves are
  // followed even while paused; only the track point is left out.
  r.b2DPosition = p;
  if (paused) return;
  if (!IsMoored()) {
    TSailboatPosition item;
    item.posTime = r.posTime;
    item.Lat = r.lat;
    item.Lon = r.lon;
    item.boatSpeedVersor = getBoatSpeedVersor();
    item.boatspeed = getBoatSpeedVector();
    m_pointHistory.push_back(item);
  }
}

void TSailboat::UpdateInstruments() {
  AWS = apparentWind.Length() * kKnotsPerMetrePerSecond;
  TWS = trueWind.Length() * kKnotsPerMetrePerSecond;
  AWD = WindFromDirection(apparentWind);
  TWD = WindFromDirection(trueWind);
  // Box2D angles grow counterclockwise and compass courses clockwise, hence the minus. The body's
  // angle is not wrapped after full turns, so fmod removes them: an angle of pi / 2 becomes course
  // 270.
  double a = -double(m_boatHull->GetAngle());
  a = std::fmod(a, 2.0 * kPi);
  if (a < 0.0) a += 2.0 * kPi;
  boatCourse = RadToDeg(a);
  // A tiny negative angle plus 2 pi can round to a full circle, which has to read as 0.
  if (boatCourse >= 360.0) boatCourse -= 360.0;
  // TWD is where the wind comes from, so this value is the direction it blows towards: TWD 30
  // gives 210.
  TWDfrom = TWD + 180.0;
  if (TWDfrom > 360.0) TWDfrom -= 360.0;
  // Positive means wind from starboard. With TWD 20 and course 350 the difference is -330, which
  // folds to 30.
  signedTWA = TWD - boatCourse;
  if (signedTWA > 180.0) signedTWA -= 360.0;
  if (signedTWA < -180.0) signedTWA += 360.0;
  // The unsigned wind angle, 0 to 180, reached through the opposite direction. Course 350 with
  // TWDfrom 200 gives x = 150 and TWA 30, in step with signedTWA above.
  const double x = std::fabs(boatCourse - TWDfrom);
  TWA = x <= 180.0 ? 180.0 - x : x - 180.0;
}

void TSailboat::SetBowSailType(TBowSailType Value) {
  if (Value == m_BowSailType) return;
  m_BowSailType = Value;
  // The flags must be set before UseBowSailBodies, which reads them. With the main alone all three
  // are false, and each bow sail is stowed.
  jibSailSegments.fInUse = Value == bstJib;
  GenoaSailSegments.fInUse = Value == bstGenoa;
  SpiSailSegments.fInUse = Value == bstSpi;
  UseBowSailBodies();
}

void TSailboat::UseBowSailBodies() {
  // The unused chains are half the dynamic bodies and would cost half of every physics step.
  const struct {
    TZelSail& sail;
    b2Body* car;
  } chains[] = {{jibSailSegments, m_jibTravellerCar},
                {GenoaSailSegments, m_GenoaTravellerCar},
                {SpiSailSegments, m_SpiTravellerCar}};
  // Bodies already in the wanted state are skipped by SetBodyInUse, so a change of sail touches
  // only the chain going away and the one coming back.
  for (const auto& c : chains) {
    for (b2Body* b : c.sail.Segments()) SetBodyInUse(b, c.sail.fInUse);
    SetBodyInUse(c.car, c.sail.fInUse);
  }
}

void TSailboat::SetBodyInUse(b2Body* body, bool on) {
  if (body == nullptr || body->IsEnabled() == on) return;
  if (!on) {
    // The pose is kept in the hull's frame, because a disabled body stays where it is in the world
    // while the hull moves on.
    m_StowedPoses[body] = {m_boatHull->GetLocalPoint(body->GetPosition()),
                           body->GetAngle() - m_boatHull->GetAngle()};
    body->SetEnabled(false);
    return;
  }
  // The hull has sailed on since: the body comes back in its place on the hull, at the hull's
  // velocity there, so that its joints find it where they left it.
  const auto it = m_StowedPoses.find(body);
  if (it != m_StowedPoses.end()) {
    const b2Vec2 p = m_boatHull->GetWorldPoint(it->second.localPosition);
    body->SetTransform(p, m_boatHull->GetAngle() + it->second.relativeAngle);
    body->SetLinearVelocity(m_boatHull->GetLinearVelocityFromWorldPoint(p));
    body->SetAngularVelocity(m_boatHull->GetAngularVelocity());
    m_StowedPoses.erase(it);
  }
  // Enabling comes last, so that Box2D enters the body's fixtures into its collision tree at the
  // restored place rather than the old one.
  body->SetEnabled(true);
}

std::string TSailboat::getBowSailName() const {
  switch (m_BowSailType) {
    case bstJib:
      return "jib";
    case bstGenoa:
      return "Genoa";
    case bstSpi:
      return "Spi";
    case bstMainOnly:
      return "";
  }
  return "?";
}

void TSailboat::Release() {
  // The pointer is null once the boat has been cast off, so a second call does nothing.
  if (m_boatGroundJt == nullptr) return;
  m_world->DestroyJoint(m_boatGroundJt);
  m_boatGroundJt = nullptr;
}

float TSailboat::getBoomRotation() const {
  return static_cast<float>(RadToDeg(double(m_boom->GetAngle()) - m_boatHull->GetAngle()));
}

float TSailboat::getOutHaulLength() const {
  // The outhaul is rigid, with equal limits, so its minimum is its length.
  return m_mainOutHaul ? m_mainOutHaul->GetMinLength() : 0.0f;
}

void TSailboat::SetOutHaulLength(float metres) { SetRigidLength(m_mainOutHaul, metres); }

float TSailboat::getSheetLength(const b2DistanceJoint* sheet) const {
  return sheet ? sheet->GetMaxLength() : 0.0f;
}

double TSailboat::getRudderAngleActual() const {
  return RadToDeg(double(m_rudder->GetAngle()) - m_boatHull->GetAngle());
}

float TSailboat::getAutopilotTarget() const {
  if (m_AutoPilot->Mode() == apmCourse) return static_cast<float>(m_AutoPilot->TargetCourse());
  if (m_AutoPilot->Mode() == apmTWA) return static_cast<float>(m_AutoPilot->TargetTWA());
  return 0.0f;
}

int TSailboat::getAutopilotModeNumber() const {
  // Returns 0 when the autopilot is off, 1 when it holds a course and 2 for any other mode while
  // enabled.
  if (!m_AutoPilot->Enabled()) return 0;
  return m_AutoPilot->Mode() == apmCourse ? 1 : 2;
}

void TSailboat::setBoatLatLon(double aLat, double aLon) {
  // The hull's reference point, the time and the odometer are left alone, so the next
  // calcPositionalInfo adds only the hull's move since its last update to the new position.
  // Longitude is positive to the west.
  TSailboatPositionReference& r = m_positionReference;
  r.lkpLat = r.lat = r.drLat = aLat;
  r.lkplon = r.lon = r.drLon = aLon;
}

void TSailboat::RestartAtLastKnownPosition(const TSailboatPositionReference& aOld) {
  TSailboatPositionReference& r = m_positionReference;
  r.lkpLat = aOld.lkpLat;
  r.lkplon = aOld.lkplon;
  r.lat = aOld.lkpLat;
  r.lon = aOld.lkplon;
  r.b2DPosition = getBoatPosition();
}

void TSailboat::ShiftOrigin(const b2Vec2& aShift) {
  m_HeldLoads.ShiftOrigin(aShift);
  ShiftPositionReference(aShift);
}

const b2DistanceJoint* TSailboat::CurrentBowSheet() const {
  switch (m_BowSailType) {
    case bstJib:
      return m_jibSheet;
    case bstGenoa:
      return m_GenoaSheet;
    case bstSpi:
      return m_SpiSheet;
    case bstMainOnly:
      break;
  }
  return nullptr;
}

TSailboat::TState TSailboat::State() const {
  TState s;
  s.course = boatCourse;
  s.speed = boatSpeed;
  s.TWS = TWS;
  s.AWS = AWS;
  s.TWD = TWD;
  s.AWD = AWD;
  s.TWA = TWA;
  s.signedTWA = signedTWA;
  s.TWDfrom = TWDfrom;
  s.leeway = keelAngle;
  s.apparentWind = apparentWind;
  s.heel = getHeelAngleAvg();
  s.boom = getBoomRotation();
  s.position = getBoatPosition();
  s.lat = m_positionReference.lat;
  s.lon = m_positionReference.lon;
  s.heelNow = m_HeelAngle;
  s.rudderAngle = getRudderAngleActual();
  s.velocity = m_boatHull->GetLinearVelocity();
  s.rudderPosition = m_rudder->GetPosition();
  s.mainSheetLength = getSheetLength(m_mainSheet);
  s.bowSheetLength = getSheetLength(CurrentBowSheet());
  s.keelForce = m_KeelForce;
  s.rudderForce = m_RudderForce;
  s.hullDrag = m_HullDrag;
  s.mainSail = mainSailSegments.Shape();
  if (const TZelSail* bow = CurrentBowSail()) s.bowSail = bow->Shape();
  return s;
}

// Removes the four sail chains and leaves the traveller cars and the windsock in the world. The
// stowed poses are keyed by body pointer, so an entry must go with its body, or a new body at the
// same address could pick up an old pose.
void TSailboat::ClearRopeSegments() {
  for (TZelSail* sail :
       {&jibSailSegments, &GenoaSailSegments, &SpiSailSegments, &mainSailSegments}) {
    for (b2Body* b : sail->Segments()) {
      m_StowedPoses.erase(b);
      m_world->DestroyBody(b);
    }
    sail->Clear();
  }
  // Their joints went with them, and held forces must not reach the destroyed bodies.
  m_HeldLoads.Clear();
  // Box2D destroys a body's joints along with it, so these pointers would dangle. m_mainSheet
  // keeps its value because it joins the boom to the hull and touches no segment.
  m_jibSheet = m_GenoaSheet = m_SpiSheet = nullptr;
  m_mainOutHaul = nullptr;
  m_jibSail = m_GenoaSail = m_SpiSail = m_mainSail = nullptr;
}

// Each hull fixture stores the bare pointer as an integer, without ownership, so the sprite has to
// outlive its use here. Passing null brings back the drawn hull outline.
void TSailboat::SetHullSprite(ISprite* sprite) {
  for (b2Fixture* f = m_boatHull->GetFixtureList(); f; f = f->GetNext())
    f->GetUserData().pointer = reinterpret_cast<uintptr_t>(sprite);
}

ISprite* TSailboat::HullSprite() const {
  b2Fixture* f = m_boatHull->GetFixtureList();
  return f ? reinterpret_cast<ISprite*>(f->GetUserData().pointer) : nullptr;
}

namespace {

void DrawFixture(IDebugDrawer& d, const b2Fixture* f, const b2Color& color) {
  const b2Transform& xf = f->GetBody()->GetTransform();
  switch (f->GetType()) {
    case b2Shape::e_circle: {
      auto* c = static_cast<const b2CircleShape*>(f->GetShape());
      // Shapes are stored in the body's frame and need its transform before drawing. The circle's
      // axis gets only the rotation, because it is a direction and not a point.
      d.DrawSolidCircle(b2Mul(xf, c->m_p), c->m_radius, b2Mul(xf.q, b2Vec2(1.0f, 0.0f)), color);
      break;
    }
    case b2Shape::e_edge: {
      auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
      d.DrawSegment(b2Mul(xf, e->m_vertex1), b2Mul(xf, e->m_vertex2), color);
      break;
    }
    case b2Shape::e_polygon: {
      auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
      b2Vec2 v[b2_maxPolygonVertices];
      for (int i = 0; i < p->m_count; ++i) v[i] = b2Mul(xf, p->m_vertices[i]);
      d.DrawSolidPolygon(v, p->m_count, color);
      break;
    }
    default:
      break;
  }
}

void DrawBody(IDebugDrawer& d, const b2Body* b, const b2Color& color) {
  if (b == nullptr) return;
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) DrawFixture(d, f, color);
}

void DrawSail(IDebugDrawer& d, const TZelSail& sail, const b2Color& color) {
  for (const b2Body* b : sail.Segments()) DrawBody(d, b, color);
}

}  // namespace

// Draws the boat at its present pose, with the hull as a sprite if one is set and as plain shapes
// if not. Only the bow sail in use appears, and the bowsprit is drawn only with bstSpi.
void TSailboat::RenderToCanvas(IDebugDrawer& d, bool showVectors) {
  const b2Color white(1, 1, 1), rudder(0.8f, 0.7f, 0.5f), spar(0.6f, 0.4f, 0.5f),
      main(0.85f, 0.95f, 0.75f), jib(0.9f, 0.8f, 0.7f), genoa(0.6f, 1, 1), spi(0.3f, 0.3f, 1);
  if (ISprite* sprite = HullSprite()) {
    double course = -RadToDeg(double(m_boatHull->GetAngle()));
    WrapAngle360(course);
    if (course >= 360.0) course -= 360.0;
    d.DrawSprite(sprite, m_boatHull->GetPosition(), float(course), b2Vec2(4.0f, 10.0f));
  } else {
    DrawBody(d, m_boatHull, white);
  }
  DrawBody(d, m_rudder, rudder);
  DrawBody(d, m_mast, white);
  switch (m_BowSailType) {
    case bstJib:
      DrawBody(d, m_jibTravellerCar, jib);
      break;
    case bstGenoa:
      DrawBody(d, m_GenoaTravellerCar, genoa);
      break;
    case bstSpi:
      DrawBody(d, m_SpiTravellerCar, spi);
      DrawBody(d, m_bowsprit, spar);
      break;
    case bstMainOnly:
      break;
  }
  DrawBody(d, m_boom, spar);
  DrawSail(d, mainSailSegments, main);
  if (jibSailSegments.fInUse) DrawSail(d, jibSailSegments, jib);
  if (GenoaSailSegments.fInUse) DrawSail(d, GenoaSailSegments, genoa);
  if (SpiSailSegments.fInUse) DrawSail(d, SpiSailSegments, spi);
  DrawSail(d, birutaSegments, white);

  if (showVectors && m_OnDrawVector) {
    const b2Color sailC(0.9f, 0.8f, 0.7f), projC(0.8f, 0.95f, 0.8f), waterC(0.1f, 0.7f, 1),
        dragC(0.7f, 0.3f, 0.52f), velC(0.4f, 0.4f, 0.92f), totalC(0.1f, 0.1f, 0.1f);
    auto vec = [&](const b2Vec2& from, const b2Vec2& force, const b2Color& c, const char* fmt,
                   double label) {
      // Arrows are scaled to 0.02 m per newton, so 100 N is drawn 2 m long, while the label shows
      // the value passed in.
      m_OnDrawVector(from, from + 0.02f * force, c, Format(fmt, label));
    };
    TZelSail* bow = CurrentBowSail();
    b2Vec2 total(0.0f, 0.0f);
    for (TZelSail* sail : {&mainSailSegments, bow}) {
      if (sail == nullptr) continue;
      const b2Vec2 c = sail->getSailCenter();
      vec(c, sail->SumF, sailC, "%4.0f", sail->SumF.Length());
      vec(c, sail->fForwardForce, projC, "%4.0f", sail->fForwardForce.Length());
      vec(c, sail->fSidewaysForce, projC, "%4.0f", sail->fSidewaysForce.Length());
      total += sail->SumF;
    }
    // These averages are fed only while vectors are drawn, and they smooth the arrows alone: the
    // forces queued for the hull and rudder are the raw ones. The total is summed from raw forces
    // too, as it has an average of its own.
    const b2Vec2 keel = m_KeelForceAvg->AddPt(m_KeelForce);
    const b2Vec2 rud = m_RudderForceAvg->AddPt(m_RudderForce);
    vec(m_KeelForcePos, keel, waterC, "%4.0f", keel.Length());
    vec(m_RudderForcePos, rud, waterC, "%4.0f", rud.Length());
    vec(m_HullDragPos, m_HullDrag, dragC, "%4.0f", m_HullDrag.Length());
    const b2Vec2 v = m_boatHull->GetLinearVelocity();
    const b2Vec2 p = m_boatHull->GetPosition();
    // The velocity arrow is not scaled like the forces: 1 m/s is drawn 1 m long, with the label in
    // knots.
    m_OnDrawVector(p, p + v, velC, Format("%4.1f", v.Length() * kKnotsPerMetrePerSecond));
    total += m_KeelForce + m_RudderForce + m_HullDrag;
    const b2Vec2 avg = m_ForceSumAvg->AddPt(total);
    vec(p, avg, totalC, "%4.1f", avg.Length());
  }

  if (d.GetFlags() & kDrawJointBit) {
    const b2Color jointC(0.5f, 0.8f, 0.8f);
    for (b2Joint* j = m_world->GetJointList(); j; j = j->GetNext()) {
      const b2JointType type = j->GetType();
      if (type != e_prismaticJoint && type != e_distanceJoint) continue;
      // A stowed body stays where it was disabled, so a joint to it would be drawn as a line
      // trailing far behind the boat.
      if (!j->GetBodyA()->IsEnabled() || !j->GetBodyB()->IsEnabled()) continue;
      d.DrawSegment(j->GetAnchorA(), j->GetAnchorB(), jointC);
    }
  }
}
