/*
 * Interpolates the true wind between five timed samples. fTimestamp is the gate for both readers:
 * at 0 they return false and leave the outputs alone, so code that fills the samples must set it
 * too. getCurrentWind asks getWind for the present moment.
 */
#include "regatta/wind_calculator.h"

#include "util/clock.h"

void TWindCalculator::Reset() {
  fTimestamp = 0;
  for (int i = 0; i < 5; ++i) {
    fTimes[i] = 0;
    fTWSs[i] = 0;
    fTWDs[i] = 0;
  }
}

void TWindCalculator::SetConstantWindForOneHour(float aTWS, float aTWD) {
  const TDateTime now = Now();
  fTimestamp = now;
  for (int i = 0; i < 5; ++i) {
    fTimes[i] = now + i * 10 * kOneMinute;
    fTWSs[i] = aTWS;
    fTWDs[i] = aTWD;
  }
}

bool TWindCalculator::getWind(TDateTime T, float& aTWD, float& aTWS) const {
  if (fTimestamp == 0 || T < fTimestamp || !(T < fTimes[4])) return false;
  for (int i = 1; i < 5; ++i) {
    if (!(fTimes[i - 1] <= T && T < fTimes[i])) continue;
    const double dt = fTimes[i] - fTimes[i - 1];
    if (dt == 0) continue;
    const double f = (T - fTimes[i - 1]) / dt;
    aTWS = static_cast<float>(fTWSs[i - 1] + (fTWSs[i] - fTWSs[i - 1]) * f);
    // The short way round: 350 to 10 passes through north, not through south.
    double a = fTWDs[i - 1];
    const double b = fTWDs[i];
    if (a < b && b - a > 180)
      a += 360;
    else if (a > b && a - b > 180)
      a -= 360;
    // With 350 and 10 degrees, a has become -10: a quarter of the way gives -5, brought back to
    // 355.
    double dir = a + f * (b - a);
    if (dir < 0)
      dir += 360;
    else if (dir >= 360)
      dir -= 360;
    aTWD = static_cast<float>(dir);
    return true;
  }
  return false;
}

bool TWindCalculator::getCurrentWind(float& aTWS, float& aTWD) const {
  if (fTimestamp == 0) return false;
  // getWind takes the direction first and the speed second, the reverse of this method.
  return getWind(Now(), aTWD, aTWS);
}
