#pragma once
// Fluid force on one face of a thin foil (a sail segment in air, the keel or rudder in water):
// lift and drag from coefficient tables looked up by angle of attack, or, for sails only, the
// flat-plate model. Forces in newtons, world frame; flow in m/s, the fluid's velocity relative
// to the body.

#include <box2d/b2_math.h>

#include <array>

struct TLiftDragRow {
  float angle;  // angle of attack, degrees in [0, 90]
  float CL;     // lift coefficient
  float CD;     // drag coefficient
};
using TLiftDragTable = std::array<TLiftDragRow, 24>;

// Table B: sails. Table A: keel and rudder. The stall is a near step between 42.5 and 42.6
// degrees.
const TLiftDragTable& SailLiftDragTable();
const TLiftDragTable& FoilLiftDragTable();

// (CL, CD) at an angle of attack in degrees, linear between rows. Throws Exception
// "Error: invalid angle of attack:" + "%5.3f" for an angle outside [0, 90] (or NaN).
void LookupLiftDrag(const TLiftDragTable& table, double alpha, double& CL, double& CD);

// Adds one face's force to `force`. The face runs from local point a to local point b with the
// local outward normal n; a face the flow does not hit (flow . (R n) >= 0) adds nothing.
// density in kg/m^3 (1.8 for sails, 1000 for water).
void SurfaceFaceForce(const b2Vec2& a, const b2Vec2& b, const b2Vec2& n, b2Vec2& force,
                      const TLiftDragTable& table, double density, const b2Vec2& flow,
                      const b2Transform& xf);

// The flat-plate face model (sails, when the lift/drag model is switched off): the force of
// each flow component on the face's extent across it.
void FlatPlateFaceForce(const b2Vec2& a, const b2Vec2& b, const b2Vec2& n, b2Vec2& force,
                        const b2Vec2& flow, const b2Transform& xf);

// Both faces of an edge from v1 to v2 (normal (e.y, -e.x)/|e| and its reverse); the flat-plate
// model when liftDrag is false.
b2Vec2 EdgeFaceForces(const b2Vec2& v1, const b2Vec2& v2, const TLiftDragTable& table,
                      double density, const b2Vec2& flow, const b2Transform& xf,
                      bool liftDrag = true);

// Below this length a vector is left unnormalised.
inline constexpr double kVectorEpsilon = 2.2204460492503131e-16;
