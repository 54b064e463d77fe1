#pragma once
// What the main window asks of the chart window: its chart model, its first show, the boat's
// track, the routing start, a centring on the boat and the saves at quit, and the window itself
// to show, hide and title. The chart window implements it.

#include <QRgb>
#include <QString>
#include <functional>

#include "util/date_time.h"
#include "app/chart_window/race_gates_layer.h"
#include "util/lat_lon.h"

class QWidget;
namespace chart {
class TChartModel;
}

class IChartWindow {
 public:
  virtual ~IChartWindow() = default;
  virtual QWidget* Window() = 0;
  // The chart's data: coastlines, document, winds (the physics terrain reads its coastlines).
  virtual chart::TChartModel& ChartModel() = 0;
  // First show: the view, the document, the coastline load.
  virtual void FormShow() = 0;
  // Finds or makes the named track (colour, boat, text and wind arrow shown), adds the point,
  // marks the document changed and repaints; the insertion's result.
  virtual bool AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                                   TLatLon aPos, const QString& aPointText, QRgb aDefaultColor) = 0;
  // The routing panel's start (the panel is made when needed).
  virtual void SetWRStartPos(TLatLon aPos) = 0;
  // At start: centres the chart there (unless the user had left the boat) and selects now.
  virtual void CenterAtNow(TLatLon aPos) = 0;
  // The boat's position report: the chart centres on it only while it follows the boat (until
  // the user moves the view; the GPS button turns following back on), the routing start becomes
  // it unless the user chose one, and a forecast hour the user chose stays.
  virtual void FollowBoat(TLatLon aBoatPos) = 0;
  // Saves the window state and, when changed, the chart document; "" or what failed.
  virtual QString SaveAll() = 0;
  // The race the boat sails (gates, race, boat position), asked for once a second: the chart
  // draws the gates and, while racing, the next gate's course and distance.
  virtual void SetRaceSource(std::function<TRaceState()> aSource) = 0;
  // The boat crossed a gate's line: the next gate moves on at once.
  virtual void RaceGateCrossed(int aGateID) = 0;
  // Called once the high-resolution coastline is loaded.
  virtual void SetOnHighResChartLoaded(std::function<void()> aHandler) = 0;
  // Called when the high-resolution coastline cannot be read, with the file and the reason.
  virtual void SetOnHighResChartFailed(std::function<void(const QString& aWhy)> aHandler) = 0;
};
