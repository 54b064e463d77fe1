#pragma once
// The regatta venues the server offers: a start area and a course of marks in open water, each
// checked against the coastline. Positions in degrees, latitude north, longitude WEST-positive.

#include <string>
#include <vector>

struct TCourseMark {
  double fLat = 0.0, fLon = 0.0;
};

struct TVenueDef {
  std::string fName;         // travels in the enrolment query and the race names
  std::string fDescription;  // one line, no ";"
  std::string fBannerFile;
  TCourseMark fStart;               // centre of the start line
  std::vector<TCourseMark> fMarks;  // the race gates, in order (the last one is the finish)
  int fLineLen = 200;               // gate line length, metres
  int fCoinsPerGate = 10;

  // Course length in nautical miles: start to each mark in turn, along great circles.
  double CourseLength() const;
};

// The built-in venues, in the order the races answer lists them.
const std::vector<TVenueDef>& VenueCatalog();
// The venue of that name (exact), or nullptr.
const TVenueDef* FindVenue(const std::string& name);
