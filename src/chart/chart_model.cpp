#include "chart/chart_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "chart/chart_clipping.h"
#include "chart/chart_tools.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "util/clock.h"
#include "util/number_format.h"

namespace chart {

namespace {
// SameText without its two lowered copies: a fleet's load looks a track up for every point.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && std::tolower(static_cast<unsigned char>(a[i])) !=
                            std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

TChartModel::TChartModel() {
  fChart.BoatSizeFactor = 0.1;
  fChart.LegendVisibility = lvBoatName | lvBoatCourseSpeed | lvWindSpeedDirAngle;
  fChart.WindGridAlpha = fWinds.Display.fWindGridAlpha;
  fChart.OnRepaint = [this] { Changed(cmRepaint); };
  fCurrentRoute = std::make_unique<TChtRoute>(&fChart);
  fCurrentRoute->Name = "Route1";
  fCurrentTrack = std::make_unique<TChtTrack>(&fChart);
  fCurrentTrack->Name = "Track1";
  fGPSPos = std::make_unique<TMarcadorDePosicao>(&fChart, 0, 0, 100, msBOAT);
  fGPSPos->fVisible = false;
}

TChartModel::~TChartModel() {
  for (auto& l : fLoads)
    if (l.thread.joinable()) l.thread.join();
}

// ------------------------------------------------------------------ listeners

int TChartModel::AddListener(TListener aListener) {
  fListeners.emplace_back(fNextListener, std::move(aListener));
  return fNextListener++;
}

void TChartModel::RemoveListener(int aId) {
  std::erase_if(fListeners, [&](const auto& l) { return l.first == aId; });
}

void TChartModel::Changed(TChartModelChange aChange) {
  // A listener may remove itself (a view closing): call a copy.
  const auto listeners = fListeners;
  for (const auto& l : listeners) l.second(aChange);
}

// ------------------------------------------------------------------ coastlines

void TChartModel::StartCoastlineLoad(std::string aFolder) {
  if (!aFolder.empty() && aFolder.back() != '/') aFolder += '/';
  for (int r = crHigh; r <= crLow; ++r) {
    TLoad& load = fLoads[size_t(r)];
    if (load.loading || fCoastlines.List(static_cast<TCoastResolution>(r))) continue;
    if (load.thread.joinable()) load.thread.join();
    load.loading = true;
    load.held = false;
    const std::string path = aFolder + CoastlineFileName(static_cast<TCoastResolution>(r));
    std::weak_ptr<int> alive = fAlive;
    auto post = PostToOwner;
    load.thread = std::thread([this, alive, post, r, path, &load] {
      // The worker owns its list until the handover; it never lets an exception escape.
      auto list = std::make_shared<TCoastline>();
      TCoastlineLoadResult result;
      try {
        result = LoadCoastlineFile(path, *list);
      } catch (const std::exception& e) {
        result.fParseOk = false;
        result.fErrorMessage = e.what();
      }
      if (!post) {
        load.list = std::move(list);
        load.result = std::move(result);
        load.held = true;
        return;
      }
      post([this, alive, r, list, result] {
        if (!alive.expired()) ParseFinished(r, list, result);
      });
    });
  }
}

void TChartModel::WaitForChartLoad() {
  for (size_t r = 0; r < fLoads.size(); ++r) {
    TLoad& load = fLoads[r];
    if (load.thread.joinable()) load.thread.join();
    if (load.held) {
      load.held = false;
      ParseFinished(int(r), std::move(load.list), load.result);
    }
  }
}

bool TChartModel::CoastlineLoading() const {
  return std::any_of(fLoads.begin(), fLoads.end(), [](const TLoad& l) { return l.loading; });
}

void TChartModel::ParseFinished(int resolution, std::shared_ptr<TCoastline> list,
                                const TCoastlineLoadResult& result) {
  fLoads[size_t(resolution)].loading = false;
  const std::string name = CoastlineFileName(static_cast<TCoastResolution>(resolution));
  if (!result.fParseOk) {
    if (OnDebugMessage) OnDebugMessage(name + ": " + result.fErrorMessage);
    if (resolution == crHigh && OnHighResChartFailed) OnHighResChartFailed(name + ": " + result.fErrorMessage);
    return;
  }
  SetCoastline(static_cast<TCoastResolution>(resolution), std::move(list));
  fDoc.AddChartFile(name);  // each start wrote the chart entries once more
  if (OnDebugMessage)
    OnDebugMessage(name + ": " + std::to_string(result.Stats.PolygonsKept) + " polygons");
  if (resolution == crHigh && OnHighResChartLoaded) OnHighResChartLoaded();
}

void TChartModel::SetCoastline(TCoastResolution r, std::shared_ptr<const TCoastline> aList) {
  fCoastlines.List(r) = std::move(aList);
  Changed(cmCoastline);
}

void TChartModel::DisposeVectorCharts() {
  fLayerObjects.clear();
  for (TCoastResolution r : {crHigh, crIntermediate, crLow}) SetCoastline(r, nullptr);
}

void TChartModel::CloneVectorChart(const TChartModel& aOther) {
  for (TCoastResolution r : {crHigh, crIntermediate, crLow})
    SetCoastline(r, aOther.Coastlines().List(r));
}

void TChartModel::MakeClippedMap(double latMin, double lonMin, double latMax, double lonMax,
                                 TChtPolygonCache& aPolyCache) const {
  if (!fCoastlines.fCHTVectorChart_Hi) return;
  ::MakeClippedMap(latMin, lonMin, latMax, lonMax, *fCoastlines.fCHTVectorChart_Hi, aPolyCache);
}

// ------------------------------------------------------------------ colours and settings

namespace {
template <typename T>
bool Assign(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void TChartModel::SetSeaColor(uint32_t c) {
  if (Assign(fChart.fSeaColor, c)) Changed();
}
void TChartModel::SetGridColor(uint32_t c) {
  if (Assign(fChart.fGridColor, c)) Changed();
}
void TChartModel::SetDefaultLandColor(uint32_t c) {
  if (Assign(fChart.fDefaultLandColor, c)) Changed();
}
void TChartModel::SetDefaultShoreColor(uint32_t c) {
  if (Assign(fChart.fDefaultShoreColor, c)) Changed();
}
void TChartModel::SetLegendVisibility(TLegendVisibility v) {
  if (Assign(fChart.LegendVisibility, v)) Changed();
}

void TChartModel::SetPolars(IPolarDatabase* aPolars) {
  fChart.Polars = aPolars;
  fWinds.Display.fPolars = aPolars;
}

// ------------------------------------------------------------------ clock

void TChartModel::SetToolClock(TDateTime aNow, double aDaysSinceForecastBase) {
  fToolNow = aNow;
  fToolDaysSinceBase = aDaysSinceForecastBase;
}

TDateTime TChartModel::ToolNow() const {
  if (fToolNow != 0) return fToolNow;
  return NowUTC();
}

double TChartModel::ToolDaysSinceBase() const {
  if (fToolNow != 0) return fToolDaysSinceBase;
  const TWindCube* c = fWinds.WindCube();
  const TDateTime base = c ? c->fTimestamp : fWinds.GetWindsTimestamp();
  return base > 0 ? std::max(0.0, ToolNow() - base) : 0.0;
}

// ------------------------------------------------------------------ winds

void TChartModel::SetTWSDecimalPlaces(int32_t n) {
  if (n < 0 || n > 2 || n == fWinds.Display.fTWSDecimalPlaces) return;
  fWinds.Display.fTWSDecimalPlaces = n;
  Changed();
}

void TChartModel::SetWindDisplay(const TWindDisplay& d) {
  TWindDisplay next = d;
  next.fCube = fWinds.Display.fCube;  // the cube is set through SetWindCube only
  if (next.fTWSDecimalPlaces < 0 || next.fTWSDecimalPlaces > 2)
    next.fTWSDecimalPlaces = fWinds.Display.fTWSDecimalPlaces;
  const TWindDisplay& o = fWinds.Display;
  const bool changed =
      o.fWindArrowMode != next.fWindArrowMode || o.fWindArrowTexts != next.fWindArrowTexts ||
      o.fWindFilterMinSpeed != next.fWindFilterMinSpeed ||
      o.fWindFilterMaxSpeed != next.fWindFilterMaxSpeed ||
      o.fUseColorGradient != next.fUseColorGradient || o.fWindShowGrids != next.fWindShowGrids ||
      o.fWindProporcionalSize != next.fWindProporcionalSize ||
      o.fWindsPaintRectangle != next.fWindsPaintRectangle ||
      o.fWindOutlines != next.fWindOutlines || o.fWindField != next.fWindField ||
      o.fWindsPaintPolars != next.fWindsPaintPolars ||
      o.fWindsDrawBoatspeedScale != next.fWindsDrawBoatspeedScale ||
      o.fWindGridAlpha != next.fWindGridAlpha ||
      o.fWindArrowSizeFactor != next.fWindArrowSizeFactor ||
      o.fTWSDecimalPlaces != next.fTWSDecimalPlaces || o.fVMCSensibility != next.fVMCSensibility ||
      o.fPolars != next.fPolars;
  fWinds.Display = next;
  if (changed) Changed();
}

void TChartModel::buildWindgridFromCube() {
  fWinds.buildWindgridFromCube(NowUTC());
  Changed();
}

void TChartModel::SelectWindForecastTime(double aHours) {
  if (fWinds.SelectWindForecastTime(aHours)) Changed();
}

void TChartModel::SetDestination(TLatLon aPos) {
  fWinds.Display.fDestLat = aPos.lat;
  fWinds.Display.fDestLon = aPos.lon;
  for (auto& g : fWinds.fWindGrids)
    for (auto& p : g->fWindPts) p->InvalidateBestCourse();
  Changed();
}

// ------------------------------------------------------------------ document

TChtObject* TChartModel::FindRoute(const std::string& aName) const {
  for (const auto& o : fDoc.Routes)
    if (SameName(o->Name, aName)) return o.get();
  return nullptr;
}

TChtTrack* TChartModel::FindTrack(const std::string& aName) const {
  for (const auto& o : fDoc.Tracks)
    if (SameName(o->Name, aName))
      if (auto* t = dynamic_cast<TChtTrack*>(o.get())) return t;
  return nullptr;
}

TChtURLObject* TChartModel::FindMark(const std::string& aName) const {
  for (const auto& o : fDoc.Objetos)
    if (SameName(o->Name, aName))
      if (auto* m = dynamic_cast<TChtURLObject*>(o.get())) return m;
  return nullptr;
}

TChtIsochroneSet* TChartModel::FindIsochroneSet(const std::string& aName) const {
  for (const auto& o : fDoc.Routes)
    if (auto* s = dynamic_cast<TChtIsochroneSet*>(o.get()); s && SameText(o->Name, aName)) return s;
  return nullptr;
}

bool TChartModel::RemoveFrom(TChtObjectList& aList, TChtObject* aObj) {
  auto it =
      std::find_if(aList.begin(), aList.end(), [&](const auto& o) { return o.get() == aObj; });
  if (!aObj || it == aList.end()) return false;
  aList.erase(it);
  Changed();
  return true;
}

void TChartModel::DeleteRoute(TChtObject* aRoute) {
  if (RemoveFrom(fDoc.Routes, aRoute)) RoutesChanged = true;
}
void TChartModel::DeleteIsochrone(TChtObject* aSet) {
  if (RemoveFrom(fDoc.Routes, aSet)) RoutesChanged = true;
}
void TChartModel::DeleteCircle(TChtObject* aCircle) {
  if (RemoveFrom(fDoc.Objetos, aCircle)) ObjetosChanged = true;
}
void TChartModel::DeleteMark(TChtObject* aMark) {
  // Listeners hear of the change first, while the mark still exists.
  if (OnObjectChanged) OnObjectChanged(aMark);
  if (RemoveFrom(fDoc.Objetos, aMark)) ObjetosChanged = true;
}
void TChartModel::DeleteTrack(TChtObject* aTrack) {
  auto it = std::find_if(fDoc.Tracks.begin(), fDoc.Tracks.end(),
                         [&](const auto& o) { return o.get() == aTrack; });
  if (it == fDoc.Tracks.end()) return;
  fDoc.Tracks.erase(it);
  TracksChanged = true;
  Changed();
}

void TChartModel::FlagChanged(const TChtObject* aObj) {
  if (dynamic_cast<const TChtTrack*>(aObj))
    TracksChanged = true;
  else if (dynamic_cast<const TChtPoliPoints*>(aObj))
    RoutesChanged = true;
  else if (aObj)
    ObjetosChanged = true;
}

bool TChartModel::DeleteChtObject(TChtObject* aObj) {
  if (dynamic_cast<TChtURLObject*>(aObj))
    DeleteMark(aObj);
  else if (dynamic_cast<TChtIsochroneSet*>(aObj))
    DeleteIsochrone(aObj);
  else if (dynamic_cast<TChtTrack*>(aObj))
    DeleteTrack(aObj);
  else if (dynamic_cast<TChtRoute*>(aObj))
    DeleteRoute(aObj);
  else if (dynamic_cast<TChtCircle*>(aObj))
    DeleteCircle(aObj);
  return true;
}

bool TChartModel::DeleteLastRoutePoint() {
  if (fCurrentRoute->Count() == 0) return false;
  fCurrentRoute->DeleteLast();
  RoutesChanged = true;
  Changed();
  return true;
}

bool TChartModel::DeleteLastTrackPoint() {
  if (fCurrentTrack->Count() == 0) return false;
  fCurrentTrack->DeleteLast();
  TracksChanged = true;
  Changed();
  return true;
}

TChtRoute* TChartModel::ConfirmRoute() {
  // The route being drawn is owned here until confirmed, so it is never listed already.
  // The next route is made before listeners hear of the confirmed one: the window asks at once
  // whether the route being drawn has points, and there was none to ask.
  TChtRoute* confirmed = nullptr;
  if (fCurrentRoute->Count() > 0) {
    confirmed = fCurrentRoute.get();
    fDoc.Routes.push_back(std::move(fCurrentRoute));
    RoutesChanged = true;
  }
  fCurrentRoute = std::make_unique<TChtRoute>(&fChart);
  fCurrentRoute->Name = FreeObjectName("Route", fDoc.Routes);
  if (confirmed && OnRouteChanged) OnRouteChanged(confirmed);
  return confirmed;
}

TChtTrack* TChartModel::ConfirmTrack() {
  if (fCurrentTrack->Count() == 0) return nullptr;
  TChtTrack* t = fCurrentTrack.get();
  fDoc.Tracks.push_back(std::move(fCurrentTrack));
  TracksChanged = true;
  fCurrentTrack = std::make_unique<TChtTrack>(&fChart);
  fCurrentTrack->Name = FreeObjectName("Track", fDoc.Tracks);
  if (OnTrackChanged) OnTrackChanged(t);
  return t;
}

bool TChartModel::InsertTrackPoint(TChtTrack* aTrack, double aLat, double aLon,
                                   const std::string& aText, TDateTime aTime, bool bIsMyBoat) {
  const bool listed = std::any_of(fDoc.Tracks.begin(), fDoc.Tracks.end(),
                                  [&](const auto& o) { return o.get() == aTrack; });
  if (!aTrack || !(listed || aTrack == fCurrentTrack.get()))
    throw std::invalid_argument("invalid Track.");
  // A position off the globe would poison the track's box and every redraw after it.
  if (!std::isfinite(aLat) || !std::isfinite(aLon) || std::fabs(aLat) > 90) return false;
  if (aTrack->Count() > 0) {
    const TChtTrackPoint* last = aTrack->GetLastTrackPt();
    if (!(aTime > last->PosTime) || (last->Lat == aLat && last->Lon == aLon)) return false;
  }
  aTrack->InsertPoint(aLat, aLon, aTime, aText);
  TracksChanged = true;
  if (OnTrackChanged) OnTrackChanged(aTrack);
  if (bIsMyBoat) {
    fGPSLat = float(aLat);
    fGPSLon = float(aLon);
  }
  Changed();
  return true;
}

bool TChartModel::AddPointToTrack(const std::string& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                                  double aLat, double aLon, const std::string& aPointText,
                                  uint32_t aDefaultColor) {
  TChtTrack* t = FindTrack(aTrackname);
  if (!t) {
    auto nt = std::make_unique<TChtTrack>(&fChart);
    nt->Name = aTrackname;
    nt->Color = aDefaultColor;
    nt->fShowBoat = nt->fShowText = nt->fShowWindArrow = true;
    t = nt.get();
    fDoc.Tracks.push_back(std::move(nt));
  }
  return InsertTrackPoint(t, aLat, aLon, aPointText, aPosTime, bIsMyBoat);
}

void TChartModel::ClearTracks() {
  fCurrentTrack = std::make_unique<TChtTrack>(&fChart);
  fCurrentTrack->Name = FreeObjectName("Track", fDoc.Tracks);
  if (!fDoc.Tracks.empty()) TracksChanged = true;
  fDoc.Tracks.clear();
  Changed();
}

void TChartModel::ClearRoutes() {
  fCurrentRoute = std::make_unique<TChtRoute>(&fChart);
  fCurrentRoute->Name = FreeObjectName("Route", fDoc.Routes);
  if (!fDoc.Routes.empty()) RoutesChanged = true;
  fDoc.Routes.clear();
  Changed();
}

void TChartModel::ClearMarks() {
  if (!fDoc.Objetos.empty()) ObjetosChanged = true;
  fDoc.Objetos.clear();
  Changed();
}

void TChartModel::InsertMark(const std::string& aName, double aLat, double aLon, int aIcon) {
  const std::string icon = aIcon >= 0 && aIcon < IconNameCount() ? IconName(aIcon) : "";
  std::erase_if(fDoc.Objetos, [&](const auto& o) {
    return o->Name == aName && dynamic_cast<TChtURLObject*>(o.get());
  });
  fDoc.Objetos.push_back(std::make_unique<TChtURLObject>(&fChart, aLat, aLon, 0, "", aName, icon));
  ObjetosChanged = true;
  Changed();
}

void TChartModel::AppendObject(std::unique_ptr<TChtObject> aObj) {
  fDoc.Objetos.push_back(std::move(aObj));
  ObjetosChanged = true;
}

void TChartModel::InsertNamedMarkAt(const std::string& aName, double aLat, double aLon,
                                    int MarkType) {
  AppendObject(std::make_unique<TChtURLObject>(&fChart, aLat, aLon, kMarkBoxDeg, "", aName,
                                               MarkTypeIconName(MarkType, false)));
}

void TChartModel::InsertMarkAt(double aLat, double aLon, int MarkType) {
  InsertNamedMarkAt(MarkTypeIconName(MarkType, false), aLat, aLon, MarkType);
  SignalMarkChanged(fDoc.Objetos.back().get());
  Changed();
}

void TChartModel::ForceMarkAt(double aLat, double aLon, int MarkType) {
  const std::string icon = MarkTypeIconName(MarkType, true);
  TChtURLObject* found = nullptr;
  for (const auto& o : fDoc.Objetos)
    if (auto* m = dynamic_cast<TChtURLObject*>(o.get()); m && SameText(m->Name, icon)) {
      found = m;
      break;
    }
  if (found) {
    found->SetPosition(aLat, aLon);
    ObjetosChanged = true;
  } else {
    AppendObject(std::make_unique<TChtURLObject>(&fChart, aLat, aLon, kMarkBoxDeg, "", icon, icon));
    SignalMarkChanged(fDoc.Objetos.back().get());
  }
  Changed();
}

void TChartModel::SignalMarkChanged(TChtObject* aMark) {
  ObjetosChanged = true;
  if (OnObjectChanged) OnObjectChanged(aMark);
}

void TChartModel::DoCircleChanged(TChtObject* aCircle) {
  if (OnObjectChanged) OnObjectChanged(aCircle);
}

void TChartModel::DeleteMarksStartedBy(const std::string& aPrefix) {
  std::erase_if(fDoc.Objetos, [&](const auto& o) { return o->Name.starts_with(aPrefix); });
}

void TChartModel::DeleteMarks(const std::string& aPrefix) {
  DeleteMarksStartedBy(aPrefix);
  Changed();
}

void TChartModel::SetBoatPosition(TLatLon aPos) {
  fHasBoat = true;
  fGPSPos->fVisible = true;
  fGPSPos->fLat = aPos.lat;
  fGPSPos->fLon = aPos.lon;
  fGPSPos->LatMin = fGPSPos->LatMax = aPos.lat;
  fGPSPos->LonMin = fGPSPos->LonMax = aPos.lon;
  fGPSLat = float(aPos.lat);
  fGPSLon = float(aPos.lon);
  Changed();
}

}  // namespace chart
