#include "app/zel_float_animation.h"

#include <cmath>
#include <limits>

#include "util/clock.h"

void TZelFloatAnimation::Start() {
  fStartTime = Now();
  fIsPlaying = true;
}

double TZelFloatAnimation::getValue() {
  const double t = (Now() - fStartTime) * kSecondsPerDay;
  if (fInterval != 0 && t >= 0 && t <= fInterval) {
    const double f = t / fInterval;
    fValue = (1 - f) * fStartValue + f * fStopValue;
    return fValue;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

void TZelFloatAnimation::Play() {
  if (!fIsPlaying) return;
  if (!fOnProgress) {
    fIsPlaying = false;
    return;
  }
  if (std::isnan(getValue())) {
    // The frames rarely land on the exact end: the last frame before it may be well short of the
    // target (at the far end of the zoom 2% of the time is a factor of 7 in scale), so the tween
    // ends by applying the stop value once.
    fIsPlaying = false;
    if ((Now() - fStartTime) * kSecondsPerDay > fInterval) {
      fValue = fStopValue;
      fOnProgress();
    }
    return;
  }
  fOnProgress();
}
