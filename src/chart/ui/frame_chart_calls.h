#pragma once
// The calls the panels make into the chart control for its tools: leave the chart in hand-drag
// after an edit and tell it a mark changed. The control learns its tools apart from the
// panels, so these reach the tool operations where the control has them and do the plain
// equivalent (flag the marks changed, tell the listener) where it does not yet.

#include "chart/cht_object.h"
#include "chart/ui/fmx_log_carta.h"

#if __has_include("chart/chart_tool_kind.h")
#include "chart/chart_tool_kind.h"
#define CHART_PANELS_HAVE_TOOLS 1
#endif

template <class TChart = TfmxLogCarta>
void SetHandDragTool(TChart* aChart) {
#ifdef CHART_PANELS_HAVE_TOOLS
  if constexpr (requires { aChart->SetFerramenta(fcHandDrag); }) aChart->SetFerramenta(fcHandDrag);
#else
  (void)aChart;
#endif
}

template <class TChart = TfmxLogCarta, class TMark>
void SignalMarkChangedOn(TChart* aChart, TMark* aMark) {
  if constexpr (requires { aChart->SignalMarkChanged(aMark); }) {
    aChart->SignalMarkChanged(aMark);
  } else {
    aChart->ObjetosChanged = true;
    if (aChart->OnObjectChanged) aChart->OnObjectChanged(aMark);
  }
}

// Hands aEdit the chart's requests to edit an object a tool has just made or hit.
template <class TChart = TfmxLogCarta, class F>
bool ConnectEditNewChtObject(TChart* aChart, F aEdit) {
  if constexpr (requires { aChart->OnEditNewChtObject = aEdit; }) {
    aChart->OnEditNewChtObject = aEdit;
    return true;
  }
  return false;
}

// Whether the object is still in one of the chart's lists: an answer or an edit arriving after
// the object was deleted elsewhere must not touch it.
inline bool ChartHolds(TfmxLogCarta* aChart, const chart::TChtObject* aObj) {
  if (!aChart || !aObj) return false;
  chart::TChtDocument& d = aChart->Document();
  for (const chart::TChtObjectList* l : {&d.Routes, &d.Tracks, &d.Objetos})
    for (const auto& o : *l)
      if (o.get() == aObj) return true;
  return false;
}
