#pragma once
// Time-stamped tracks: GPS logs, routed and designed tracks, other boats' reports. A track with
// a track time set is animated: drawn up to that time with its head interpolated.

#include <memory>

#include "chart/cht_route.h"

namespace chart {

class TChtTrack : public TChtRoute {
 public:
  int32_t fFirstPtDraw = 0, fLastPtDraw = 0, fNumPointsDraw = 0;
  TDateTime fTrackTime = 0;  // 0: draw the whole track
  std::unique_ptr<TChtTrackPoint> fAnimPosition;
  bool IsGPSTrack = false;
  bool fDrawPtTimes = false;
  std::unique_ptr<TBoatPoint> BoatPt;

  explicit TChtTrack(TChtChart* aChart);
  void ApplyAtribute(const std::string& key, const std::string& value) override;
  void WriteAtributes(std::ostream& f) const override;
  std::string GetObjectHeader() const override { return "O;Track;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  void Transport(TChtChart* aChart, double DLat, double DLon, TDateTime DTime) override;
  TChtPoint* InsertPoint(double aLat, double aLon, TDateTime aTime,
                         const std::string& aText) override;
  const char* KindName() const override { return "Track"; }
  std::string GetClipboardText() const override { return "Track\t" + Name; }

  TChtTrackPoint* TrackPoint(int i) const { return static_cast<TChtTrackPoint*>(GetItem(i)); }
  TDateTime TrackTimeIni() const;
  TDateTime TrackTimeFin() const;
  void ClearPoints() { Clear(); }
  TChtTrackPoint* GetFirstTrackPt() const;
  TChtTrackPoint* GetLastTrackPt() const;
  TChtTrackPoint* findPoint(TDateTime aTrackTime) const;
  // From the second point on, the first at or after the time.
  TChtTrackPoint* findFirstPointAfter(TDateTime aTrackTime) const;
  int findPointIndexByPosition(double aLat, double aLon) const;
  void TrimTrackAtPosition(double aLat, double aLon);
  double calcCourse(const TChtPoint* aPoint) const;
  void AssignPoints(const TChtTrack& aTrack);
  std::unique_ptr<TChtTrack> Clone() const;
  // Removes middle points on a straight, constant-speed stretch; returns how many.
  int OptimizeTrack();
  // Straight lines between consecutive screen positions.
  void DrawRubberBand(TChtChart& aChart, bool Remap);
};

// The position at time t between Q and P; false when P is not after Q or t lies beyond.
bool InterpolateTrackPoint(const TChtTrackPoint& Q, const TChtTrackPoint& P, TDateTime t,
                           TChtTrackPoint& out);

}  // namespace chart
