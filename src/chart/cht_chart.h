#pragma once
// The chart as its objects see it: the scale, the canvas of the current drawing pass and the few
// chart settings objects read while drawing. The chart control owns one and points it at its
// bitmap; tools and tests make their own.

#include <cstdint>
#include <functional>
#include <string>

#include "chart/chart_canvas.h"
#include "chart/chart_placement.h"
#include "chart/escala_carta.h"

class IPolarDatabase;

namespace chart {

// Which legend lines routes and tracks write beside their last point.
enum TLegendVisibilityItem : uint8_t {
  lvBoatName = 1,
  lvBoatCourseSpeed = 2,
  lvWindSpeedDirAngle = 4,
  lvCapDistVMCtoDest = 8,
  lvClassifSail = 16,
};
using TLegendVisibility = uint8_t;

// The chart's default colours.
inline constexpr uint32_t kDefaultSeaColor = 0xFF000080;
inline constexpr uint32_t kDefaultGridColor = 0xFFC0C0C0;
inline constexpr uint32_t kDefaultLandColor = 0xFF808000;
inline constexpr uint32_t kDefaultShoreColor = 0xFFFFFF00;

class TChtChart {
 public:
  TEscalaCarta Escala;
  IChtCanvas* Canvas = nullptr;  // the surface of the current pass; not owned
  uint32_t fSeaColor = kDefaultSeaColor;
  uint32_t fGridColor = kDefaultGridColor;
  uint32_t fDefaultLandColor = kDefaultLandColor;
  uint32_t fDefaultShoreColor = kDefaultShoreColor;
  double BoatSizeFactor = 1;
  TLegendVisibility LegendVisibility = 0;
  uint8_t WindGridAlpha = 255;
  bool WindOutlines = false;
  const IPolarDatabase* Polars = nullptr;  // sail names and icons; the defaults when none
  std::function<void()> OnRepaint;

  // Takes the colours and settings of aFrom, keeping this chart's scale, canvas and repaint: a
  // view's chart draws with the model's.
  void AdoptStyle(const TChtChart& aFrom) {
    fSeaColor = aFrom.fSeaColor;
    fGridColor = aFrom.fGridColor;
    fDefaultLandColor = aFrom.fDefaultLandColor;
    fDefaultShoreColor = aFrom.fDefaultShoreColor;
    BoatSizeFactor = aFrom.BoatSizeFactor;
    LegendVisibility = aFrom.LegendVisibility;
    WindGridAlpha = aFrom.WindGridAlpha;
    WindOutlines = aFrom.WindOutlines;
    Polars = aFrom.Polars;
  }

  int Width() const { return Canvas ? Canvas->Width() : Escala.W; }
  int Height() const { return Canvas ? Canvas->Height() : Escala.H; }
  // The chart's text operation: aText left/top aligned at (x, y) in the given size and colour.
  void Escreve(float x, float y, const std::string& aText, float aSize, uint32_t aColor,
               bool bBold = false);
  std::string SailNumber2SailName(int32_t aSailNumber) const;
  int32_t SailNumber2IconIndex(int32_t aSailNumber) const;
  void Repaint() const {
    if (OnRepaint) OnRepaint();
  }
  // Where this chart's scale puts the point lists: a cache, filled as objects draw or are picked.
  TChartPlacement& Places() const { return fPlaces; }

 private:
  mutable TChartPlacement fPlaces;
};

}  // namespace chart
