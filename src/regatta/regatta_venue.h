#pragma once
// A sailing area offered by the regatta server, as read from a "V" line of the races answer
// (tarv_answers.h, ReadVenueLine).

#include <cstdint>
#include <string>

class TRegattaVenue {
 public:
  std::string fName;
  std::string fDescription;
  std::string fBannerFile;
  int32_t fGateCount = 0;
  std::string fClosed;   // server's flag text, carried
  float fLength = 0;     // course length, nautical miles
  float fLat = 0;        // degrees north
  float fLon = 0;        // degrees west-positive
  float fWindDir = 0;    // degrees the wind comes from
  float fWindSpeed = 0;  // knots; 0 = no wind given
};
