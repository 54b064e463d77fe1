#include "sim/sailboat_wind_controller.h"

#include <cmath>

#include "sim/surface_face_force.h"
#include "sim/zel_sail.h"

namespace {
std::atomic<bool> gLiftDragFaceModel{true};
}

bool UseLiftDragFaceModel() { return gLiftDragFaceModel.load(std::memory_order_relaxed); }
void SetLiftDragFaceModel(bool on) { gLiftDragFaceModel.store(on, std::memory_order_relaxed); }

void TSailboatWindController::Step(float /*dt*/) {
  const b2Vec2 w = Callback ? Callback() : b2Vec2(kDefaultWindX, 0.0f);
  const bool liftDrag = UseLiftDragFaceModel();
  const TLiftDragTable& table = SailLiftDragTable();
  for (TZelSail* sail : Sails) {
    if (!sail->fInUse) continue;
    sail->SumF_Tab.SetZero();
    // A heeled sail presents less area to the wind.
    const float k = static_cast<float>(std::cos(sail->fHeelAngle));
    for (b2Body* b : sail->Segments()) {
      const b2EdgeShape* e = SegmentEdge(b);
      if (e == nullptr) continue;
      b2Vec2 f =
          EdgeFaceForces(e->m_vertex1, e->m_vertex2, table, 1.8, w, b->GetTransform(), liftDrag);
      f = k * f;
      sail->SumF_Tab += f;
      b->ApplyForce(f, b->GetWorldCenter(), true);
    }
    sail->forceAvg.AddPt(sail->SumF);
  }
}
