#pragma once
// Marks (icon, name, link), range-ring circles, chart file entries and the icon library the
// marks take their pictures from.

#include <string>
#include <vector>

#include <memory>

#include "chart/chart_canvas.h"
#include "chart/cht_object.h"

namespace chart {

// The icon library: the chart window registers its mark bitmaps one by one (index = order); a
// name maps to a bitmap index through a fixed table of 17 names.
int IconNameCount();                        // 17
const char* IconName(int i);                // table order, as the mark editor lists them
void RegisterIconBitmap();                  // appends the next bitmap
void ClearIconBitmaps();
int RegisteredIconBitmaps();
// The bitmap index of a name (exact compare); unknown or empty names give "BOAT"'s bitmap 0;
// -1 when no bitmap was ever registered.
int IconBitmapIndex(const std::string& aName);
std::string RandomIconName();

class TChtURLObject : public TChtObject {
 public:
  int fBMP = -1;  // icon bitmap index; -1 none
  double LatC = 0, LonC = 0;
  double NGLon = 0;  // size of the mark's box, degrees
  std::string URL;
  std::string BMPName;

  TChtURLObject(TChtChart* aChart, double aLat, double aLon, double aNGLon,
                const std::string& aURL, const std::string& aName, const std::string& aBMPName);
  bool Valido() const override { return true; }
  float DistanciaDe(const TChtChart& aView, float ax, float ay) const override;
  std::string GetObjectHeader() const override;
  void Draw(TChtChart& aChart, bool Remap) override;
  const char* KindName() const override { return "URL"; }
  void SetPosition(double aLat, double aLon);
};

// The most rings a circle has: the editor's limit, and the reader refuses more.
inline constexpr int kMaxCircleRings = 1000;

class TChtCircle : public TChtObject {
 public:
  double fRadius = 0;  // nautical miles between rings
  int32_t fNumCircles = 0;
  int32_t fEmphasizeEach = 0;  // every n-th ring emphasised; 0 none
  double LatC = 0, LonC = 0;
  uint32_t Color = 0xFFFFFFFF;

  TChtCircle(TChtChart* aChart, double aLat, double aLon, double aRadius, int32_t aNumCircles);
  void ApplyAtribute(const std::string& key, const std::string& value) override;
  bool InChartView(const TChtChart&) const override { return true; }
  void WriteAtributes(std::ostream& f) const override;
  bool Valido() const override { return true; }
  float DistanciaDe(const TChtChart& aView, float ax, float ay) const override;
  std::string GetObjectHeader() const override;
  void Draw(TChtChart& aChart, bool Remap) override;
  const char* KindName() const override { return "Circle"; }
  void RecalcWorldRect();
  // The screen points of one ring (after dropping those far outside the canvas).
  std::vector<TScreenPoint> RingPoints(const TChtChart& aChart, double r) const;
};

class TChtFileObject : public TChtObject {
 public:
  double LatC = 0, LonC = 0, NGLon = 0;
  std::string FileName;
  uint32_t GridColor = 0, LandColor = 0, ShoreColor = 0, SeaColor = 0;  // 0: not given

  TChtFileObject(TChtChart* aChart, const std::string& aFileName, double aLat, double aLon,
                 double aNGLon);
  void ApplyAtribute(const std::string& key, const std::string& value) override;
  bool Valido() const override;
  std::string GetObjectHeader() const override;
  const char* KindName() const override { return "Chart"; }
};

class TChtFileList {
 public:
  std::vector<std::unique_ptr<TChtFileObject>> Items;
  bool JaTemChart(const std::string& aFileName) const;
  void ClearFiles() { Items.clear(); }
};

}  // namespace chart
