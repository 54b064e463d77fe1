#pragma once
// The wind forecast on the chart: a grid of wind points, one per cube column and row, each
// holding that node's forecasts; a point draws its wind glyph (arrow, line or barb), its texts
// and its coloured cell through the chart canvas. TChartWinds is the chart's side of it: the
// display settings, the grids, the cube and the wind questions other parts ask.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/marcador_de_posicao.h"
#include "polars/vmc_sensibility_list.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

class IPolarDatabase;

namespace chart {

enum TWindArrowMode : uint8_t { wamArrow, wamLine, wanBarb, wamNothing };
enum TWindArrowText : uint8_t {
  watWindspeed,
  watWindDir,
  watBestVMC,
  watPressure,
  watTemperature
};
using TWindArrowTextSet = uint8_t;  // bit i = member i
inline constexpr TWindArrowTextSet WatBit(TWindArrowText t) { return TWindArrowTextSet(1u << t); }

// The chart's wind-speed colour of v knots.
uint32_t WindSpeedColor(double v);

// The wind display settings of the chart, with their values at creation.
struct TWindDisplay {
  TWindArrowMode fWindArrowMode = wanBarb;
  TWindArrowTextSet fWindArrowTexts = WatBit(watWindspeed);
  double fWindFilterMinSpeed = 0, fWindFilterMaxSpeed = 1000;
  bool fUseColorGradient = true, fWindShowGrids = true, fWindProporcionalSize = true;
  bool fWindsPaintRectangle = false, fWindOutlines = true, fWindField = true;
  bool fWindsPaintPolars = false, fWindsDrawBoatspeedScale = false;
  uint8_t fWindGridAlpha = 192;
  float fWindArrowSizeFactor = 1.5f;
  int32_t fTWSDecimalPlaces = 1;
  double fVMCSensibility = 0;
  double fDestLat = 0, fDestLon = 0;       // the chart's destination
  TDateTime fSelectedWindForecastTime = 0;  // hours after the grid's forecast 0
  const TWindCube* fCube = nullptr;        // the chart's cube, not owned
  IPolarDatabase* fPolars = nullptr;       // the current polar source, not owned
};

struct TBestCourseToDestinationRec {
  bool Calculated = false;
  float BestSpeed = 0, BestCourse = 0, BestVMC = 0, DestDir = 0;
};

class TWindForecastGrid;

class TWindForecastPt : public TMarcadorDePosicao {
 public:
  TWindForecastGrid* fParentGrid = nullptr;
  uint32_t fArrowColor = 0xFFFFFFFF;
  uint32_t fArrowBGColor = 0xFF808080;
  int32_t fCurrentIx = 0;
  int32_t fCountForecasts = 0;
  TBestCourseToDestinationRec fBCDRec;
  std::unique_ptr<TVMCSensibilityList> fVMCPointList;
  std::vector<float> fWindSpeed, fWindDirection, fPressure, fTemperature, fRain, fLand;
  float fCurrentPressure = 0, fCurrentTemperature = 0, fCurrentRain = 0, fCurrentLand = 0;
  int32_t fForecastInterval = 12;  // hours
  float fLatRes = 1, fLonRes = 1;

  TWindForecastPt(TChtChart* aChart, TWindForecastGrid* aGrid, double aLat, double aLon,
                  double aLen);
  void SetCountForecasts(int32_t n);  // zeroes the new entries
  int32_t CountForecasts() const { return fCountForecasts; }
  int32_t SelectedForecastIx() const { return fCurrentIx; }
  void SetSelectedForecastIx(int32_t i);
  // Reading outside the range gives 1e-10.
  float TWS(int32_t i) const;
  float TWD(int32_t i) const;
  // Samples the cube at the point for aHours after its forecast 0.
  void SetWindCubeTime(double aHours);
  double GetCurrentSpeed() const;
  double GetCurrentDirection() const;
  double GetCurrentPressure() const;
  double GetCurrentTemperature() const;
  bool ForecastTimeToWindDirSpeed(double t, double& dir, double& speed) const;
  void GetWindGradientColor();
  bool GetBestVector(double& course, double& vmc, double& speed);
  void InvalidateBestCourse();

  void Draw(TChtChart& aChart, bool Remap) override;
  // Found under the mouse only while the chart draws its grid.
  float DistanciaDe(const TChtChart& aView, float ax, float ay) const override;
  const char* KindName() const override { return "WindPt"; }

  // The text lines beside the glyph (speed : direction, best VMC, pressure, temperature).
  std::vector<std::string> TextLines();

 private:
  const TWindDisplay& Display() const;
  void SetNameFrom(double speed, double dir);
};

class TWindForecastGrid {
 public:
  TChtChart* fChart = nullptr;
  const TWindDisplay* fDisplay = nullptr;  // the chart's settings, not owned
  bool fVisible = true;
  int32_t fForecastCount = 7;
  int32_t fForecastInterval = 12;  // hours
  std::vector<int32_t> fForecasts;
  std::vector<bool> fForecastEnabled;
  std::vector<std::string> fForecastNOAAFile;
  int32_t fForecastAge = 0;
  std::string fSource, fGridURL;
  std::vector<std::unique_ptr<TWindForecastPt>> fWindPts;  // by latitude, then longitude
  double fForecastTime = -1;
  std::string fGridText;
  TDateTime fTimeStamp = 0, fDownloadTime = 0;
  float fLatRes = 1, fLonRes = 1;
  int32_t fIxForecast = 0;

  TWindForecastGrid(TChtChart* aChart, const TWindDisplay* aDisplay);
  void SetForecastCount(int32_t n);
  void SetForecastInterval(int32_t aHours);
  void SetForecastAge(int32_t aHours);
  void SetForecastEnabled(int32_t i, bool b);
  // True when the time changed.
  bool SetForecastTime(double t);
  int32_t ForecastTime2Ix(double t) const;
  bool ForecastTimeAvailable(double t) const { return ForecastTime2Ix(t) != -1; }
  // Inserts in (latitude, longitude) order; returns the point.
  TWindForecastPt* InsertPt(std::unique_ptr<TWindForecastPt> p);
  TWindForecastPt* FindAddPt(double aLon, double aLat);
  // The point within half a resolution of the position, or null.
  TWindForecastPt* FindPt(double aLat, double aLon) const;
  bool InBounds(double aLat, double aLon) const;
  const std::string& Description() const { return fGridText; }
  // The hour and date texts near the lower right corner.
  void DrawForecastIndication(TChtChart& aChart, TDateTime aNow) const;
  // The hour text of the selected forecast ("12h (19/12 12:00 GMT)").
  std::string ForecastIndicationText() const;
  // Draws the points whose glyphs can reach the view: only the latitude band in view is asked.
  void DrawPoints(TChtChart& aChart, bool Remap);
  // Whether the chart draws this grid: grids shown, this one visible, with points, and its
  // forecast time available (or the cube's winds in use).
  bool Shown() const;

 private:
  mutable bool fBoundsValid = false;
  mutable double fBLatMin = 0, fBLonMin = 0, fBLatMax = 0, fBLonMax = 0;
  void CalcBounds() const;
};

// The barb's feathers for v knots: pennants, full and half barbs (after adding 2 knots to the
// remainder). Speeds of 1 knot or less have none.
struct TBarbFeathers {
  int Pennants = 0, Full = 0, Half = 0;
};
TBarbFeathers BarbFeathersFor(double v);

// The chart's wind: its settings, grids and cube, and the questions other parts ask.
class TChartWinds {
 public:
  TWindDisplay Display;
  std::vector<std::unique_ptr<TWindForecastGrid>> fWindGrids;

  explicit TChartWinds(TChtChart* aChart) : fChart(aChart) {}
  ~TChartWinds();
  // Frees the previous cube and takes the new one.
  void SetWindCube(std::unique_ptr<TWindCube> aCube);
  const TWindCube* WindCube() const { return fCube.get(); }
  // One grid from the installed cube (nothing without one), replacing every grid.
  void buildWindgridFromCube(TDateTime aNow);
  // True when the chart must be rebuilt (the time or a grid's time changed).
  bool SelectWindForecastTime(double aHours);
  bool GetWindAtPosition(double aLat, double aLon, double& dir, double& speed) const;
  bool GetAtmVarAtPosition(int which, double& value, double aLat, double aLon) const;
  TWindForecastPt* GetWindPt_LatLonForecastTime(double aHours, double aLon, double aLat) const;
  TDateTime GetWindsTimestamp() const;
  double GetWindGridResolution() const;
  int32_t GetWindForecastInterval() const;
  int32_t GetForecastInterval() const;
  int32_t GetForecastCount() const;
  int32_t GetMaxForecastCount() const;
  void ResetVMCSensibilityAnalysis();
  // The grids' forecast indications and points, the last grid first (one drawing pass).
  void DrawGrids(TChtChart& aChart, bool Remap, TDateTime aNow);
  // Cube arrows between the whole-degree points when the view is at most 5 degrees high.
  void DrawWindField(TChtChart& aChart);
  // The wind field's spacing for a view s_lat degrees high; 0 when none is drawn.
  static double WindFieldSpacing(double s_lat);

 private:
  TChtChart* fChart;
  std::unique_ptr<TWindCube> fCube;
};

}  // namespace chart
