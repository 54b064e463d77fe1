// The chart control's object-list operations and its screen/world conversions.
#include <algorithm>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "util/number_format.h"

using namespace chart;

TChtIsochroneSet* TfmxLogCarta::FindIsochroneSet(const std::string& aName) const {
  for (const auto& o : fDoc.Routes)
    if (auto* s = dynamic_cast<TChtIsochroneSet*>(o.get()); s && SameText(o->Name, aName))
      return s;
  return nullptr;
}

bool TfmxLogCarta::RemoveFrom(TChtObjectList& aList, TChtObject* aObj) {
  auto it = std::find_if(aList.begin(), aList.end(),
                         [&](const auto& o) { return o.get() == aObj; });
  if (!aObj || it == aList.end()) return false;
  aList.erase(it);
  FullRebuildNeeded();
  return true;
}

void TfmxLogCarta::DeleteRoute(TChtObject* aRoute) { RemoveFrom(fDoc.Routes, aRoute); }
void TfmxLogCarta::DeleteIsochrone(TChtObject* aSet) { RemoveFrom(fDoc.Routes, aSet); }
void TfmxLogCarta::DeleteCircle(TChtObject* aCircle) { RemoveFrom(fDoc.Objetos, aCircle); }

void TfmxLogCarta::DeleteMark(TChtObject* aMark) {
  // Listeners hear of the change first, while the mark still exists.
  ObjetosChanged = true;
  if (OnObjectChanged) OnObjectChanged(aMark);
  RemoveFrom(fDoc.Objetos, aMark);
}

bool TfmxLogCarta::DeleteChtObject(TChtObject* aObj) {
  if (dynamic_cast<TChtURLObject*>(aObj)) DeleteMark(aObj);
  else if (dynamic_cast<TChtIsochroneSet*>(aObj)) DeleteIsochrone(aObj);
  else if (dynamic_cast<TChtTrack*>(aObj)) DeleteTrack(aObj);
  else if (dynamic_cast<TChtRoute*>(aObj)) DeleteRoute(aObj);
  else if (dynamic_cast<TChtCircle*>(aObj)) DeleteCircle(aObj);
  return true;
}

bool TfmxLogCarta::EditChtObject(TChtObject* aObj) {
  if (OnEditChtObject) OnEditChtObject(aObj);
  return true;
}

bool TfmxLogCarta::DeleteLastRoutePoint() {
  if (fCurrentRoute->Count() == 0) return false;
  fCurrentRoute->DeleteLast();
  RoutesChanged = true;
  FullRebuildNeeded();
  return true;
}

bool TfmxLogCarta::DeleteLastTrackPoint() {
  if (fCurrentTrack->Count() == 0) return false;
  fCurrentTrack->DeleteLast();
  TracksChanged = true;
  FullRebuildNeeded();
  return true;
}

void TfmxLogCarta::World2Screen(double aLat, double aLon, int32_t& x, int32_t& y) const {
  fChart.Escala.World2Screen(aLat, aLon, x, y);
}
void TfmxLogCarta::World2Screen(double aLat, double aLon, double& x, double& y) const {
  fChart.Escala.World2Screen(aLat, aLon, x, y);
}
void TfmxLogCarta::World2Screen(double aLat, double aLon, float& x, float& y) const {
  fChart.Escala.World2Screen(aLat, aLon, x, y);
}
void TfmxLogCarta::Screen2World(int32_t x, int32_t y, double& aLat, double& aLon) const {
  fChart.Escala.Screen2World(x, y, aLat, aLon);
}
void TfmxLogCarta::Screen2World(double x, double y, double& aLon, double& aLat) const {
  fChart.Escala.Screen2World(x, y, aLon, aLat);
}
void TfmxLogCarta::Screen2World(float x, float y, float& aLon, float& aLat) const {
  fChart.Escala.Screen2World(x, y, aLon, aLat);
}
