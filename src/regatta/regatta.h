#pragma once
// A scheduled race, as read from an "R" line of the races answer (tarv_answers.h, ReadRaceLine).

#include <cstdint>
#include <string>

#include "util/date_time.h"

class TRegatta {
 public:
  std::string fName;  // race name
  std::string fVenueName;
  TDateTime fStartTime = 0;  // UTC
  TDateTime fCloseTime = 0;  // UTC
  int32_t fBoatCount = 0;
  std::string fState;  // server's state text, carried
};
