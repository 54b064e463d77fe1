#pragma once
// The chart's scale: the visible area in degrees, positions to pixels and back, zoom, pan and the
// latitude/longitude grid. Equirectangular with the standard parallel at the view's centre: a
// degree of longitude is W / NGLon pixels everywhere and a degree of latitude 1/cos(LatC) times
// that. Longitudes are positive WEST, so screen x grows as the longitude falls; LonMx is the left
// edge. The world repeats every 360 degrees: drawing passes shift x by xDisplacement.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart_canvas.h"
#include "util/lat_lon.h"

namespace chart {

class IChtCanvas;

// A pixel of the chart control, x to the right and y downwards, before any rounding.
struct TPixelXY {
  double x = 0;
  double y = 0;
};

class TEscalaCarta {
 public:
  int32_t PixPerCM = 30;  // pixels taken as one centimetre
  double Pix_GLon = 0;    // pixels per degree of longitude
  double Pix_GLat = 0;    // pixels per degree of latitude
  double XCM = 0, YCM = 0;
  bool fShowGrid = false;
  // The grid labels' colour: the chart's grid colour, set by the chart before DesenhaGrid.
  uint32_t fGridLabelColor = 0xFFC0C0C0;
  double LatMn = 0, LonMn = 0, LatMx = 0, LonMx = 0;  // visible rectangle, degrees
  double LatC = 0, LonC = 0;                          // view centre
  double NGLon = 0;                                   // view width, degrees of longitude
  double NGLat = 0;                                   // view height, degrees of latitude
  int32_t xDisplacement = 0;                          // pixels, current drawing pass
  double LonDisplacement = 0;                         // degrees, current drawing pass
  // The control's size in pixels (the chart control sets it).
  int W = 0, H = 0;

  // Raised by ChangeZoom with the new centre (lat, lon); FullRebuild asks the chart to redraw.
  std::function<void(double, double)> OnChangeScale;
  std::function<void()> OnFullRebuild;

  virtual ~TEscalaCarta() = default;
  void SetSize(int aW, int aH) { W = aW; H = aH; RecalcEscala(); }
  bool ShowGrid() const { return fShowGrid; }
  void SetShowGrid(bool b) { fShowGrid = b; }

  virtual void RecalcEscala();
  // The view centred on aCentre, aNGLon degrees of longitude wide.
  virtual void InitEscala(TLatLon aCentre, double aNGLon);
  // Where a position is on the screen; no displacement is added here.
  TPixelXY World2Screen(TLatLon aPos) const;
  // The same into the doubles or floats the caller keeps (narrowed as a cast would).
  void World2Screen(TLatLon aPos, double& x, double& y) const;
  void World2Screen(TLatLon aPos, float& x, float& y) const;
  // The same rounded, halves to even, to whole pixels (clamped to the int32 range).
  void World2ScreenRounded(TLatLon aPos, int32_t& x, int32_t& y) const;
  // The position under a pixel, longitude normalised into [-180, 180].
  TLatLon Screen2World(double x, double y) const;
  virtual bool ZoomIn(double K);
  virtual bool ZoomOut(double K);
  virtual bool NaCarta(double aLat, double aLon) const;
  virtual void DesenhaGrid(IChtCanvas& aCanvas);

  double WorldDistance2ScreenDistance(double aDistNM) const { return aDistNM / 60.0 * Pix_GLat; }
  void DeltaScreen2DeltaWorld(float dx, float dy, float& dLon, float& dLat) const;
  // Pan: moves the centre by the given degrees (longitude normalised into [-180, 180]).
  void Desloca(double dLat, double dLon);
  // One 5% wheel step about the centre: positive zooms in, negative out.
  void ChangeZoom(int32_t iChangeFactor);
  // One ChangeZoom (and wheel) step: 5%.
  static constexpr double kWheelZoomStep = 1.05;
  void SetDisplacement(double b);
  int32_t WorldWidthPixels() const;
  bool DotsVisibleInScale() const { return Pix_GLat > 300; }

  // Zoom by K (> 1 in, < 1 out) keeping the position under pixel (x, y) at that pixel, the way a
  // wheel zoom under the mouse should feel. False when the width limits stop it.
  bool ZoomAt(double K, double x, double y);
  // Drag pan: the position under (x0, y0) moves to (x1, y1).
  void PanPixels(double x0, double y0, double x1, double y1);
  // Moves the centre so that (aLat, aLon) lies at pixel (x, y) at the current width.
  void KeepPositionAt(TLatLon aPos, double x, double y);

  // The displacements (degrees) of the drawing passes that cover the view: one for a view
  // within -179..179, two across the antimeridian.
  std::vector<double> DrawingPasses() const;

  // The grid's texts: "5°W", "170°E", " 60°N" style labels.
  static std::string LonLabel(double l);
  static std::string LatLabel(double u);
};

}  // namespace chart
