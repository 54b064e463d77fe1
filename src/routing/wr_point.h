#pragma once
// A node of the isochrone route tree and the small records the router keeps per isochrone.
// Positions are degrees, latitude positive north, longitude positive WEST; distances in nautical
// miles, courses true degrees, speeds knots. Positions, distances, courses and times are double:
// in single precision a great-circle distance of a few miles snaps to steps of about a mile, which
// is the size of the arrival test.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/date_time.h"

class TwrPoint {
 public:
  TwrPoint();
  ~TwrPoint();
  TwrPoint(const TwrPoint&) = delete;
  TwrPoint& operator=(const TwrPoint&) = delete;
  // Points come from a small per-thread pool of freed ones (see wr_point.cpp).
  static void* operator new(std::size_t aSize);
  static void operator delete(void* aPoint, std::size_t aSize) noexcept;

  // Sum of the great-circle distances of all legs from the start to this point, nm.
  double TrackLength() const;
  // The points from the start to this point, start first. The caller owns the list, not the
  // points.
  std::vector<TwrPoint*> BuildTrack();
  // Sets fKeepThis on this point and all its ancestors.
  void MarkTrackPointsAsNecessary();

  // Points alive in the process (created minus destroyed).
  static int64_t LiveCount();

  TwrPoint* fParent = nullptr;  // the point this leg starts from; nullptr for the start point
  int32_t fTreeLevel = 0;       // parent's level + 1; 0 for the start
  double Lat = 0.0;             // degrees, north positive
  double Lon = 0.0;             // degrees, WEST positive
  TDateTime fTrackTime = 0.0;   // absolute time at this point
  double fIsochroneTime = 0.0;  // hours after the forecast time where the leg was cut; 0 uncut
  double gcDistanceToDestination = 0.0, gcCourseToDestination = 0.0;  // nm, degrees
  double gcDistanceFromStart = 0.0, gcCourseFromStart = 0.0;
  double gcDistanceFromPivot = 0.0, gcCourseFromPivot = 0.0;
  float gcCloseRange = 1.0f;  // 0.01 x the smaller of the distances from start and to destination
  double fCourseTo = 0.0;     // course of the leg that reached this point, degrees
  double fLengthTo = 0.0;     // length of that leg, nm
  bool fKeepThis = true;      // kept by pruning
  float fBoatSpeed = 0.0f;    // boat speed on the leg, knots
  float fWindSpeed = 0.0f;    // true wind speed on the leg, knots
  int32_t fWindAngle = 0;     // true wind angle on the leg, rounded degrees
  int8_t fTackSide = 0;       // the wind on the leg from the right +1, from the left -1; 0 none
  double fManoeuvreOwed = 0.0;  // days of a tack or gybe begun and not yet sailed off here
  bool fbHitLand = false;     // the leg ended on land
};

// One point of a recorded isochrone.
struct TwrIsoPoint {
  double Lat = 0.0;
  double Lon = 0.0;
  int32_t ptCollIndex = -1;
};

// One recorded isochrone: its points in the order the router ranked them (best first).
class TwrIsoPointList {
 public:
  std::vector<TwrIsoPoint> fPoints;
  double fIsoTime = 0.0;  // hours after the forecast time
};

// Candidate courses in whole degrees.
using TWRCoursesArray = std::vector<int16_t>;

enum TWRPointDensityType { pdLow, pdMed, pdHi };
