#pragma once
// Polyline routes and their dot-drawn kin, the point collection. Segments crossing the 180°
// meridian are drawn in two pieces meeting the chart at that meridian.

#include "chart/cht_poli_points.h"
#include "chart/mini_boat.h"

namespace chart {

class TChtRoute : public TChtPoliPoints {
 public:
  uint32_t Color = 0xFFFF0000;
  int32_t fLineWidth = 1;  // stored and saved; routes draw 1.5 pixels wide
  bool fShowText = false, fShowBoat = false, fShowWindArrow = false;
  TBoatShapeType fBoatShape = bsMonohull;

  explicit TChtRoute(TChtChart* aChart);
  void ApplyAtribute(const std::string& key, const std::string& value) override;
  void WriteAtributes(std::ostream& f) const override;
  std::string GetObjectHeader() const override { return "O;Route;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  const char* KindName() const override { return "Route"; }
  virtual std::string GetClipboardText() const { return "Route\t" + Name; }

  // Copies of aRoute's positions, empty texts.
  void GetPoints(const TChtRoute& aRoute);
  // The course of the last leg with distinct ends, truncated; -1 when none.
  int LastLegCourse() const;
  void DrawEndBoat(TChtChart& aChart);
  void DrawBoatGlyphAt(TChtChart& aChart, double aLength, double aCourse, float x, float y);
  void DrawLegend(TChtChart& aChart);

 protected:
  // The route's own keys; false when the key is not one of them.
  bool ApplyRouteAtribute(const std::string& key, const std::string& value);
  void WriteRouteAtributes(std::ostream& f) const;
  // The boat glyph at a screen point, with the sails when bSails.
  void DrawGlyph(TChtChart& aChart, double aLength, double aCourse, float x, float y);
};

class TChtPointCollection : public TChtRoute {
 public:
  explicit TChtPointCollection(TChtChart* aChart);
  std::string GetObjectHeader() const override { return "O;PtColl;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  const char* KindName() const override { return "PtColl"; }

 protected:
  void DrawDots(TChtChart& aChart);
};

// True when the segment is taken to cross the 180° meridian: the larger longitude above 90, the
// smaller below -90 (west-positive).
bool CrossesDateLine(const TChtPoint& P, const TChtPoint& Q);
// Draws P-Q (at the screen places p and q, displacement not yet added) on the canvas, split at
// the 180° meridian when the pair crosses it. Returns the number of pieces drawn.
int DrawSegmentSplit(TChtChart& aChart, const TChtPoint& P, TScreenPoint p, const TChtPoint& Q,
                     TScreenPoint q);

}  // namespace chart
