#pragma once
// Polars for the chart tools' tests: a fixed speed at every angle (sail 2 above 100 degrees
// TWA), courses snapped to the nearest multiple of 45 degrees off the wind, and the zig-zag
// switch the last speed was asked under.

#include <cmath>
#include <string>

#include "polars/log_polar_calc.h"

class TToolPolars : public TLogPolarCalc {
 public:
  double fSpeed = 6;
  mutable bool fZigZagAtLastCall = true;
  mutable int fSnapCalls = 0;
  double CalcBoatSpeed(int32_t aWindAngle, double, bool& bZigZag, int32_t& aSail) const override {
    fZigZagAtLastCall = GetAutoZigZag();
    bZigZag = false;
    aSail = aWindAngle > 100 ? 2 : 1;
    return fSpeed;
  }
  void SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const override {
    ++fSnapCalls;
    const int from = (aWindDir + 180) % 360;
    const int off = int(std::lround((aCourse - from) / 45.0)) * 45;
    aCourse = ((from + off) % 360 + 360) % 360;
  }
  std::string SailNumber2SailName(int32_t n) const override { return "SAIL" + std::to_string(n); }
};
