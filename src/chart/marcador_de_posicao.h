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
  double fLat = 0, fLon = 0;
  bool fCourseAvailable = false;

  TMarcadorDePosicao(TChtChart* aChart, double aLat, double aLon, double aBoatLen,
                     TMarcadorStyle aStyle);
  void SetVisible(bool value) override;
  bool Valido() const override { return true; }
  float DistanciaDe(const TChtChart& aView, float ax, float ay) const override;
  std::string GetObjectHeader() const override { return "O;Marker;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  const char* KindName() const override { return "Marker"; }
  virtual void DrawNow();

  void SetPosition(double aLat, double aLon);
  void SetCourse(double c);
  void SetCourseAvailable(bool b);
  void SetMarcadorStyle(TMarcadorStyle s);
  void SetBoatLen(double l);
  // The glyph's outline on screen (the style's table rotated by the course).
  // Where aView shows the marker (no displacement added).
  TScreenPoint ScreenCentre(const TChtChart& aView) const;
  // The glyph's outline about the screen centre aCentre.
  std::vector<TScreenPoint> GlyphOutline(TScreenPoint aCentre) const;
};

// A ring marker of the track designer: a yellow 1-pixel circle of radius 1 around its point.
// A mark of the track designer: a view's own, drawn where the view's scale puts it.
class TChtBolinhaXOR : public TChtPoint {
 public:
  TChtChart* fChart = nullptr;  // the view's chart
  bool fVisible = false;
  void SetPosition(double aLat, double aLon);
  void SetVisible(bool v);
  // Where the view's scale puts the mark now.
  TScreenPoint ScreenAt() const;
  void Draw(IChtCanvas& aCanvas) const;
};

class TChtTrackDesignMarks {
 public:
  static constexpr int kCount = 56;
  explicit TChtTrackDesignMarks(TChtChart* aChart);
  TChtBolinhaXOR* GetMark(int index);
  void HideMarks();
  void DrawLines(IChtCanvas& aCanvas) const;
  void Draw(IChtCanvas& aCanvas) const;

 private:
  std::array<TChtBolinhaXOR, kCount> fMarks;
};

}  // namespace chart
