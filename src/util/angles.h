#pragma once
// Angles in degrees, their trigonometry and normalisation, and the integer wind-angle operations.
// Courses are true directions, 0 north, clockwise. Longitudes are positive WEST everywhere.
//
// Every operation has a double and a float form. The float forms really compute in single
// precision (float inputs, float intermediates, float library calls): the router relies on them.

#include <cstdint>

// pi to extended precision; both conversions use it.
inline constexpr double kPi = 3.1415926535897932385;
inline constexpr float kPiF = 3.1415926535897932385f;

inline double DegToRad(double x) { return x * kPi / 180.0; }
inline double RadToDeg(double x) { return x * 180.0 / kPi; }
inline float DegToRad(float x) { return x * kPiF / 180.0f; }
inline float RadToDeg(float x) { return x * 180.0f / kPiF; }

double DegSin(double x);
double DegCos(double x);
double DegArcTan(double x);  // (-90, 90)
double RadArcSin(double x);  // x in [-1, 1]: callers clamp first
double RadArcCos(double x);  // x in [-1, 1]
double DegArcSin(double x);
double DegArcCos(double x);
// Direction of the vector (x, y) in [0, 360). Note the argument order: y first.
double DegArcTan2(double y, double x);

float DegSin(float x);
float DegCos(float x);
float DegArcTan(float x);
float RadArcSin(float x);
float RadArcCos(float x);
float DegArcSin(float x);
float DegArcCos(float x);
float DegArcTan2(float y, float x);

// Normalisation in place; each also returns the new value.
// WrapAngle: into [0, period], both ends included (360 stays 360, 720 becomes 360).
double WrapAngle(double& v, double period);
float WrapAngle(float& v, float period);
double WrapAngle360(double& v);
float WrapAngle360(float& v);
// Integer form into [0, 360): 360 becomes 0.
int32_t WrapAngle360Int(int32_t& v);
// Into [-180, 180], both ends included (540 becomes 180).
double NormalizeAngle180(double& v);
float NormalizeAngle180(float& v);

// Value forms of the above, for expressions.
inline double Wrapped360(double v) { return WrapAngle360(v); }
inline float Wrapped360(float v) { return WrapAngle360(v); }
inline double Normalized180(double v) { return NormalizeAngle180(v); }
inline float Normalized180(float v) { return NormalizeAngle180(v); }

// Integer wind-angle operations on directions in [0, 360).
// Unsigned angle in [0, 180] between direction a and the reciprocal of direction b: with b the
// direction the wind blows towards, this is the true wind angle of course a.
int32_t AngleToReciprocal(int32_t a, int32_t b);
// The same angle with a sign, in [-180, 180]: positive when a lies clockwise of the reciprocal of
// b.
int32_t SignedAngleToReciprocal(int32_t a, int32_t b);
// The inverse of SignedAngleToReciprocal: the course at a signed offset from the reciprocal of b.
int32_t DirectionFromReciprocal(int32_t offset, int32_t b);
