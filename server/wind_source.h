#pragma once
// Where the server's winds come from: the five-sample forecasts of the winds answer, the wind of
// the login and enrolment answers, the venue winds and the wind grids.

#include <memory>
#include <string>

#include "util/date_time.h"

struct TWindSample {
  double fSpeedKn = 0.0;  // knots
  double fFromDeg = 0.0;  // degrees the wind comes FROM, [0, 360)
};

class IWindSource {
 public:
  virtual ~IWindSource() = default;
  // Wind at a position (latitude north, longitude WEST-positive) and a UTC time. False when the
  // source has no wind there (outside its grid or its forecast span).
  virtual bool WindAt(double lat, double lon, TDateTime utc, TWindSample& out) const = 0;
  // The forecast time the source's grids start from (the latest analysis at or before `utc`).
  virtual TDateTime ForecastBase(TDateTime utc) const = 0;
  // One line for the log: what the source is.
  virtual std::string Describe() const = 0;
};

// Speed and direction of a wind vector (u east, v north, m/s, pointing where the air moves).
TWindSample WindFromUV(double uEast, double vNorth);
