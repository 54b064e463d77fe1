#include "angles.h"

#include <cmath>

namespace {

// One body for both precisions; T decides the precision of every step.
template <class T>
constexpr T pi() {
  return T(3.1415926535897932385);
}

template <class T>
T radArcSin(T x) {
  if (x == T(1)) return pi<T>() / T(2);
  if (x == T(-1)) return -pi<T>() / T(2);
  return std::atan(x / std::sqrt(T(1) - x * x));
}

template <class T>
T radArcCos(T x) {
  if (x == T(0)) return pi<T>() / T(2);
  T a = std::atan(std::sqrt(T(1) - x * x) / x);
  if (x < T(0)) a += pi<T>();
  return a;
}

template <class T>
T degArcTan2(T y, T x) {
  if (x == T(0)) {
    if (y > T(0)) return T(90);
    if (y < T(0)) return T(270);
    return T(0);
  }
  T a = RadToDeg(std::atan(y / x));
  if (x < T(0)) return a + T(180);
  if (y < T(0)) return a + T(360);
  return a;
}

// Far outside [lo, hi], one fmod first brings v within a period of lo: stepping alone would take
// |v| / period additions, and none at all once |v| dwarfs the period (a sum that no longer
// changes v). Values near the range take the plain steps, so their results stay exact.
template <class T>
void bringNear(T& v, T lo, T hi, T period) {
  if (v > hi + T(8) * period || v < lo - T(8) * period) v = lo + std::fmod(v - lo, period);
}

template <class T>
T wrapAngle(T& v, T period) {
  if (!std::isfinite(v) || !(period > T(0))) return v;  // nothing to wrap into
  bringNear(v, T(0), period, period);
  T step;
  if (v > period)
    step = -period;
  else if (v >= T(0))
    return v;
  else
    step = period;
  while (v < T(0) || v > period) v += step;
  return v;
}

template <class T>
T normalizeAngle180(T& v) {
  if (!std::isfinite(v)) return v;
  bringNear(v, T(-180), T(180), T(360));
  if (v > T(180)) {
    while (v > T(180)) v -= T(360);
  } else if (v < T(-180)) {
    while (v < T(-180)) v += T(360);
  }
  return v;
}

}  // namespace

double DegSin(double x) { return std::sin(DegToRad(x)); }
double DegCos(double x) { return std::cos(DegToRad(x)); }
double DegArcTan(double x) { return RadToDeg(std::atan(x)); }
double RadArcSin(double x) { return radArcSin(x); }
double RadArcCos(double x) { return radArcCos(x); }
double DegArcSin(double x) { return RadToDeg(radArcSin(x)); }
double DegArcCos(double x) { return RadToDeg(radArcCos(x)); }
double DegArcTan2(double y, double x) { return degArcTan2(y, x); }

float DegSin(float x) { return std::sin(DegToRad(x)); }
float DegCos(float x) { return std::cos(DegToRad(x)); }
float DegArcTan(float x) { return RadToDeg(std::atan(x)); }
float RadArcSin(float x) { return radArcSin(x); }
float RadArcCos(float x) { return radArcCos(x); }
float DegArcSin(float x) { return RadToDeg(radArcSin(x)); }
float DegArcCos(float x) { return RadToDeg(radArcCos(x)); }
float DegArcTan2(float y, float x) { return degArcTan2(y, x); }

double WrapAngle(double& v, double period) { return wrapAngle(v, period); }
float WrapAngle(float& v, float period) { return wrapAngle(v, period); }
double WrapAngle360(double& v) { return wrapAngle(v, 360.0); }
float WrapAngle360(float& v) { return wrapAngle(v, 360.0f); }

int32_t WrapAngle360Int(int32_t& v) {
  v %= 360;
  if (v < 0) v += 360;
  return v;
}

double NormalizeAngle180(double& v) { return normalizeAngle180(v); }
float NormalizeAngle180(float& v) { return normalizeAngle180(v); }

int32_t AngleToReciprocal(int32_t a, int32_t b) {
  const int32_t d = std::abs(a - b);
  return d <= 180 ? 180 - d : d - 180;
}

int32_t SignedAngleToReciprocal(int32_t a, int32_t b) {
  int32_t r = b + 180;
  if (r >= 360) r -= 360;
  int32_t d, sign;
  if (a < r) {
    d = r - a;
    sign = -1;
  } else {
    d = a - r;
    sign = 1;
  }
  if (d > 180) {
    d = 360 - d;
    sign = -sign;
  }
  return sign * d;
}

int32_t DirectionFromReciprocal(int32_t offset, int32_t b) {
  int32_t r = b + 180;
  if (r >= 360) r -= 360;
  int32_t v = offset + r;
  if (v >= 360)
    v -= 360;
  else if (v < 0)
    v += 360;
  return v;
}
