#pragma once
// Objects made of an ordered, owned list of points, and the filled polygon (land masses of a
// vector chart and the coastline polygons).

#include <memory>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/cht_object.h"
#include "chart/cht_point.h"
#include "chart/gshhs_reader.h"
#include "chart/rect_f.h"

namespace chart {

class TChtPoliPoints : public TChtObject {
 public:
  // Code that changes points in place (not through the operations below) calls
  // PositionsChanged(), so that the views place them again.
  std::vector<std::unique_ptr<TChtPoint>> Pontos;

  explicit TChtPoliPoints(TChtChart* aChart);

  bool Valido() const override { return !Pontos.empty(); }
  bool GetCurrentPosition(double& aLat, double& aLon) const override;
  void Transport(TChtChart* aChart, double DLat, double DLon, TDateTime DTime) override;
  TChtPoint* InsertPoint(double aLat, double aLon, TDateTime aTime,
                         const std::string& aText) override;
  virtual void Clear();

  int Count() const { return static_cast<int>(Pontos.size()); }
  TChtPoint* GetItem(int i) const;  // "Invalid Index" outside 0..Count-1
  TChtPoint* GetLast() const { return Pontos.empty() ? nullptr : Pontos.back().get(); }
  double GetLatitude(int i) const { return GetItem(i)->Lat; }
  double GetLongitude(int i) const { return GetItem(i)->Lon; }
  void DeletePoint(int i);
  void DeleteLast();
  // The nearest point within 5 pixels (city-block) where aView shows it; the earlier one on a tie.
  TChtPoint* AchaPonto(const TChtChart& aView, float x, float y) const;
  // First to last point; with fewer than two points both are 0 and the result is true.
  bool GetCouseAndDistance(double& aCourse, double& aDistance) const;
  // Where aView shows point i (no displacement added).
  TScreenPoint ScreenOf(const TChtChart& aView, size_t i) const;
  // One point per element: latitude = y, longitude = x.
  void SetPointsByArray(const std::vector<TPointF>& aPoints);

 protected:
  // Widens the box, fills in the point and appends it.
  TChtPoint* AppendPoint(std::unique_ptr<TChtPoint> p, double aLat, double aLon,
                         const std::string& aText);
};

class TChtPolygon : public TChtPoliPoints {
 public:
  bool DefaultColors = true;
  uint32_t BGColor = 0xFF808000;
  uint32_t Color = 0xFFFFFF00;
  int BrushStyle = 1;  // 0 no fill, 1 solid

  explicit TChtPolygon(TChtChart* aChart);
  ~TChtPolygon() override;
  void ApplyAtribute(const std::string& key, const std::string& value) override;
  void WriteAtributes(std::ostream& f) const override;
  std::string GetObjectHeader() const override { return "O;Polygon;" + LineSafe(Name); }
  void Draw(TChtChart& aChart, bool Remap) override;
  const char* KindName() const override { return "Polygon"; }
  std::unique_ptr<TChtPolygon> Clone() const;

  // A coastline polygon as a chart object: its name, colours and points.
  static std::unique_ptr<TChtPolygon> FromCoastPolygon(const TGSHHSPolygon& aCoast,
                                                       TChtChart* aChart);
  // The number of live polygons.
  static int LiveCount();
};

// Every polygon of a coastline resolution as chart objects, in file order.
std::vector<std::unique_ptr<TChtObject>> CoastlineToChartObjects(const TCoastline& aCoast,
                                                                 TChtChart* aChart);

}  // namespace chart
