#pragma once
// A time-based scalar tween (the sail view's zoom): from fStartValue to fStopValue over fInterval
// seconds after Start, read on each painted frame. Time comes from the replaceable clock.

#include <functional>

#include "util/date_time.h"

class TZelFloatAnimation {
 public:
  std::function<void()> fOnProgress;
  bool fIsPlaying = false;
  double fStartValue = 0;
  double fStopValue = 0;
  double fInterval = 1.0;  // s
  TDateTime fStartTime = 0;
  double fValue = 0;

  void Start();
  // The blend at the elapsed time since Start; NaN outside [0, fInterval] or with no interval.
  double getValue();
  // Once per painted frame: calls fOnProgress while the tween runs (fValue holds the blend); at
  // the end it stops after one last call with fValue = fStopValue.
  void Play();
};
