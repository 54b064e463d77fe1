#include "chart/chart_drawing.h"

namespace chart {

void DrawChart(TChtChart& aChart, const TChtDocument& aDoc, const TChtObjectList* aLand,
               bool bGrid) {
  if (!aChart.Canvas) return;
  IChtCanvas& c = *aChart.Canvas;
  c.SetFill(aChart.fSeaColor);
  c.DrawPolygon({{0, 0}, {float(c.Width()), 0}, {float(c.Width()), float(c.Height())},
                 {0, float(c.Height())}},
                true, false);
  // Every pass remaps: an object outside the first pass's view is not drawn (nor remapped) there.
  const bool remap = true;
  for (double b : aChart.Escala.DrawingPasses()) {
    aChart.Escala.SetDisplacement(b);
    if (aLand)
      for (const auto& o : *aLand) o->Draw(aChart, remap);
    for (const TChtObjectList* list : {&aDoc.Routes, &aDoc.Tracks, &aDoc.Objetos})
      for (const auto& o : *list) o->Draw(aChart, remap);
  }
  aChart.Escala.SetDisplacement(0);
  aChart.Escala.fGridLabelColor = aChart.fGridColor;
  if (bGrid) aChart.Escala.DesenhaGrid(c);
}

}  // namespace chart
