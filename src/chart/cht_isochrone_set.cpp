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

void TChtIsochroneSet::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  if (fLineIndex.empty()) {
    DrawDots(aChart);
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
  TChartPlacement& places = aChart.Places();
  const TPlacedPoints& placed = places.Of(*this, aChart.Escala);
  const TPlaceShift off = places.Offset(aChart.Escala);
  TChtPoint* prev = nullptr;
  TScreenPoint prevAt;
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
    const TScreenPoint pAt = TChartPlacement::Screen(placed.at[size_t(idx)], off);
    if (prev) {
      if (fDrawLines) DrawSegmentSplit(aChart, *prev, prevAt, *p, pAt);
      c.DrawEllipse(pAt.x + dx - 1, pAt.y - 1, pAt.x + dx + 1, pAt.y + 1, true, false);
      const float x = prevAt.x + dx;
      if (fShowText && !prev->fpText.empty() && x > 0 && x < w && prevAt.y > 0 && prevAt.y < h) {
        c.SetFont(8, true);
        c.DrawText(x, prevAt.y, x + 30, prevAt.y + 15, prev->fpText, color);
      }
    }
    prev = p;
    prevAt = pAt;
  }
  if (!fStartText.empty()) {
    float x, y;
    aChart.Escala.World2Screen({fStartPt.y, fStartPt.x}, x, y);
    aChart.Escreve(x + dx + 20, y + 20, fStartText, 9, Color);
  }
}

}  // namespace chart
