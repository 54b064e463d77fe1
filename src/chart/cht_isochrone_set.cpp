#include "chart/cht_isochrone_set.h"

#include "chart/cht_chart.h"
#include "chart/cht_number_forms.h"
#include "util/number_format.h"
#include "util/str_token.h"

namespace chart {

TChtIsochroneSet::TChtIsochroneSet(TChtChart* aChart) : TChtPointCollection(aChart) {
  Name = "IsoSet1";
}

void TChtIsochroneSet::ApplyAtribute(const std::string& key, const std::string& value) {
  if (key == "lineindex") {
    TStringTokenizer tk(value, ",");
    for (const std::string& piece : tk.Tokens()) {
      int v;
      if (TryStrToInt(piece, v)) fLineIndex.push_back(v);
    }
  } else if (key == "drawlines") {
    fDrawLines = TextIsTrue(value);
  } else if (key == "multicolor") {
    fMulticolor = TextIsTrue(value);
  } else {
    ApplyRouteAtribute(key, value);
  }
}

void TChtIsochroneSet::WriteAtributes(std::ostream& f) const {
  if (!fLineIndex.empty()) {
    f << "A;LineIndex=";
    for (int32_t i : fLineIndex) f << i << ",";
    f << "\n";
  }
  f << "A;DrawLines=" << BoolText(fDrawLines) << "\n";
  f << "A;MultiColor=" << BoolText(fMulticolor) << "\n";
  WriteRouteAtributes(f);
}

void TChtIsochroneSet::Clear() {
  TChtPointCollection::Clear();
  fLineIndex.clear();
}

void TChtIsochroneSet::Draw(TChtChart& aChart, bool Remap) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  if (fLineIndex.empty()) {
    DrawDots(aChart, Remap);
    return;
  }
  IChtCanvas& c = *aChart.Canvas;
  uint32_t color = Color;
  c.SetStroke(color, 0.75f);
  c.SetFill(color);
  const float dx = float(aChart.Escala.xDisplacement);
  const float w = float(c.Width()), h = float(c.Height());
  const int n = Count();
  int separators = 0;
  TChtPoint* prev = nullptr;
  for (int32_t idx : fLineIndex) {
    if (idx < 0 || idx >= n) {
      prev = nullptr;
      if (fMulticolor) {
        color = IsochronePalette[separators % 10];
        c.SetStroke(color, 0.75f);
        c.SetFill(color);
      }
      ++separators;
      continue;
    }
    TChtPoint* p = Pontos[size_t(idx)].get();
    if (Remap) p->Pos2Canvas(aChart);
    if (prev) {
      if (fDrawLines) DrawSegmentSplit(aChart, *prev, *p);
      c.DrawEllipse(p->x + dx - 1, p->y - 1, p->x + dx + 1, p->y + 1, true, false);
      const float x = prev->x + dx;
      if (fShowText && !prev->fpText.empty() && x > 0 && x < w && prev->y > 0 && prev->y < h) {
        c.SetFont(8, true);
        c.DrawText(x, prev->y, x + 30, prev->y + 15, prev->fpText, color);
      }
    }
    prev = p;
  }
  if (!fStartText.empty()) {
    float x, y;
    aChart.Escala.World2Screen({fStartPt.y, fStartPt.x}, x, y);
    aChart.Escreve(x + dx + 20, y + 20, fStartText, 9, Color);
  }
}

}  // namespace chart
