#include "sim/held_loads.h"

void THeldLoads::AddForce(b2Body* body, const b2Vec2& force, const b2Vec2& point) {
  if (body != nullptr) fItems.push_back({body, force, body->GetLocalPoint(point)});
}

void THeldLoads::Apply() const {
  for (const TItem& i : fItems) i.body->ApplyForce(i.force, i.body->GetWorldPoint(i.localPoint), true);
}
