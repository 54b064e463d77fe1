#pragma once
// The isochrone weather router. It grows a tree of route points one isochrone at a time: every
// open point is extended along a few candidate courses from the boat's polar, legs are cut at
// isochrone times and at forecast boundaries, legs that end on land are dropped, and after each
// isochrone the points are thinned to at most one per angular sector of a fan around a pivot.
//
// The router knows nothing of winds, polars or coastlines: it asks its owner through six
// callbacks. Positions are degrees, longitude positive WEST. Positions, distances, courses and
// times are double precision: single-precision great circles snap to steps of about a mile near
// the destination, where the arrival test needs a fraction of one.
//
// Time scale: track times are absolute date-time values. The module-wide time base maps them to
// relative time, days after the wind forecast's time (relative = absolute - base); the two wind
// callbacks get relative days, and isochrone arithmetic works in relative hours. One run at a
// time per process.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "routing/gc_fixed_point.h"
#include "routing/wr_point.h"
#include "util/date_time.h"
#include "util/errors.h"

// A failure of the routing run ("too many pts: > 2M", "** WR calc cancelled **").
class EWeatherRoutingError : public Exception {
 public:
  using Exception::Exception;
};

// The module-wide time scale: the forecast time of the wind in use (the base of relative times)
// and the absolute time at which a run starts.
struct TWRTimeScale {
  TDateTime fForecastTime = 0.0;
  TDateTime fStartTime = 0.0;
};
TWRTimeScale& WRTimeScale();

// aTrackTime: relative days. Speeds knots; angles degrees. A speed <= 0 drops the leg. The wind
// angle is signed: negative with the wind from the left (port tack), which tells the router when
// a track tacks or gybes.
using TOnWRGetBoatspeedNotify =
    std::function<void(double aLat, double aLon, double aCourse, TDateTime aTrackTime,
                       float& aBoatspeed, float& aWindAngle, float& aWindSpeed)>;
// Fills up to 360 candidate courses and the index of the one closest to aCourse.
using TOnWRGetOptimumCoursesNotify =
    std::function<void(double aLat, double aLon, double aCourse, TDateTime aTrackTime,
                       int32_t& NumCourses, int32_t& IxClosest, TWRCoursesArray& Courses)>;
// Reports whether the leg from 1 to 2 reaches land and, if so, the last position before it.
using TOnWRCheckForLandCollisionNotify =
    std::function<void(double aLat1, double aLon1, double aLat2, double aLon2, bool& bHitLand,
                       float& aLastLat, float& aLastLon)>;
using TOnWRLogMessage = std::function<void(const std::string& S)>;
using TOnWRCheckCancelNotify = std::function<void(bool& bCancel)>;
using TOnWRProgressNotify = std::function<void(void* Sender, float PercentDone)>;

// A plane point: x = longitude, y = latitude.
struct TWRPointF {
  double x = 0.0;
  double y = 0.0;
};

// The isochrone time text: whole hours as "12h", else "%5.1f" trimmed and "h" ("1.5h").
std::string IsochroneTimeText(double hours);

class TWeatherRoutingCalculator {
 public:
  // The most points a tree may hold.
  static constexpr size_t kMaxPoints = 2000000;

  TWeatherRoutingCalculator();
  ~TWeatherRoutingCalculator();
  TWeatherRoutingCalculator(const TWeatherRoutingCalculator&) = delete;
  TWeatherRoutingCalculator& operator=(const TWeatherRoutingCalculator&) = delete;

  // Frees every point and recorded isochrone and empties the lists.
  void Reset();
  // One complete run. Set the fields and callbacks first. A failure while extending (cancel, too
  // many points, a callback's exception) is logged and rethrown; the end points and isochrones of
  // the last completed isochrone stay valid.
  void BuildTree();

  // Number of end points and the shortest and longest TrackLength among them (NaN when none).
  int32_t CountSuccessTracks(double& SmallesTrackLength, double& LongestTrackLength) const;
  // Great-circle distance start to destination, nm.
  double LGCDistance() const;
  // The track of the best end point, start first; empty when there are no end points. The points
  // belong to the calculator.
  std::vector<TwrPoint*> GetBestTrack() const;
  // Appends the track of every end point; returns how many were added.
  int32_t GetTrackList(std::vector<std::vector<TwrPoint*>>& aTrackList) const;

  // Keeps at most one end point per angular sector of the fan around the pivot: the one that went
  // farthest from it; and one per sector of the fan of bearings to the destination: the one
  // nearest to it. Runs only with at least fBaseIsoPointCount end points. Frees the points made
  // since fIsoFirstPoint that lead to no end point kept.
  void PruneUsingFan();
  // Isochrones from one turning of the legs to the next (1 when every isochrone turns).
  int32_t IsochronesPerBranch() const;
  // Moves the pivot when the isochrone's edges straddle the start-destination line, and raises
  // the pruning target with the isochrone's width.
  void UpdatePivotAndPointCount();

  // Building blocks of the run, public so that owners and tests can drive single steps.
  // A new point fMaxIsoTravel / 60 degrees of latitude from p along course c (plane sailing);
  // g receives the leg in degrees.
  std::unique_ptr<TwrPoint> StepAlongCourse(const TwrPoint& p, double c, double& g) const;
  // Sails the child from the parent on `course` over leg g (degrees), cutting at the next
  // isochrone or forecast boundary; g is updated.
  void AdvancePoint(TwrPoint& child, const TwrPoint& parent, double course, double& g);
  // Adds the child to the tree unless it was dropped (land, or no speed); returns whether it was
  // added, bOpen whether it is an open (non-terminal) one.
  bool AddChild(TwrPoint* parent, std::unique_ptr<TwrPoint> child, double course, double g,
                bool& bOpen);
  // Extends p along the candidate courses; true when an open child was produced.
  bool ExpandPoint(TwrPoint* p);
  bool IsTerminal(const TwrPoint& p) const;
  // Days a leg with the wind on aSide at aWindAngle costs after a leg that reached `parent`: a
  // tack or a gybe when the wind changes sides (a tack when the shorter turn passes head to
  // wind), nothing otherwise or after the start.
  double ManoeuvreDays(const TwrPoint& parent, int aSide, int32_t aWindAngle) const;

  TOnWRGetBoatspeedNotify OnGetBoatspeed;
  TOnWRCheckForLandCollisionNotify OnCheckLandCollision;
  TOnWRGetOptimumCoursesNotify OnGetOptimumCourses;
  TOnWRLogMessage OnLogMessage;
  TOnWRCheckCancelNotify OnCheckCancel;
  TOnWRProgressNotify OnProgress;

  TDateTime fLastCalculationPause = 0.0;                // when the last run started
  std::vector<std::unique_ptr<TwrPoint>> fDirectRoute;  // straight steps towards the destination
  std::vector<std::unique_ptr<TwrPoint>> fPoints;       // every tree point, creation order
  TwrPoint* fStartPoint = nullptr;
  std::vector<TwrPoint*> fBranchPoints;          // open points of the current isochrone
  std::vector<TwrPoint*> fSuccessfullEndPoints;  // points of the latest isochrone, best first
  std::vector<std::unique_ptr<TwrIsoPointList>> fIsochronesList;
  double fStartLat = 0.0, fStartLon = 0.0, fDestLat = 0.0, fDestLon = 0.0;
  double fPivotLat = 0.0, fPivotLon = 0.0;
  int32_t fMaxLevel = 5;             // direct-route steps + 10 (informative)
  int32_t fBranchCount = 2;          // children wanted per extended point
  int32_t fBranchIncrement = 1;      // kept for owners; unused by the run
  int32_t fTreeConeAngle = 90;       // degrees off the course to the destination a candidate may be
  int32_t fLastIsochrone = 0;        // relative hours at which the run stops; 0 = no limit
  double fIsochroneInterval = 1.0;   // hours
  // Hours between the isochrones where legs turn and the front is pruned. The isochrones in
  // between carry every leg on along its course, with the wind of each new point. Every pruning
  // loses a little of the front's lead, so pruning every 15 minutes loses four times what pruning
  // every hour does; with this an interval shorter than an hour converges as an hourly one. At
  // most the isochrone interval (or 0): every isochrone turns and prunes. Rounded up to a whole
  // number of isochrones.
  double fBranchInterval = 0.0;
  double fForecastInterval = 12.0;   // hours between wind forecasts
  double fMaxIsoTravel = 50.0;       // nm of a leg before cutting
  int32_t fBaseIsoPointCount = 100;  // pruning target: number of fan sectors
  TWRPointDensityType fIsoPtDensity = pdMed;
  int32_t fWakeAngle = 135;      // kept for owners; unused by the run
  float fGridResolution = 1.0f;  // degrees
  bool fAutoPrune = true;
  // Seconds lost in a tack and in a gybe (0: manoeuvres are free).
  double fTackPenaltySeconds = 0.0;
  double fGybePenaltySeconds = 0.0;
  double fInitialCourse = 0.0, fTotalDistance = 0.0;  // start to destination
  int32_t fMaxRecursionDepthReached = 0;
  TWRPointF fIsoPtBest, fIsoPtLeft, fIsoPtRight;  // best point and fan edges of the last pruning
  bool fFinished = false;
  double fNextIsochrone = 0.0;  // relative hours of the isochrone being built
  // Why the run stopped short of the destination, empty otherwise: "the wind cube ends" (legs
  // ran out of wind), "no way round the land from here" (every leg ended on land), "no tracks
  // left".
  std::string fStopReason;
  int64_t fLandLegs = 0, fNoWindLegs = 0;  // legs dropped in the isochrone being built
  // Index in fPoints of the first point made since the last pruning.
  size_t fIsoFirstPoint = 0;
  // Legs turn (are extended along every candidate course) in the isochrone being built; else
  // each carries on along its course.
  bool fBranching = true;
  int32_t fIsochronesToTurn = 1;  // from the one being built to the next turn, both counted
  // The isochrone being built is pruned: its points need their bearing from the pivot.
  bool fPruningNext = true;

 private:
  void ClearTree();
  // The course and distance to the destination and from the pivot, which every new point needs.
  void SetGreatCircles(TwrPoint& p) const;
  // The course and distance from the start, for the points from aFirst on: only points that
  // outlive a pruning need them.
  void SetFromStart(size_t aFirst);
  void RunExtensionRounds();
  // Takes the end points of the isochrone being built, best first (all in order when the run
  // has finished, else only the best one when aFindBest).
  void CollectIsochrone(bool aFindBest);
  // Records an isochrone of these points (best first) in fIsochronesList.
  void RecordIsochrone(double aIsoTime, const std::vector<TwrPoint*>& aPoints);
  // Records the carried isochrones (below), in time order, and forgets them.
  void RecordCarriedIsochrones();
  // Isochrones built since the last pruning, recorded once it shows which of their points lead
  // on: their time and end points.
  std::vector<std::pair<double, std::vector<TwrPoint*>>> fCarriedIsochrones;
  void Log(const std::string& s) const;

  TWRCoursesArray fCourses;  // candidate buffer reused by ExpandPoint
  // Destination, start and pivot with their trigonometry, for the great circles of new points.
  mutable TGCFixedPoint fGcDest, fGcStart, fGcPivot;
  // The cosine of the latitude last stepped from: a point's children all start there.
  struct TCosLat {
    double lat = 0.0, cos = 1.0;
    double Of(double aLat) {
      if (aLat != lat) {
        lat = aLat;
        cos = DegCos(aLat);
      }
      return cos;
    }
  };
  mutable TCosLat fCosLat;
};
