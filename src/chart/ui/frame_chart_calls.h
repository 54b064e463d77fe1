#pragma once
// What the panels check before they touch a chart object: an edit or an answer can arrive after
// the object was deleted elsewhere (a tree's "Delete all", a routing run replacing its sets).

#include <string>

#include "chart/cht_object.h"
#include "chart/ui/fmx_log_carta.h"

// Whether the object is still in one of the chart's lists.
inline bool ChartHolds(TfmxLogCarta* aChart, const chart::TChtObject* aObj) {
  if (!aChart || !aObj) return false;
  chart::TChtDocument& d = aChart->Model().Document();
  for (const chart::TChtObjectList* l : {&d.Routes, &d.Tracks, &d.Objetos})
    for (const auto& o : *l)
      if (o.get() == aObj) return true;
  return false;
}

// An object a question is about. By the answer it may be gone and another made in its memory,
// so it must still be listed under the name it had when asked.
struct TAskedObject {
  chart::TChtObject* fObj;
  std::string fName;
  explicit TAskedObject(chart::TChtObject* aObj) : fObj(aObj), fName(aObj->Name) {}
  bool StillOn(TfmxLogCarta* aChart) const {
    return ChartHolds(aChart, fObj) && fObj->Name == fName;
  }
};
