#pragma once
// Test-only access to what the boat keeps to itself: the rig's bodies and joints, to check how it
// was built and to put the hull where a case needs it, and the inputs of the force rules (sail
// forces, the keel force, TWA), to feed a rule a chosen case. Programs read the boat through
// TSailboat::State() and command it through its named operations.

#include "sim/sailboat.h"

class TSailboatProbe {
 public:
  explicit TSailboatProbe(TSailboat& boat) : b(boat) {}

  b2Body* Hull() const { return b.m_boatHull; }

 private:
  TSailboat& b;
};
