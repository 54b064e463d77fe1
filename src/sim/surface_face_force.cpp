#include "sim/surface_face_force.h"

#include <cmath>
#include <cstdio>

#include "util/angles.h"
#include "util/errors.h"

namespace {

// angle, CL, CD. All values are singles, as stored by the boat's designers (42.6 is
// 42.599998...).
constexpr TLiftDragTable kTableB = {
    {{0, 0, 0},          {1, 0.03f, 0},        {2, 0.07f, 0},
     {3, 0.13f, 0.01f},  {5, 0.22f, 0.02f},    {7, 0.32f, 0.03f},
     {10, 0.47f, 0.07f}, {15, 0.73f, 0.17f},   {20, 1.0f, 0.31f},
     {25, 1.25f, 0.49f}, {30, 1.48f, 0.71f},   {33, 1.6f, 0.84f},
     {35, 1.63f, 0.93f}, {37, 1.63f, 1.01f},   {39, 1.58f, 1.08f},
     {41, 1.51f, 1.15f}, {42.5f, 1.37f, 1.2f}, {42.6f, 0.73f, 0.66f},
     {45, 0.71f, 0.71f}, {50, 0.67f, 0.8f},    {60, 0.56f, 0.96f},
     {70, 0.4f, 1.09f},  {80, 0.21f, 1.17f},   {90, 0, 1.2f}}};

constexpr TLiftDragTable kTableA = {
    {{0, 0, 0},           {1, 0.03f, 0.0005f},   {2, 0.065f, 0.001f}, {3, 0.105f, 0.005f},
     {5, 0.185f, 0.015f}, {7, 0.265f, 0.03f},    {10, 0.39f, 0.07f},  {15, 0.61f, 0.17f},
     {20, 0.83f, 0.31f},  {25, 1.04f, 0.49f},    {30, 1.23f, 0.71f},  {33, 1.33f, 0.84f},
     {35, 1.36f, 0.93f},  {37, 1.38f, 1.01f},    {39, 1.37f, 1.08f},  {41, 1.35f, 1.15f},
     {42.5f, 1.3f, 1.2f}, {42.6f, 0.73f, 0.66f}, {45, 0.71f, 0.71f},  {50, 0.67f, 0.8f},
     {60, 0.56f, 0.96f},  {70, 0.4f, 1.09f},     {80, 0.21f, 1.17f},  {90, 0, 1.2f}}};

b2Vec2 Normalised(const b2Vec2& v) {
  const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
  if (len < kVectorEpsilon) return v;
  return b2Vec2(static_cast<float>(v.x / len), static_cast<float>(v.y / len));
}

}  // namespace

const TLiftDragTable& SailLiftDragTable() { return kTableB; }
const TLiftDragTable& FoilLiftDragTable() { return kTableA; }

void LookupLiftDrag(const TLiftDragTable& table, double alpha, double& CL, double& CD) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].angle >= alpha) {
      if (i == 0) {
        CL = 0.0;
        CD = 0.0;
        return;
      }
      const TLiftDragRow& lo = table[i - 1];
      const TLiftDragRow& hi = table[i];
      if (hi.angle == lo.angle) {
        CL = lo.CL;
        CD = lo.CD;
        return;
      }
      const double t = (alpha - lo.angle) / (double(hi.angle) - lo.angle);
      CL = lo.CL + t * (double(hi.CL) - lo.CL);
      CD = lo.CD + t * (double(hi.CD) - lo.CD);
      return;
    }
  }
  // Past the last row, or NaN: no row matches. (A negative angle matches row 0; callers fold
  // the angle into [0, 90] first.)
  char text[64];
  std::snprintf(text, sizeof text, "%5.3f", alpha);
  throw Exception(std::string("Error: invalid angle of attack:") + text);
}

void SurfaceFaceForce(const b2Vec2& a, const b2Vec2& b, const b2Vec2& n, b2Vec2& force,
                      const TLiftDragTable& table, double density, const b2Vec2& flow,
                      const b2Transform& xf) {
  const b2Vec2 worldNormal = b2Mul(xf.q, n);
  if (b2Dot(flow, worldNormal) >= 0.0f) return;  // the flow does not hit this face
  const b2Vec2 e = b2Mul(xf.q, b - a);
  const double ell = std::sqrt(double(e.x) * e.x + double(e.y) * e.y);
  const double s = std::sqrt(double(flow.x) * flow.x + double(flow.y) * flow.y);
  const b2Vec2 eHat = Normalised(e);
  const b2Vec2 wHat = Normalised(flow);
  const double c = double(wHat.x) * eHat.x + double(wHat.y) * eHat.y;
  double beta = 0.0;
  if (c >= -1.0 && c <= 1.0) beta = RadToDeg(std::acos(c));
  double alpha = beta;
  double sigma = 1.0;
  if (beta > 90.0) {
    alpha = 180.0 - beta;
    sigma = -1.0;
  }
  if (std::isnan(c)) alpha = c;  // a non-numeric flow reaches the look-up and is reported there
  double CL = 0.0, CD = 0.0;
  LookupLiftDrag(table, alpha, CL, CD);
  const double q = s * s * (density * 0.5) * ell;
  const double phi = std::atan2(double(flow.y), double(flow.x));
  const double cphi = std::cos(phi), sphi = std::sin(phi);
  const double D = q * CD;
  const double L = sigma * q * CL;
  force.x += static_cast<float>(D * cphi - L * sphi);
  force.y += static_cast<float>(D * sphi + L * cphi);
}

void FlatPlateFaceForce(const b2Vec2& a, const b2Vec2& b, const b2Vec2& n, b2Vec2& force,
                        const b2Vec2& flow, const b2Transform& xf) {
  const b2Vec2 worldNormal = b2Mul(xf.q, n);
  if (b2Dot(flow, worldNormal) >= 0.0f) return;
  const b2Vec2 e = b2Mul(xf.q, b - a);
  const float sx = flow.x > 0.0f ? 1.0f : -1.0f;
  const float sy = flow.y > 0.0f ? 1.0f : -1.0f;
  force.x += sx * std::fabs(flow.x * e.y);
  force.y += sy * std::fabs(flow.y * e.x);
}

b2Vec2 EdgeFaceForces(const b2Vec2& v1, const b2Vec2& v2, const TLiftDragTable& table,
                      double density, const b2Vec2& flow, const b2Transform& xf, bool liftDrag) {
  const b2Vec2 n1 = Normalised(b2Cross(v2 - v1, 1.0f));
  const b2Vec2 n2 = -n1;
  b2Vec2 f(0.0f, 0.0f);
  if (liftDrag) {
    SurfaceFaceForce(v1, v2, n1, f, table, density, flow, xf);
    SurfaceFaceForce(v2, v1, n2, f, table, density, flow, xf);
  } else {
    FlatPlateFaceForce(v1, v2, n1, f, flow, xf);
    FlatPlateFaceForce(v2, v1, n2, f, flow, xf);
  }
  return f;
}
