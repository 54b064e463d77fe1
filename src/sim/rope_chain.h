#pragma once
// The chain builder: a smooth curve through a few design points, flattened into straight pieces,
// each piece split into segments no longer than a maximum, each segment a small dynamic body
// with one massed edge, joined to the next by a revolute joint.

#include <box2d/box2d.h>

#include <vector>

class TZelSail;

// The cubic Bezier control polygon through the points (3n - 2 points), with handles
// 0.3 * tension of the neighbours' span.
std::vector<b2Vec2> SmoothControlPolygon(const std::vector<b2Vec2>& points, double tension);
// Each cubic of the control polygon flattened by halving until it lies within `tolerance` (m) of
// its chord, at most 8 levels deep.
std::vector<b2Vec2> FlattenControlPolygon(const std::vector<b2Vec2>& control, double tolerance);
// Number of equal segments a piece of length d is split into: 1 when d <= maximum, else
// floor(d / maximum) + 1.
int SegmentCountFor(double d, double maximum);

// Builds the chain into `target`. Nothing is built without a world or with fewer than two
// (flattened) points. startBody (may be null) is joined to the first segment at its start point,
// endBody (may be null) to the last at its end point. density in kg/m (massed edges), friction
// and tension as Box2D and the curve take them.
void BuildRopeChain(const std::vector<b2Vec2>& points, b2World* world, double tension,
                    double friction, double density, double maxSegmentLength, double tolerance,
                    b2Body* startBody, b2Body* endBody, TZelSail& target);

// The program-wide maximum sail segment length, m (0.65 at start; keys change it).
double SailSegmentMaxLength();
void SetSailSegmentMaxLength(double metres);

// A rope: a distance joint that is slack below its maximum length and rigid at it.
b2DistanceJoint* CreateRope(b2World* world, b2Body* a, const b2Vec2& localA, b2Body* b,
                            const b2Vec2& localB, float maxLength);
// Sets a rope's maximum length (m).
void SetRopeLength(b2DistanceJoint* rope, float maxLength);
// Sets a rigid distance joint's length (m).
void SetRigidLength(b2DistanceJoint* joint, float length);
