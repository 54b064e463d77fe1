/*
 * Keeps one instance of each editor and settings panel and opens the right one for the chart it is
 * attached to. Requests come from the chart's two edit callbacks or from the public methods, and
 * the object's dynamic type picks the editor. Panels are built on demand through a single helper,
 * and guarded pointers notice when a panel or the chart has been destroyed elsewhere.
 */
#include "chart/ui/chart_panels.h"

#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart/cht_track.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"
#include "chart/ui/frame_edit_chart_properties.h"
#include "chart/ui/frame_edit_chart_visibility.h"
#include "chart/ui/frame_edit_circle_params.h"
#include "chart/ui/frame_edit_isochrone_params.h"
#include "chart/ui/frame_edit_mark_parameters.h"
#include "chart/ui/frame_edit_point.h"
#include "chart/ui/frame_edit_route_track_params.h"
#include "chart/ui/frame_tree_view_chart_objects.h"

using namespace chart;

namespace {
// The panel behind aSlot, made with aOwner as parent the first time (or after its parent, the
// chart's window, took it with it).
template <class T>
T* Panel(QPointer<T>& aSlot, QWidget* aOwner) {
  // QPointer turns null when its widget is destroyed, so a panel lost with its parent is built
  // again here instead of being used after deletion.
  if (!aSlot) aSlot = new T(aOwner);
  return aSlot.data();
}
}  // namespace

TChartPanels::TChartPanels(QWidget* aOwner) : fOwner(aOwner) {}

// Panels already destroyed read as null, and deleting null does nothing.
TChartPanels::~TChartPanels() {
  // The position editor goes last: its boxes are saved as it goes.
  delete fTree.data();
  delete fVisibility.data();
  delete fWindProps.data();
  delete fRouteTrack.data();
  delete fIsochrone.data();
  delete fMark.data();
  delete fCircle.data();
  delete fPoint.data();
  if (fChart) {
    // Both handlers capture this object, so a chart that outlives it must not keep them.
    fChart->OnEditChtObject = nullptr;
    fChart->OnEditNewChtObject = nullptr;
  }
}

TfmxLogCarta* TChartPanels::Chart() const { return fChart.data(); }

void TChartPanels::Attach(TfmxLogCarta* aChart) {
  fChart = aChart;
  // An existing object is opened with bIsNew false; the second handler passes on the flag it
  // receives.
  aChart->OnEditChtObject = [this](TChtObject* o) { EditChtObject(o, false); };
  aChart->OnEditNewChtObject = [this](TChtObject* o, bool bIsNew) { EditChtObject(o, bIsNew); };
}

// The first matching cast wins, so a derived kind has to be tested before its base, or it would
// open the base's editor.
bool TChartPanels::EditChtObject(TChtObject* aObj, bool bIsNew) {
  if (!fChart || !aObj) return false;
  // Marks first, then isochrone sets before the other route kinds they derive from.
  if (auto* m = dynamic_cast<TChtURLObject*>(aObj))
    MarkEditor()->OpenMarkEditor(fChart, m, bIsNew);
  else if (auto* i = dynamic_cast<TChtIsochroneSet*>(aObj))
    IsochroneEditor()->OpenIsochroneEditor(fChart, i, bIsNew);
  else if (auto* r = dynamic_cast<TChtRoute*>(aObj))
    RouteTrackEditor()->OpenRouteTrackEditor(fChart, r, bIsNew);
  else if (auto* c = dynamic_cast<TChtCircle*>(aObj))
    CircleEditor()->OpenCircleEditor(fChart, c, bIsNew);
  else
    return false;
  return true;
}

void TChartPanels::EditWindProps() {
  // Without a chart, or after it has gone, the request is dropped.
  if (fChart) WindPropertiesPanel()->OpenWindPropertiesFrame(fChart);
}

void TChartPanels::EditVisibilityProps() {
  if (fChart) VisibilityPanel()->OpenVisibilityFrame(fChart);
}

void TChartPanels::ManageObjects() {
  if (fChart) ObjectsTree()->OpenChartObjectsTree(fChart);
}

void TChartPanels::EditPosition(double aLat, double aLon,
                                std::function<void(double, double)> onOk) {
  if (fChart) EditPositionWith(PointEditor(), fChart, nullptr, aLat, aLon, std::move(onOk));
}

TFrameEditPoint* TChartPanels::PointEditor() { return Panel(fPoint, fOwner); }

TFrameEditCircleParams* TChartPanels::CircleEditor() {
  // Has to be read before Panel fills the slot. It is true again after a rebuild, so each new
  // instance gets its hook.
  const bool made = !fCircle;
  TFrameEditCircleParams* p = Panel(fCircle, fOwner);
  if (made) p->PointEditor = [this] { return PointEditor(); };
  return p;
}

TFrameEditMarkParameters* TChartPanels::MarkEditor() {
  const bool made = !fMark;
  TFrameEditMarkParameters* p = Panel(fMark, fOwner);
  // The hook calls PointEditor at the time of use, so the mark and circle editors share one
  // position editor, even after that one is rebuilt.
  if (made) p->PointEditor = [this] { return PointEditor(); };
  return p;
}

TFrameEditIsochroneParams* TChartPanels::IsochroneEditor() { return Panel(fIsochrone, fOwner); }
TFrameEditRouteTrackParams* TChartPanels::RouteTrackEditor() { return Panel(fRouteTrack, fOwner); }
TFrameEditChartProperties* TChartPanels::WindPropertiesPanel() { return Panel(fWindProps, fOwner); }
TFrameEditChartVisibility* TChartPanels::VisibilityPanel() { return Panel(fVisibility, fOwner); }
TFrameTreeViewChartObjects* TChartPanels::ObjectsTree() { return Panel(fTree, fOwner); }
