#include "sim/auto_pilot.h"

#include <cmath>

namespace {
// The least time between two rudder moves, in days: two 1/30 s physics steps (the pilot moved every
// other frame at 30 frames per second; a 50 ms minimum let it move 20 times a second at higher
// frame rates, steering harder and slower), less a microsecond, because clock times of about
// 45000 days carry rounding of a fraction of a microsecond and frames that add up to exactly the
// interval must count as the interval.
constexpr double kMinInterval = (2.0 / 30.0 - 1e-6) / 86400.0;

double Wrap180(double a) {
  if (a > 180.0) a -= 360.0;
  if (a < -180.0) a += 360.0;
  return a;
}
}  // namespace

void TAutoPilot::setCourse(double boatCourse) {
  m_targetCourse = boatCourse;
  m_lastChg = now();
  m_rudderCfg = 0.5;
}

void TAutoPilot::setTWA(double aTWA) {
  m_TargetTWA = aTWA;
  m_lastChg = now();
  m_rudderCfg = 0.5;
}

double TAutoPilot::getRudderSetting(double boatCourse, double boatSpeed, double TWDfrom) {
  if (!m_Enabled) return m_rudderCfg;
  const TDateTime t = now();
  if (t - m_lastChg < kMinInterval) return m_rudderCfg;
  double delta;
  if (m_Mode == apmTWA) {
    const double a = Wrap180(TWDfrom - boatCourse);
    delta = a - m_TargetTWA;
  } else {
    delta = m_targetCourse - boatCourse;
  }
  delta = Wrap180(delta);
  const double s = delta < 0.0 ? -1.0 : 1.0;
  m_Delta = std::fabs(delta);
  if (m_Delta != 0.0) {
    double g;
    if (boatSpeed < 3.0)
      g = 1.0;
    else if (boatSpeed < 6.0)
      g = 0.8;
    else if (boatSpeed < 10.0)
      g = 0.6;
    else if (boatSpeed < 15.0)
      g = 0.2;
    else
      g = 0.1;
    m_rudderGain = g;
    double h;
    if (m_Delta <= 2.0)
      h = s * 0.01;
    else if (m_Delta <= 5.0)
      h = s * 0.05;
    else if (m_Delta < 10.0)
      h = s * 0.1;
    else
      h = s * 0.2;
    const double w = h * g + 0.5;
    if (w > m_rudderCfg && m_rudderCfg < 0.7)
      m_rudderCfg += 0.05;
    else if (w < m_rudderCfg && m_rudderCfg > 0.3)
      m_rudderCfg -= 0.05;
  }
  m_lastChg = t;
  return m_rudderCfg;
}

std::string TAutoPilot::AutopilotModeStr() const {
  return m_Mode == apmCourse ? "Course:" : "Angle:";
}
