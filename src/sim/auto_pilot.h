#pragma once
// The autopilot: holds a compass course or a signed true wind angle by nudging the rudder value
// by 0.05 at most every 50 ms, with a step that shrinks as the error gets small and a gain that
// shrinks as the boat gets faster. Time comes from the clock it is given (util/clock.h).

#include <string>

#include "util/clock.h"

enum TAutoPilotMode { apmCourse, apmTWA };

// What the helm does with the autopilot from outside the boat: switch it, choose what it holds,
// set the targets. The boat alone runs the control law, once a frame.
class IAutoPilotControl {
 public:
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool v) = 0;
  virtual TAutoPilotMode Mode() const = 0;
  virtual void SetMode(TAutoPilotMode m) = 0;
  virtual double TargetCourse() const = 0;  // degrees
  virtual double TargetTWA() const = 0;     // signed degrees, positive: wind from starboard
  // New target (degrees); resets the commanded rudder value to amidships.
  virtual void setCourse(double boatCourse) = 0;
  virtual void setTWA(double aTWA) = 0;
  virtual std::string AutopilotModeStr() const = 0;

 protected:
  ~IAutoPilotControl() = default;
};

class TAutoPilot final : public IAutoPilotControl {
 public:
  // clock: the time source of the 50 ms rule; null for the program's clock.
  explicit TAutoPilot(const IClock* clock = nullptr) : m_clock(clock) {}

  bool Enabled() const override { return m_Enabled; }
  void SetEnabled(bool v) override { m_Enabled = v; }
  TAutoPilotMode Mode() const override { return m_Mode; }
  void SetMode(TAutoPilotMode m) override { m_Mode = m; }
  double TargetCourse() const override { return m_targetCourse; }
  double TargetTWA() const override { return m_TargetTWA; }
  void setCourse(double boatCourse) override;
  void setTWA(double aTWA) override;
  // Rudder value in [0, 1] for the boat's course (degrees), speed (m/s) and TWD (degrees, where
  // the true wind comes from).
  double getRudderSetting(double boatCourse, double boatSpeed, double TWDfrom);
  std::string AutopilotModeStr() const override;

  bool m_Enabled = false;
  TDateTime m_lastChg = 0.0;    // time of the last evaluation or target change
  double m_rudderCfg = 0.5;     // commanded rudder value, 0.5 amidships
  double m_rudderBias = 0.0;    // not used by the control law
  double m_rudderGain = 1.0;    // speed-dependent gain
  double m_targetCourse = 0.0;  // degrees
  double m_TargetTWA = 0.0;     // signed degrees, positive: wind from starboard
  TAutoPilotMode m_Mode = apmCourse;
  double m_Delta = 0.0;  // last error magnitude, degrees

 private:
  TDateTime now() const { return (m_clock ? *m_clock : Clock()).Now(); }
  const IClock* m_clock;
};
