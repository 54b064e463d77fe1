#pragma once
// Sails a drawn route minute by minute through the forecast wind with the boat's polars and
// returns the time-stamped track: the chart's track tools time a track being drawn with it, drop
// the design marks at every forecast interval, and bend a last leg sailed at a fixed wind angle.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "chart/cht_route.h"
#include "chart/cht_track.h"
#include "chart/marcador_de_posicao.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

class IPolarDatabase;

namespace chart {

// Where the converter reads the wind. The chart answers from its wind cube when it has one, else
// from the wind grid point covering the position.
class IRouteWindSource {
 public:
  virtual ~IRouteWindSource() = default;
  virtual double ForecastIntervalHours() const = 0;  // 0: no forecast
  virtual int32_t ForecastCount() const = 0;
  // Wind at a position and forecast hour: aDir is the true wind direction in the form the
  // wind-angle helpers take, aSpeed in knots. aGridPoint names the grid point the wind came from
  // (nullptr from a cube). False when there is no wind there.
  virtual bool WindAt(double aLat, double aLon, double aForecastHour, double& aDir,
                      double& aSpeed, const void*& aGridPoint) const = 0;
};

// A wind cube as the converter's wind source (the chart's cube, not owned).
class TWindCubeRouteWind : public IRouteWindSource {
 public:
  explicit TWindCubeRouteWind(const TWindCube& aCube) : fCube(aCube) {}
  double ForecastIntervalHours() const override;
  int32_t ForecastCount() const override;
  bool WindAt(double aLat, double aLon, double aForecastHour, double& aDir, double& aSpeed,
              const void*& aGridPoint) const override;

 private:
  const TWindCube& fCube;
};

// (aTime, old, new) for course and sail changes.
using TIntegerChangeEvent = std::function<void(TDateTime aTime, int32_t aOldN, int32_t aNewN)>;

class TRoute2TrackConverter {
 public:
  TIntegerChangeEvent OnCourseChange;
  TIntegerChangeEvent OnSailChange;
  bool fFixedTWALastSegment = false;
  bool fAddCourseChangesToTrackAsText = false;
  bool fAddSailChangesToTrackAsText = false;

  // aNow: the current date and time; aDaysSinceForecastBase: days elapsed since the forecast's
  // base time. The polars' automatic zig-zag is switched on for the duration. Throws
  // std::runtime_error "no wind forecast" and "error calculating distance/course between end
  // points i and i+1".
  std::unique_ptr<TChtTrack> calcDesignedTrack(const TChtRoute& aRoute, TChtChart* aChart,
                                               const IRouteWindSource& aWind,
                                               IPolarDatabase& aPolars, TDateTime aNow,
                                               double aDaysSinceForecastBase,
                                               TChtTrack* aFixedTWATrack = nullptr,
                                               TChtTrackDesignMarks* aMarkList = nullptr);
};

}  // namespace chart
