/*
 * Each scene step removes the particles whose life is over and then adds at most one, as long as
 * the wind's limit and the creation interval allow it. A particle is a Box2D body in m_particles
 * plus a record at the same index in fRecords, and the body's user data points to that record. The
 * two lists must therefore grow and shrink together, and a record must outlive its body.
 */
#include "app/scene/boat_wake.h"

#include <cmath>

#include "sim/collision_category.h"
#include "util/angles.h"
#include "util/clock.h"
#include "util/units.h"

namespace {

b2Vec2 Add(b2Vec2 a, b2Vec2 b) { return b2Vec2(a.x + b.x, a.y + b.y); }
b2Vec2 Scale(b2Vec2 a, double k) { return b2Vec2(float(a.x * k), float(a.y * k)); }
b2Vec2 RandomVec(TSceneRandom& rnd, double k) {
  return b2Vec2(float(rnd.Sym(k)), float(rnd.Sym(k)));
}
}  // namespace

bool TBubbleCreationRec::Expired() const { return Now() > m_expirationTime; }

// A particle born 3 seconds ago with a life of 12 seconds gives 0.25. The early return avoids a
// division by zero.
double TBubbleCreationRec::GetLifePercent() const {
  if (m_Life <= 0) return 1.0;
  return (Now() - m_creationTime) / m_Life;
}

// Grows with the square of the wind: 20 knots give 300 + 400 = 700.
int TBoatWake::ParticleLimit(double twsKnots) {
  return static_cast<int>(std::trunc(twsKnots * twsKnots * 1200.0 / 1600.0 + 400.0));
}

// The body goes before its record, so its user data never points to freed memory while it is in
// the world.
void TBoatWake::RemoveAt(b2World& world, size_t i) {
  world.DestroyBody(m_particles[i]);
  m_particles.erase(m_particles.begin() + i);
  fRecords.erase(fRecords.begin() + i);
}

void TBoatWake::Update(b2World& world, const TWakeBoatState& boat, TSceneRandom& rnd) {
  // Runs backwards because RemoveAt shifts the later entries down; a forward loop would skip the
  // one after each removal.
  for (size_t i = m_particles.size(); i-- > 0;) {
    if (fRecords[i]->Expired()) RemoveAt(world, i);
  }
  // When the wind drops, particles above the new limit are not destroyed; they run out their lives
  // while no new ones are added.
  if (Count() >= ParticleLimit(boat.TWS)) return;
  // Times are in days, so the interval in seconds is converted first.
  if (Now() - lastBubbleCreated < kCreationIntervalSeconds / kSecondsPerDay) return;
  CreateParticle(world, boat, rnd);
}

void TBoatWake::CreateParticle(b2World& world, const TWakeBoatState& boat, TSceneRandom& rnd) {
  const TDateTime now = Now();
  auto rec = std::make_unique<TBubbleCreationRec>();
  rec->m_creationTime = now;
  rec->m_type = btWave;
  rec->m_Life = rnd.Range(5, 12) / kSecondsPerDay;
  rec->m_color = {1, 1, 1, 1};
  rec->m_WaveAngle = 30;
  rec->m_WaveROC = 1;

  const b2Vec2 P = boat.hullPos;
  const b2Vec2 h = boat.heading;
  const b2Vec2 starboard(h.y, -h.x);  // r-hat: to the right of the bow
  const double twsMs = boat.TWS / kKnotsPerMetrePerSecond;
  // The air moves towards the opposite of where it comes from.
  const b2Vec2 w(float(-twsMs * DegSin(boat.TWD)), float(-twsMs * DegCos(boat.TWD)));

  b2Vec2 place, velocity;
  // Before the release the particles are scattered around the hull with small random speeds, using
  // neither wind nor rudder.
  if (!boat.released) {
    place = Add(P, b2Vec2(float(rnd.Sym(20)), float(rnd.Sym(30))));
    velocity = RandomVec(rnd, 0.7);
  } else {
    // The bands below set the mix out of 40 draws: 14 foam, 2 rudder, 2 for each bow wave, 15
    // ripples and 5 wash.
    const int r = rnd.Int(40);
    const b2Vec2 behindRudder = Add(boat.rudderPos, Scale(h, -2));
    if (r <= 13) {  // drifting foam anywhere around the boat
      place = Add(P, b2Vec2(float(rnd.Sym(40)), float(rnd.Sym(40))));
      velocity = Scale(w, rnd.Range(0.05, 0.15));
      rec->m_color = {0.9f, 0.9f, 0.7f, 0.3f};
      rec->m_WaveROC = float(rnd.Sym(3.14));
    } else if (r <= 15) {  // stirred by the rudder
      place = Add(behindRudder, RandomVec(rnd, 0.7));
      velocity = RandomVec(rnd, 0.7);
      rec->m_color = {1, 0.8f, 0.9f, 0.7f};
      rec->m_WaveROC = float(rnd.Sym(4));
    } else if (r <= 17) {  // bow wave thrown to port
      place = Add(Add(Add(P, h), Scale(starboard, -3)), RandomVec(rnd, 0.25));
      const b2Vec2 j = RandomVec(rnd, 0.5);
      velocity = b2Vec2(-starboard.x - j.x, -starboard.y - j.y);
      rec->m_color = {0.9f, 0.8f, 0.8f, 0.7f};
      rec->m_WaveROC = float(rnd.Sym(3));
    } else if (r <= 19) {  // bow wave thrown to starboard
      place = Add(Add(Add(P, h), Scale(starboard, 3)), RandomVec(rnd, 0.5));
      velocity = Add(starboard, RandomVec(rnd, 0.5));
      rec->m_color = {0.9f, 0.8f, 0.8f, 0.7f};
      rec->m_WaveROC = float(rnd.Sym(3));
    } else if (r <= 34) {  // long-lived wind ripples over a wider field
      place = Add(P, b2Vec2(float(rnd.Sym(50)), float(rnd.Sym(60))));
      rec->m_Life = 20.0 / kSecondsPerDay;
      velocity = Scale(w, rnd.Range(0.05, 0.15));
      rec->m_color = {0.95f, 0.5f, 0.65f, 0.4f};
      rec->m_WaveAngle = 20;
      rec->m_WaveROC = float(rnd.Sym(4));
    } else {  // the wash right behind the stern
      place = Add(behindRudder, RandomVec(rnd, 0.7));
      rec->m_Life = 12.0 / kSecondsPerDay;
      velocity = RandomVec(rnd, 0.1);
      rec->m_color = {1, 0.7f, 0.8f, 0.7f};
      rec->m_WaveAngle = 10;
      rec->m_WaveROC = float(rnd.Sym(5));
    }
  }
  // Must follow the branches, since two of them replace the life drawn above.
  rec->m_expirationTime = rec->m_creationTime + rec->m_Life;

  b2Vec2 v[3];
  v[0].Set(float(rnd.Range(-0.35, -0.2)), float(rnd.Range(0, 0.3)));
  v[1].Set(float(rnd.Range(0.25, 0.3)), float(rnd.Range(0, 0.3)));
  v[2].Set(float(rnd.Range(0, 0.1)), float(rnd.Range(0.3, 0.6)));
  // A sliver of a triangle would be refused by the polygon builder: lift the apex.
  const float cross = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
  // The cross product is twice the triangle's area. With all three corners at y = 0.3 it is 0;
  // lifting the apex to 0.6 makes it at least 0.45 * 0.3 = 0.135.
  if (std::fabs(cross) < 0.01f) v[2].y = 0.6f;
  b2PolygonShape shape;
  shape.Set(v, 3);

  b2BodyDef bd;
  bd.type = b2_dynamicBody;
  bd.position = place;
  bd.linearVelocity = velocity;
  // The record lives on the heap, so this address stays valid when the pointer moves into fRecords
  // and when that vector grows.
  bd.userData.pointer = reinterpret_cast<uintptr_t>(rec.get());
  b2Body* body = world.CreateBody(&bd);
  b2FixtureDef fd;
  fd.shape = &shape;
  // Density follows the square of the wind: 20 knots give 2500, 40 knots 10000.
  fd.density = float(boat.TWS * boat.TWS / 1600.0 * 10000.0);
  fd.restitution = 0.5f;
  fd.filter.categoryBits = kCategoryWake;
  fd.filter.maskBits = kWakeMask;
  body->CreateFixture(&fd);

  m_particles.push_back(body);
  fRecords.push_back(std::move(rec));
  lastBubbleCreated = now;
}

void TBoatWake::Clear(b2World& world) {
  for (b2Body* b : m_particles) world.DestroyBody(b);
  Forget();
}

// lastBubbleCreated is kept, so the creation interval still holds for the next particle.
void TBoatWake::Forget() {
  m_particles.clear();
  fRecords.clear();
}
