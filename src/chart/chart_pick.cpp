#include "chart/chart_pick.h"

#include <cmath>

#include "chart/cht_point.h"
#include "chart/cht_route.h"
#include "chart/cht_track.h"
#include "chart/wind_forecast_grid.h"

namespace chart {

namespace {
constexpr uint32_t kDefaultPickColor = 0xFF00FFFF;

TPickResult FromVertex(TChtPoint* p, TChtObject* owner) {
  TPickResult r;
  r.object = owner;
  if (!p->Text().empty() || dynamic_cast<TChtTrackPoint*>(p)) r.vertex = p;
  return r;
}

bool PickInLine(const TChtObjectList& aList, const TChtChart& aChart, float x, float y,
                TPickResult& r) {
  for (const auto& o : aList) {
    auto* l = dynamic_cast<TChtPoliPoints*>(o.get());
    if (!l || !l->fVisible) continue;
    if (TChtPoint* p = l->AchaPonto(aChart, x, y)) {
      r = FromVertex(p, l);
      return true;
    }
  }
  return false;
}
}  // namespace

TPickResult PickAt(const TChtDocument& aDoc, const TChartWinds& aWinds,
                   const TChtObjectList* aCoast, const TChtChart& aChart, float x, float y) {
  TPickResult r;
  for (const auto& o : aDoc.Objetos)
    if (o->DistanciaDe(aChart, x, y) <= kPickObjectPx) {
      r.object = o.get();
      return r;
    }
  if (PickInLine(aDoc.Routes, aChart, x, y, r) || PickInLine(aDoc.Tracks, aChart, x, y, r))
    return r;
  for (const auto& g : aWinds.fWindGrids)
    for (const auto& p : g->fWindPts)
      if (p->DistanciaDe(aChart, x, y) <= kPickPointPx) {
        r.object = p.get();
        return r;
      }
  if (!aCoast) return r;
  float best = kPickObjectPx;
  TChtObject* nearest = nullptr;
  for (const auto& o : *aCoast) {
    if (!o->ObjVisible(aChart)) continue;
    if (auto* l = dynamic_cast<TChtPoliPoints*>(o.get()))
      if (TChtPoint* p = l->AchaPonto(aChart, x, y); p && !p->Text().empty()) {
        r.vertex = p;
        r.object = l;
        return r;
      }
    float cx = 0, cy = 0;
    o->ObjCenter(aChart, cx, cy);
    const float d = std::hypot(cx - x, cy - y);
    if (d <= best) {
      best = d;
      nearest = o.get();
    }
  }
  r.object = nearest;
  return r;
}

std::vector<std::string> PickLines(const TPickResult& aPick,
                                   const std::function<std::string(TDateTime)>& aTimeText) {
  std::vector<std::string> lines;
  if (!aPick.object) return lines;
  lines.push_back(aPick.object->Name);
  if (!aPick.vertex) return lines;
  if (auto* tp = dynamic_cast<TChtTrackPoint*>(aPick.vertex); tp && aTimeText)
    lines.push_back(aTimeText(tp->PosTime));
  const std::string& t = aPick.vertex->Text();
  size_t a = 0;
  for (size_t b; (b = t.find("/n", a)) != std::string::npos; a = b + 2)
    lines.push_back(t.substr(a, b - a));
  lines.push_back(t.substr(a));
  return lines;
}

uint32_t PickColor(const TPickResult& aPick) {
  if (auto* r = dynamic_cast<const TChtRoute*>(aPick.object)) return r->Color;
  return kDefaultPickColor;
}

}  // namespace chart
