#pragma once
// The floating readouts of the chart tools: the position under the mouse with the wind there,
// and the course from the measuring origin with range, boat speed, wind and times. Lines are
// separated by "\r\n".

#include <cstdint>
#include <functional>
#include <string>

#include "util/date_time.h"

class IPolarDatabase;

namespace chart {

class TChartWinds;

struct TReadoutWind {
  bool found = false;
  double dir = 0;    // towards, degrees
  double speed = 0;  // knots
  double pressure = 0, temperature = 0;  // 0: not known
};

// The chart's wind at a position: its cube at the selected forecast time, else the grid point
// covering the position.
TReadoutWind ReadoutWindAt(const TChartWinds& aWinds, double aLat, double aLon);

// Where the wind comes from, as a whole number of degrees (180 gives 360).
int32_t ReciprocalWindDir(double aDir);

// "23°30.00'N  5°15.00'E".
std::string PositionLine(double aLat, double aLon);

// The position line, then "click location " for the one-shot pick, else the wind lines.
std::string PositionReadout(double aLat, double aLon, const TReadoutWind& aWind,
                            bool bPointLocation);

struct TCourseReadout {
  bool valid = false;  // false: the course is undefined, no text
  std::string text;
  double course = 0, distance = 0, boatSpeed = 0;
  int32_t twa = 0, sail = 0;
};

// From the origin to (aLat, aLon); aWindAtOrigin gives the sog, wind and tm= lines (with polars),
// aTrackArrival, when given and successful, the "trk tm=" line.
TCourseReadout CourseReadout(double aLatIni, double aLonIni, double aLat, double aLon,
                             const TReadoutWind& aWindAtOrigin, IPolarDatabase* aPolars,
                             const std::function<bool(TDateTime&)>& aTrackArrival = {});

// Top-left corner of the ruler box of size (w, h) beside the mouse at (x, y) on a control
// aWidth pixels wide: 30 px right of it and 30 px above, flipping left at the right edge and
// below (5 px) at the top.
void PlaceRulerBox(float x, float y, float w, float h, float aWidth, float& ax, float& ay);

}  // namespace chart
