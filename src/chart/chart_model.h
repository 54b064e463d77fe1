#pragma once
// The chart's data, apart from any window: the coastline set and its loading, the chart document
// (routes, tracks, marks and circles, the route and track being drawn, the boat's marker) with
// its colours and chart settings, the winds (cube and forecast grids), the polar source and the
// clock the tools time their tracks by. Chart views, the chart window, the physics terrain, the
// router and the tools are its clients: views draw it and listen for its changes, the others
// read it. Plain C++: no Qt.
//
// The document's objects point at the model's chart (Chart()): its colours and settings are the
// ones every view draws with. A view draws through a chart of its own (its scale, canvas and the
// cache of where it places the objects); objects keep no screen positions.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/cht_chart.h"
#include "chart/cht_document.h"
#include "chart/cht_route.h"
#include "chart/cht_track.h"
#include "chart/coastline_set.h"
#include "chart/marcador_de_posicao.h"
#include "chart/wind_forecast_grid.h"
#include "util/date_time.h"
#include "util/lat_lon.h"

class IPolarDatabase;

namespace chart {

class TChtIsochroneSet;

// What changed, for the views that listen.
enum TChartModelChange {
  cmRepaint,    // an object moved on its own: show the views again
  cmRebuild,    // the document, the winds or the colours changed: redraw every view
  cmCoastline,  // a coastline list arrived or went: views drop what they made from it
};

class TChartModel {
 public:
  TChartModel();
  ~TChartModel();
  TChartModel(const TChartModel&) = delete;
  TChartModel& operator=(const TChartModel&) = delete;

  // ---- listeners (views): called on the model's thread
  using TListener = std::function<void(TChartModelChange)>;
  int AddListener(TListener aListener);
  void RemoveListener(int aId);
  void Changed(TChartModelChange aChange = cmRebuild);

  // ---- coastlines
  // Starts one parse thread per resolution not yet loading or loaded, reading "gshhs_h.b",
  // "gshhs_i.b" and "gshhs_l.b" from aFolder. Each result is handed to the model's thread by
  // PostToOwner; without one it waits until WaitForChartLoad.
  void StartCoastlineLoad(std::string aFolder);
  // How a loader thread hands its result over (the chart window queues it on its event loop).
  std::function<void(std::function<void()>)> PostToOwner;
  // Joins the parse threads; results that were not posted are delivered here.
  void WaitForChartLoad();
  bool CoastlineLoading() const;
  bool HiChartLoaded() const { return fCoastlines.HiChartLoaded(); }
  const TCoastlineSet& Coastlines() const { return fCoastlines; }
  // Installs a list directly (tools, tests; null frees it) and tells the views.
  void SetCoastline(TCoastResolution aResolution, std::shared_ptr<const TCoastline> aList);
  void DisposeVectorCharts();
  // The chart layers' objects that are not land (lines, marks, circles of a ".cht"): drawn over
  // the coastline by every view, never saved in the document.
  TChtObjectList& LayerObjects() { return fLayerObjects; }
  const TChtObjectList& LayerObjects() const { return fLayerObjects; }
  // Takes the other model's list of each resolution (the lists are immutable: sharing is a clone).
  void CloneVectorChart(const TChartModel& aOther);
  // Appends the high-resolution coastline clipped to the box to aPolyCache (nothing when the
  // high resolution is not loaded).
  void MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                      TChtPolygonCache& aPolyCache) const;
  std::function<void()> OnHighResChartLoaded;
  // The high resolution could not be read: the file's name and why.
  std::function<void(const std::string& aWhy)> OnHighResChartFailed;
  std::function<void(const std::string&)> OnDebugMessage;

  // ---- the chart: colours and settings every view draws with
  TChtChart& Chart() { return fChart; }
  const TChtChart& Chart() const { return fChart; }
  void SetSeaColor(uint32_t c);
  void SetGridColor(uint32_t c);
  void SetDefaultLandColor(uint32_t c);
  void SetDefaultShoreColor(uint32_t c);
  void SetLegendVisibility(TLegendVisibility v);
  // The sail names and icons and the wind display's polars (null: none).
  void SetPolars(IPolarDatabase* aPolars);
  IPolarDatabase* Polars() const { return fWinds.Display.fPolars; }

  // ---- the clock the tools time drawn tracks by: the current date and time and the days since
  // the forecast's base. Unset (now 0): the program's clock and the cube's base.
  void SetToolClock(TDateTime aNow, double aDaysSinceForecastBase);
  TDateTime ToolNow() const;
  double ToolDaysSinceBase() const;

  // ---- winds
  TChartWinds& Winds() { return fWinds; }
  const TChartWinds& Winds() const { return fWinds; }
  TWindDisplay& WindDisplay() { return fWinds.Display; }
  // Applies a changed display setting: a rebuild when it differs.
  void SetWindDisplay(const TWindDisplay& d);
  void SetTWSDecimalPlaces(int32_t n);  // 0, 1 or 2; others are ignored
  int32_t TWSDecimalPlaces() const { return fWinds.Display.fTWSDecimalPlaces; }
  void SetWindCube(std::unique_ptr<TWindCube> aCube) { fWinds.SetWindCube(std::move(aCube)); }
  void buildWindgridFromCube();
  void SelectWindForecastTime(double aHours);
  void SetDestination(TLatLon aPos);

  // ---- the document
  TChtDocument& Document() { return fDoc; }
  const TChtDocument& Document() const { return fDoc; }
  TChtRoute* CurrentRoute() const { return fCurrentRoute.get(); }
  TChtTrack* CurrentTrack() const { return fCurrentTrack.get(); }
  TChtObject* FindRoute(const std::string& aName) const;
  TChtTrack* FindTrack(const std::string& aName) const;
  TChtURLObject* FindMark(const std::string& aName) const;
  // Only isochrone sets of Routes, names compared ignoring case.
  TChtIsochroneSet* FindIsochroneSet(const std::string& aName) const;
  // Each removes the object from its list, frees it and asks a rebuild; an object that is not in
  // the list is left alone (and not freed: it is not ours).
  void DeleteRoute(TChtObject* aRoute);
  void DeleteIsochrone(TChtObject* aSet);
  void DeleteCircle(TChtObject* aCircle);
  void DeleteMark(TChtObject* aMark);
  void DeleteTrack(TChtObject* aTrack);
  // Dispatches by class: mark, isochrone set, track, route, circle.
  bool DeleteChtObject(TChtObject* aObj);
  // Delete the last point of the route or track being drawn; false when it had none.
  bool DeleteLastRoutePoint();
  bool DeleteLastTrackPoint();
  // The route or track being drawn joins the document (when it has points) and a new empty one
  // takes its place; listeners hear of the confirmed one. Confirming returns it (null: none).
  TChtRoute* ConfirmRoute();
  TChtTrack* ConfirmTrack();
  // Adds the point when the track is empty or the time is later than its last point's and the
  // position differs; throws "invalid Track." for a track that is neither listed nor drawn.
  bool InsertTrackPoint(TChtTrack* aTrack, double aLat, double aLon, const std::string& aText,
                        TDateTime aTime, bool bIsMyBoat);
  // Finds or creates the track (colour, boat, text and wind arrow shown) and inserts a point.
  bool AddPointToTrack(const std::string& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                       double aLat, double aLon, const std::string& aPointText,
                       uint32_t aDefaultColor);
  void ClearTracks();
  void ClearRoutes();
  void ClearMarks();
  // Marks: a new mark of an existing name replaces it (icon by bitmap index).
  void InsertMark(const std::string& aName, double aLat, double aLon, int aIcon);
  // A mark of MarkType's icon named aName, appended, with no event and no rebuild.
  void InsertNamedMarkAt(const std::string& aName, double aLat, double aLon, int MarkType);
  // The same named by the icon, signalled and rebuilt.
  void InsertMarkAt(double aLat, double aLon, int MarkType);
  // At most one mark per icon: the one of that name moves, or is made.
  void ForceMarkAt(double aLat, double aLon, int MarkType);
  // Appends a mark or a circle made elsewhere (the view's tools), with no event and no rebuild.
  void AppendObject(std::unique_ptr<TChtObject> aObj);
  // Removes every mark whose name starts with the prefix (case-sensitive), no rebuild.
  void DeleteMarksStartedBy(const std::string& aPrefix);
  // The same, and the views redraw (the main window removes gates and expects them gone).
  void DeleteMarks(const std::string& aPrefix);
  void SignalMarkChanged(TChtObject* aMark);
  void DoCircleChanged(TChtObject* aCircle);
  // The own-boat marker (shown once set).
  void SetBoatPosition(TLatLon aPos);
  bool HasBoat() const { return fHasBoat; }
  TMarcadorDePosicao& BoatMarker() { return *fGPSPos; }
  float GPSLat() const { return fGPSLat; }
  float GPSLon() const { return fGPSLon; }
  std::function<void(TChtTrack*)> OnTrackChanged;
  std::function<void(TChtObject*)> OnRouteChanged;
  std::function<void(TChtObject*)> OnObjectChanged;

  // Whether any list changed since the document was last saved, and the saved document's reset.
  bool RoutesChanged = false, TracksChanged = false, ObjetosChanged = false;
  bool DocumentChanged() const { return RoutesChanged || TracksChanged || ObjetosChanged; }
  void DocumentSaved() { RoutesChanged = TracksChanged = ObjetosChanged = false; }
  // Raises the flag of the list that holds the object's kind (a shown or hidden object, say).
  void FlagChanged(const TChtObject* aObj);

 private:
  struct TLoad {
    std::thread thread;
    bool loading = false;
    // Filled by the thread when there is no PostToOwner; read after the join.
    std::shared_ptr<TCoastline> list;
    TCoastlineLoadResult result;
    bool held = false;
  };
  void ParseFinished(int resolution, std::shared_ptr<TCoastline> list,
                     const TCoastlineLoadResult& result);
  bool RemoveFrom(TChtObjectList& aList, TChtObject* aObj);

  TChtChart fChart;
  TChtDocument fDoc;
  TChtObjectList fLayerObjects;
  TChartWinds fWinds{&fChart};
  std::unique_ptr<TChtRoute> fCurrentRoute;
  std::unique_ptr<TChtTrack> fCurrentTrack;
  std::unique_ptr<TMarcadorDePosicao> fGPSPos;
  bool fHasBoat = false;
  float fGPSLat = 0, fGPSLon = 0;
  TDateTime fToolNow = 0;
  double fToolDaysSinceBase = 0;

  TCoastlineSet fCoastlines;
  std::array<TLoad, 3> fLoads;
  // Alive while the model is: a result posted after the model is gone finds it expired.
  std::shared_ptr<int> fAlive = std::make_shared<int>(0);

  std::vector<std::pair<int, TListener>> fListeners;
  int fNextListener = 1;
};

}  // namespace chart
