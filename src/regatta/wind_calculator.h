#pragma once
// The server wind store: five samples of true wind over the next hours, interpolated in time.
// The winds answer (tarv_answers.h, ReadWindsAnswer) fills it; a login or enrolment answer with
// "ws" and "wd" sets a constant wind for 40 minutes. The main window reads it once a minute.

#include "util/date_time.h"

class TWindCalculator {
 public:
  TWindCalculator() { Reset(); }

  // No wind: the stamp and every sample zeroed.
  void Reset();
  // Stamp = Now(); samples at now + 0, 10, 20, 30, 40 minutes, all aTWS (knots) and aTWD
  // (degrees the wind comes from): the wind is defined for 40 minutes.
  void SetConstantWindForOneHour(float aTWS, float aTWD);
  // Wind at T interpolated between the samples around it, the direction the short way round.
  // False when no wind is loaded, T is before the stamp, or T is not before the last sample.
  bool getWind(TDateTime T, float& aTWD, float& aTWS) const;
  // getWind(Now()); false when no wind is loaded.
  bool getCurrentWind(float& aTWS, float& aTWD) const;

  TDateTime fTimestamp = 0;  // time the samples were loaded; 0 = no wind
  TDateTime fTimes[5] = {};  // sample times, ascending
  float fTWSs[5] = {};       // knots
  float fTWDs[5] = {};       // degrees, where the wind comes from
};
