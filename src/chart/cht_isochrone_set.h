#pragma once
// The router's isochrones: the points of every isochrone one after the other, and an index list
// in drawing order in which any value outside the points separates two isochrones.

#include <vector>

#include "chart/cht_route.h"

namespace chart {

inline constexpr uint32_t IsochronePalette[10] = {
    0xFFFFFFFF, 0xFF7FFF00, 0xFF00FFFF, 0xFFFFD700, 0xFFFF4500,
    0xFFFFC0CB, 0xFFFA8072, 0xFF4169E1, 0xFFFF00FF, 0xFF00FF7F};

class TChtIsochroneSet : public TChtPointCollection {
 public:
  std::vector<int32_t> fLineIndex;
  bool fDrawLines = true;
  std::string fStartText;
  bool fMulticolor = true;
  TPointF fStartPt;  // x = longitude, y = latitude of the routing start

  explicit TChtIsochroneSet(TChtChart* aChart);
  void ApplyAtribute(const std::string& key, const std::string& value) override;
  void WriteAtributes(std::ostream& f) const override;
  std::string GetObjectHeader() const override { return "O;IsoSet;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  void Clear() override;
  const char* KindName() const override { return "IsoSet"; }
};

}  // namespace chart
