#pragma once
// The chart's floating panels: the object editors (circle, mark, isochrone set, route or
// track), the degrees-minutes-seconds position editor, the "Wind properties" and "Chart
// Visibility" settings and the "Manage Chart Objects" tree. One instance of each panel, made on
// first use and re-used for every object; opening one puts it over the chart (on the chart's
// parent), loads it and brings it to the front; closing only hides it.

#include <QPointer>
#include <functional>

class QWidget;
class TfmxLogCarta;
class TFrameEditPoint;
class TFrameEditCircleParams;
class TFrameEditMarkParameters;
class TFrameEditIsochroneParams;
class TFrameEditRouteTrackParams;
class TFrameEditChartProperties;
class TFrameEditChartVisibility;
class TFrameTreeViewChartObjects;
namespace chart {
class TChtObject;
}

class TChartPanels {
 public:
  // aOwner keeps the panels until they are first shown over a chart (may be null).
  explicit TChartPanels(QWidget* aOwner = nullptr);
  ~TChartPanels();
  TChartPanels(const TChartPanels&) = delete;
  TChartPanels& operator=(const TChartPanels&) = delete;

  // Routes the chart's editor requests (an object hit, a tool's new object) to these panels.
  void Attach(TfmxLogCarta* aChart);
  TfmxLogCarta* Chart() const;

  // Opens the editor of the object's kind: mark, isochrone set, route or track (point
  // collections included), circle. False for a kind that has no editor.
  bool EditChtObject(chart::TChtObject* aObj, bool bIsNew);
  void EditWindProps();
  void EditVisibilityProps();
  void ManageObjects();
  // The position editor on its own: onOk gets the position read back (never called for a
  // position it refuses).
  void EditPosition(double aLat, double aLon, std::function<void(double aLat, double aLon)> onOk);

  // The panels (made on first use).
  TFrameEditPoint* PointEditor();
  TFrameEditCircleParams* CircleEditor();
  TFrameEditMarkParameters* MarkEditor();
  TFrameEditIsochroneParams* IsochroneEditor();
  TFrameEditRouteTrackParams* RouteTrackEditor();
  TFrameEditChartProperties* WindPropertiesPanel();
  TFrameEditChartVisibility* VisibilityPanel();
  TFrameTreeViewChartObjects* ObjectsTree();

 private:
  QWidget* fOwner;
  QPointer<TfmxLogCarta> fChart;  // the chart may go first
  QPointer<TFrameEditPoint> fPoint;
  QPointer<TFrameEditCircleParams> fCircle;
  QPointer<TFrameEditMarkParameters> fMark;
  QPointer<TFrameEditIsochroneParams> fIsochrone;
  QPointer<TFrameEditRouteTrackParams> fRouteTrack;
  QPointer<TFrameEditChartProperties> fWindProps;
  QPointer<TFrameEditChartVisibility> fVisibility;
  QPointer<TFrameTreeViewChartObjects> fTree;
};
