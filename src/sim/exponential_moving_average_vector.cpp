/*
 * Blends each sample into the stored average, x and y apart: with N = 3 the weight is 0.5, so 4
 * then 8 gives 6.
 */
#include "sim/exponential_moving_average_vector.h"

TExponentialMovingAverageVector::TExponentialMovingAverageVector(int NumPer)
    : m_nPer(NumPer), m_K(2.0 / (NumPer + 1.0)) {}

b2Vec2 TExponentialMovingAverageVector::AddPt(const b2Vec2& aValue) {
  if (prevValue.x == 0.0f && prevValue.y == 0.0f) prevValue = aValue;
  curValue.x = static_cast<float>(prevValue.x + m_K * (aValue.x - prevValue.x));
  curValue.y = static_cast<float>(prevValue.y + m_K * (aValue.y - prevValue.y));
  prevValue = curValue;
  return curValue;
}
