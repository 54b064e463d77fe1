#pragma once
// One weather-routing run, wired and ready: the isochrone engine fed with boat speeds from the
// polar source on a private clone of the wind cube, candidate courses from the polar, land checks
// from a coastline polygon cache, a text log, a cancel flag and progress notices. The routing
// thread of the chart tool window runs it in the background; the command-line router runs it
// in the foreground. Plain C++: the results come out as plain records that become the chart
// objects "WR_best" and "WR_Isochrones".
//
// Threads: Execute runs on one worker thread. The wind cube clone and the polygon cache belong to
// the job. The polar source is shared and only read: a polar database is copied at the start of
// each run, and the copy's zigzag mode switched off (the router finds the tacks itself). Cancel may be called from any thread. OnProgress runs on the worker
// thread, which waits for it: the owner may read the engine's lists from it (the Qt thread hands
// it to the user-interface thread with a blocking queued call).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "chart/cht_polygon_cache.h"
#include "polars/manoeuvre_penalty.h"
#include "polars/boat_polars_database.h"
#include "polars/polar_database.h"
#include "util/clock.h"
#include "routing/routing_land.h"
#include "routing/track_repair.h"
#include "routing/weather_routing_calculator.h"
#include "wind/wind_cube.h"

class TCoastlineSet;

// A point of the best track, as the chart track "WR_best" holds it.
struct TWRTrackPoint {
  TDateTime fTime = 0.0;        // absolute
  double Lat = 0.0;             // degrees north
  double Lon = 0.0;             // degrees WEST
  std::string Text;             // the isochrone label ("12h") on label steps, else empty
  double fCourseTo = 0.0;       // course of the leg that reached it, degrees true
  double fLengthTo = 0.0;       // nm
  float fBoatSpeed = 0.0f;      // knots
  float fWindSpeed = 0.0f;      // knots
  int32_t fWindAngle = 0;       // degrees
  double fIsochroneTime = 0.0;  // relative hours of the cut, 0 when the leg was not cut
};

struct TWRBestTrack {
  std::string Name = "WR_best";
  uint32_t Color = 0;   // ARGB, the run colour
  uint8_t Alpha = 128;  // the chart object's alpha byte
  std::vector<TWRTrackPoint> Points;
};

struct TWRIsoSetPoint {
  double Lat = 0.0, Lon = 0.0;
  std::string Text;  // the isochrone time text on its first point
};

// The isochrone set "WR_Isochrones": points, and per isochrone the indexes of its points ordered
// across the fan (signed bearing from the start relative to the start-destination course), each
// isochrone's run ended by -1.
struct TWRIsochroneSet {
  std::string Name = "WR_Isochrones";
  uint32_t Color = 0;
  uint8_t Alpha = 255;
  int32_t DisplayMode = 0;  // 0 points, 1 lines
  std::string StartText;    // shown at the start position when not empty
  double StartLat = 0.0, StartLon = 0.0;
  std::vector<TWRIsoSetPoint> Points;
  std::vector<int32_t> LineIndex;
  std::vector<double> IsoTimes;  // relative hours of each isochrone taken, in order
};

// The fan sectors a run keeps per pruning for a base count tuned at kFanSectorHours between
// prunings: in proportion to the interval when it is longer, so that the front is thinned about
// as finely per hour sailed. Every pruning loses a little of the front's lead, and a run of a few
// long prunings with many sectors comes closer to the optimum, in less time, than many short
// ones with few. Four times the base count at most, at 1 h; falling back to the base count at
// 2 h, since legs cut at forecast times inside a long isochrone are extended anew along every
// course and the tree would outgrow its limit of points.
// Legs turn and the front is pruned at most once an hour, however short the isochrone interval:
// the ETA of 15-minute isochrones is then as close to the optimum as that of hourly ones (see
// TWeatherRoutingCalculator::fBranchInterval), and the sectors are those of the turning interval.
inline constexpr double kBranchIntervalHours = 1.0;
inline constexpr double kFanSectorHours = 0.25;
inline constexpr double kFanSectorPeakHours = 1.0;
int32_t FanSectorsFor(int32_t aBaseCount, double aIsoInterval);
// Isochrone label frequency to step in hours: 1 0.5, 2 1, 3 3, 4 6, 5 12, 6 24, else 0 (every).
float IsochroneLabelStep(int32_t aFrequency);
// True when t (hours) lies on the step (every time when the step is 0).
bool IsOnLabelStep(double t, float aStep);
// The label frequency of a run of that many hours: 3 up to 47, 4 from 48 to 71, 5 from 72.
int32_t IsochroneFrequencyForLength(int32_t aLastIsochrone);
// The six run colours.
uint32_t RunColor(uint32_t aRandomValue);

class TRoutingJob {
 public:
  TRoutingJob();
  ~TRoutingJob();
  TRoutingJob(const TRoutingJob&) = delete;
  TRoutingJob& operator=(const TRoutingJob&) = delete;

  // Takes a clone of the cube: the job samples only its own copy.
  void SetWindCube(const TWindCube& aCube);
  void SetOwnedWindCube(std::unique_ptr<TWindCube> aCube);
  const TWindCube* WindCube() const { return fWindCube.get(); }
  // The coastline cache for land checks: the box spanned by start S and destination E extended
  // by a third of (E - S) beyond each end, each side at least 2 degrees about its centre, from
  // the resolution that box calls for; it grows when a leg leaves it. The high resolution, when
  // loaded, is kept for the check of the best track. Returns the number of polygons, or -1 when
  // the resolution the box needs is not loaded.
  int32_t BuildPolygonCache(const TCoastlineSet& aCoastlines);

  // Status 1, runs the calculation; any failure sets status 2 and fErrorMessage.
  void Execute();
  // Requests cancellation (any thread): the run going, or the next one when none goes, stops at
  // its next cancel check.
  void Cancel() { fCancelled.store(true); }
  // The engine's isochrone being built, relative hours.
  double getIsochrone() const { return fWRCalc.fNextIsochrone; }

  // The best track: the engine's, or its repair when it crossed the high-resolution coast
  // (points owned by the engine or the job).
  std::vector<TwrPoint*> FinalTrack() const;
  // Results (valid after Execute, or inside OnProgress).
  TWRBestTrack BestTrack();
  TWRIsochroneSet Isochrones() const;

  // Engine callbacks, public for tests and for owners that drive the engine themselves.
  void GetBoatspeed(double aLat, double aLon, double aCourse, TDateTime aTrackTime,
                    float& aBoatspeed, float& aWindAngle, float& aWindSpeed);
  void GetOptimumCourses(double aLat, double aLon, double aCourse, TDateTime aTrackTime,
                         int32_t& NumCourses, int32_t& IxClosest, TWRCoursesArray& Courses);
  void CheckForLandCollision(double aLat1, double aLon1, double aLat2, double aLon2,
                             bool& bHitLand, float& aLastLat, float& aLastLon);

  // Inputs (defaults of a new routing thread; the chart tool window overrides several).
  std::shared_ptr<IPolarDatabase> fPolars;         // the polar source in use (shared, read only)
  const IClock* fClock = nullptr;  // measures the run time; null: the program's clock
  std::unique_ptr<TRoutingLand> fCDPolyCache;  // coastline polygons for land checks (growing)
  std::shared_ptr<const TCoastline> fHighCoast;  // the high resolution the best track is held to
  TDateTime fWindsTimestamp = 0.0;                 // forecast time of the cube (the time base)
  TDateTime fStartTime = 0.0;                      // absolute start of the route
  double fLatIni = 0.0, fLonIni = 0.0, fLatDest = 0.0, fLonDest = 0.0;
  bool fbLandCollision = true;
  // How far off the coast the legs keep, nautical miles (0: they may pass along the shore).
  double fSafetyDistanceNm = 0;
  int32_t fBranchCount = 60;
  int32_t fTreeConeAngle = 95;
  int32_t fBaseIsoPointCount = 120;
  int32_t fWakeAngle = 80;      // the engine gets 180 minus this
  float fIsoInterval = 0.25f;   // hours between isochrones
  int32_t fLastIsochrone = 72;  // hours to compute
  TWRPointDensityType fIsoPtDensity = pdMed;
  int32_t fIsochroneFrequency = 4;    // label step selector
  int32_t fIsochroneDisplayMode = 0;  // 0 points, 1 lines
  double fBoatSpeedFactor = 1.0;      // the global boat-speed factor
  // Seconds a tack and a gybe cost; unset: the polar file's, else the defaults.
  std::optional<TManoeuvrePenalty> fManoeuvrePenalty;
  TManoeuvrePenalty ManoeuvrePenalty() const;
  uint32_t fWRAssetColor = 0xFFFFFF00;
  int32_t fProgressIsoFrequency = 6;  // notify every this many isochrone hours

  // Raised from the worker when the isochrone hour passes a multiple of fProgressIsoFrequency.
  std::function<void(TRoutingJob& aJob, float aIsochroneHour, double aPercentDone)> OnProgress;
  // Every log line as it is added (optional; fLog keeps them all).
  std::function<void(const std::string& aLine)> OnLog;

  // State and results.
  int32_t fStatus = 0;  // 1 while running, 2 after a failure
  std::string fErrorMessage;
  std::vector<std::string> fLog;
  double fPercDone = 0.0;
  int32_t fLastIsoProgressNotification = 0;
  std::string fStartText;
  double fAvgSpeed = 0.0;
  double fCalcSeconds = 0.0;  // run time of the last calculation
  TWRTrackRepair fRepair;     // what the high-resolution check of the best track found
  TWeatherRoutingCalculator fWRCalc;

 private:
  void Calculate();
  void AddLog(const std::string& s);
  bool SampleWind(double aLat, double aLon, TDateTime aTrackTime, int32_t& aTWD,
                  float& aTWS) const;
  // The polar line whose angles give the candidate courses at a wind speed: the line the polar
  // source's FindAddLine would build or return, found without adding to the shared source.
  const TPolarLine* CandidateLine(double aWindSpeed) const;

  // Checks the best track against the high-resolution coast and sails round what it crosses.
  void HoldBestTrackToHighResolution();

  std::unique_ptr<TWindCube> fWindCube;
  std::shared_ptr<TBoatPolarsDatabase> fRunPolars;  // this run's copy of a polar database
  std::vector<std::unique_ptr<TwrPoint>> fFinalTrack;  // the repaired best track, when one was
  std::atomic<bool> fCancelled{false};
  // The last wind sample: every child of a point asks the wind at the parent's position and time,
  // so one remembered sample answers all but the first.
  struct TWindSample {
    bool valid = false, ok = false;
    double lat = 0.0, lon = 0.0;
    TDateTime time = 0.0;
    int32_t twd = 0;
    float tws = 0.0f;
  };
  mutable TWindSample fLastSample;
  // The boat speed last asked at each wind angle, with its wind speed: the children of a point
  // all sail in the same wind. Cleared each run.
  struct TSpeedRow {
    const void* source = nullptr;  // the polar source asked
    struct TEntry {
      float tws = NAN;
      double speed = 0.0;
    };
    std::array<TEntry, 181> entries;
    float closestTws = NAN;  // the polar's closest wind angle at this wind speed
    int32_t closest = 0;
  };
  TSpeedRow fSpeedRow;
  // Candidate course lists by (line, TWD): the list depends on nothing else. Cleared each run.
  struct TCourseArrayKey {
    const TPolarLine* line;
    int32_t twd;
    bool operator==(const TCourseArrayKey&) const = default;
  };
  struct TCourseArrayKeyHash {
    size_t operator()(const TCourseArrayKey& k) const {
      return std::hash<const void*>()(k.line) ^ (static_cast<size_t>(k.twd) * 0x9E3779B97F4A7C15u);
    }
  };
  std::unordered_map<TCourseArrayKey, std::vector<int16_t>, TCourseArrayKeyHash> fCourseArrayCache;
};
