#pragma once
// An exponential moving average of a 2D vector, used to smooth sail, keel and rudder forces and
// the heel. The weight of a new sample is 2 / (N + 1) for a period of N samples.

#include <box2d/b2_math.h>

class TExponentialMovingAverageVector {
 public:
  explicit TExponentialMovingAverageVector(int NumPer);
  // Adds a sample and returns the new average. The first sample (while the average is exactly
  // zero) seeds it, so the average does not creep up from zero.
  b2Vec2 AddPt(const b2Vec2& aValue);
  b2Vec2 getValue() const { return curValue; }

  b2Vec2 prevValue{0.0f, 0.0f};
  b2Vec2 curValue{0.0f, 0.0f};
  int m_nPer;  // period N, samples
  double m_K;  // 2 / (N + 1)
};
