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
  b2Body* Mast() const { return b.m_mast; }
  b2Body* Boom() const { return b.m_boom; }
  b2RevoluteJoint* RudderJoint() const { return b.m_rudderCtrlJt; }
  b2PrismaticJoint* JibSlide() const { return b.m_jibTravellerJt; }
  b2Body* JibCar() const { return b.m_jibTravellerCar; }
  b2Body* GenoaCar() const { return b.m_GenoaTravellerCar; }
  b2Body* SpiCar() const { return b.m_SpiTravellerCar; }
  b2DistanceJoint* MainSheet() const { return b.m_mainSheet; }
  b2DistanceJoint* JibSheet() const { return b.m_jibSheet; }
  TZelSail& Main() const { return b.mainSailSegments; }
  TZelSail& Jib() const { return b.jibSailSegments; }
  TZelSail& Genoa() const { return b.GenoaSailSegments; }
  TZelSail& Spi() const { return b.SpiSailSegments; }
  TZelSail& Windsock() const { return b.birutaSegments; }
  // Inputs of the heel and hull-drag rules, which the frame's step otherwise sets.
  b2Vec2& KeelForce() const { return b.m_KeelForce; }
  double& TWA() const { return b.TWA; }

 private:
  TSailboat& b;
};
