/*
 * Queues forces by raw body pointer and replays them; Apply must not run while a destroyed body is
 * still queued.
 */
#include "sim/held_loads.h"

void THeldLoads::AddForce(b2Body* body, const b2Vec2& force, const b2Vec2& point) {
  if (body != nullptr) fItems.push_back({body, force, point});
}

void THeldLoads::Apply() const {
  for (const TItem& i : fItems) i.body->ApplyForce(i.force, i.point, true);
}

void THeldLoads::ShiftOrigin(const b2Vec2& newOrigin) {
  for (TItem& i : fItems) i.point -= newOrigin;
}
