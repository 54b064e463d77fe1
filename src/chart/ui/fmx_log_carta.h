#pragma once
// The chart control, as much of it as the main window needs today: it loads the three coastline
// files in background threads, clips the high-resolution coastline around a place for the
// physics world, keeps boat tracks, and shows the coastline around its centre in a plain
// equirectangular view (north up, longitude positive west).

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "chart/coastline_set.h"
#include "util/date_time.h"

// One point of a chart track.
struct TChtTrackPoint {
  TDateTime fTime = 0;
  double fLat = 0, fLon = 0;
  QString fText;
  bool fIsMyBoat = false;
};

// A named mark on the chart (regatta gates: "TARV_" + gate id).
struct TChtMark {
  QString fName;
  double fLat = 0, fLon = 0;
  int fIcon = 0;
};

struct TChtTrack {
  QString fName;
  QRgb fColor = 0xFFFFFFFF;
  std::vector<TChtTrackPoint> fPoints;
};

class TfmxLogCarta : public QWidget {
 public:
  explicit TfmxLogCarta(QWidget* parent = nullptr);
  ~TfmxLogCarta() override;

  // Starts one parse thread per resolution not yet loading or loaded, reading "gshhs_h.b",
  // "gshhs_i.b" and "gshhs_l.b" from aFolder. Each result is handed to the user-interface
  // thread; the high resolution's arrival calls OnHighResChartLoaded.
  void startTARVvectorChartLoad(const QString& aFolder);
  bool HiChartLoaded() const { return fCoastlines.HiChartLoaded(); }
  const TCoastlineSet& Coastlines() const { return fCoastlines; }
  // Appends the high-resolution coastline clipped to the box to aPolyCache (nothing when the
  // high resolution is not loaded).
  void MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                      TChtPolygonCache& aPolyCache) const;
  // Waits for the parse threads and delivers what they read (tests and tools).
  void WaitForChartLoad();

  // The view: centre (degrees, longitude positive west) and width in degrees of longitude.
  void InitEscala(double aCenterLon, double aCenterLat, double aWidthDeg);
  void CenterAt(double aLat, double aLon);
  double CenterLat() const { return fCenterLat; }
  double CenterLon() const { return fCenterLon; }
  double WidthDeg() const { return fWidthDeg; }
  // Screen point of a position in the current view.
  QPointF LatLonToScreen(double aLat, double aLon) const;

  // Finds or creates the track and appends a point; true on success.
  bool AddPointToTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime, double aLat,
                       double aLon, const QString& aPointText, QRgb aDefaultColor);
  const std::vector<TChtTrack>& Tracks() const { return fTracks; }
  // Marks: a new mark of an existing name replaces it; DeleteMarks removes every mark whose name
  // starts with the prefix.
  void InsertMark(const QString& aName, double aLat, double aLon, int aIcon);
  void DeleteMarks(const QString& aPrefix);
  const std::vector<TChtMark>& Marks() const { return fMarks; }
  // The boat marker (shown when set).
  void SetBoatPosition(double aLat, double aLon);

  std::function<void()> OnHighResChartLoaded;
  std::function<void(const QString&)> OnDebugMessage;

 protected:
  void paintEvent(QPaintEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  // Dragging with the left button moves the chart.
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  void ParseFinished(int resolution, std::shared_ptr<TCoastline> list, TCoastlineLoadResult result);

  TCoastlineSet fCoastlines;
  std::array<std::thread, 3> fThreads;
  std::array<bool, 3> fLoading{false, false, false};
  double fCenterLat = -23.5, fCenterLon = 45.5, fWidthDeg = 20;
  bool fHasBoat = false;
  double fBoatLat = 0, fBoatLon = 0;
  std::vector<TChtTrack> fTracks;
  std::vector<TChtMark> fMarks;
  QPointF fDragFrom;
};
