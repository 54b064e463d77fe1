#pragma once
// The position marker glyph (boat, arrow, triangle or square) and the small ring markers of the
// track designer.

#include <array>
#include <memory>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/cht_object.h"
#include "chart/cht_point.h"

namespace chart {

enum TMarcadorStyle : uint8_t { msBOAT, msARROW, msTRIANGLE, msSQUARE };

class TMarcadorDePosicao : public TChtObject {
 public:
  TMarcadorStyle fMarcadorStyle = msBOAT;
  double fBoatLen = 0;
  double fCourse = 0;
  TScreenPoint fCenter;
  double fLat = 0, fLon = 0;
  TScreenPoint fPBack;
  bool fCourseAvailable = false;

  TMarcadorDePosicao(TChtChart* aChart, double aLat, double aLon, double aBoatLen,
                     TMarcadorStyle aStyle);
  void SetVisible(bool value) override;
  bool Valido() const override { return true; }
  float DistanciaDe(float ax, float ay) const override;
  std::string GetObjectHeader() const override { return "O;Marker;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  void doRemap() override;
  const char* KindName() const override { return "Marker"; }
  virtual void DrawNow();

  void SetPosition(double aLat, double aLon);
  void SetCourse(double c);
  void SetCourseAvailable(bool b);
  void SetMarcadorStyle(TMarcadorStyle s);
  void SetBoatLen(double l);
  // The glyph's outline on screen (the style's table rotated by the course).
  std::vector<TScreenPoint> GlyphOutline(float dx) const;
};

// A ring marker of the track designer: a yellow 1-pixel circle of radius 1 around its point.
class TChtBolinhaXOR : public TChtPoint {
 public:
  TChtChart* fChart = nullptr;
  bool fVisible = false;
  void SetPosition(double aLat, double aLon);
  void SetVisible(bool v);
  void Draw(IChtCanvas& aCanvas) const;
};

class TChtTrackDesignMarks {
 public:
  static constexpr int kCount = 56;
  explicit TChtTrackDesignMarks(TChtChart* aChart);
  TChtBolinhaXOR* GetMark(int index);
  void HideMarks();
  void UpdateMarksPositions();
  void DrawLines(IChtCanvas& aCanvas) const;
  void Draw(IChtCanvas& aCanvas) const;

 private:
  std::array<TChtBolinhaXOR, kCount> fMarks;
};

}  // namespace chart
