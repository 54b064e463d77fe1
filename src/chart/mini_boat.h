#pragma once
// The boat glyph of the chart: a top view of a monohull, catamaran or trimaran hull and, when the
// sail and wind are known, its sails trimmed for the wind and the mast. Every dimension is a
// multiple of the glyph length L in pixels. A boat-frame point (u, v) (u to starboard, v forward,
// in boat lengths) is on screen at X = cx + L(u cos c + v sin c), Y = cy + L(u sin c - v cos c).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_canvas.h"
#include "util/date_time.h"

namespace chart {

class TChtChart;

enum TBoatShapeType : uint8_t { bsMonohull, bsCatamaran, bsTrimaran };

enum TSailType : uint8_t {
  sailMain,
  sailGenoa,
  sailJib,
  sailCodeZero,
  sailLightSpy,
  sailHeavySpy,
  sailWindSeeker
};
// A set of sails, member i as bit i.
using TSailSetType = uint8_t;
inline constexpr TSailSetType SailBit(TSailType s) { return TSailSetType(1u << s); }

class TMiniBoat {
 public:
  float fCenterX = 0, fCenterY = 0;  // screen position of the reference point, pixels
  double fBoatLen = 10.0;            // glyph length L, pixels
  double fCourse = 0;                // heading, degrees clockwise from screen up
  bool fPointCenter = false;
  bool fDrawCenterAxis = false;
  TBoatShapeType fBoatShape = bsMonohull;

  // Hull (bDrawCostado) in the canvas's current stroke colour, and the centre axis in aBoatColor.
  void DrawBoat32(IChtCanvas& aCanvas, bool bDrawCostado, uint32_t aBoatColor,
                  uint32_t aBoatFillColor) const;
  // The sails of the set trimmed for the wind, and the mast, all in aBoatColor. aWindDirection
  // is where the wind comes FROM (the chart passes a boat point's uWindDir, which is where it
  // blows to, plus 180); the sails go to the side away from it.
  void DrawSailSet(IChtCanvas& aCanvas, uint32_t aBoatColor, uint32_t aBoatFillColor,
                   TSailSetType aSailSet, int32_t aWindDirection) const;

  // Screen points of the hull polygons in drawing order (one or three polygons).
  std::vector<std::vector<TScreenPoint>> HullPolygons() const;
  // The boat-frame point (u, v) on screen.
  TScreenPoint BoatToScreen(double u, double v) const;
  // Which side the sails go to for that wind: +1 starboard, -1 port.
  static int SailSide(int32_t aWindDirection, double aCourse);
  // The base trim angle for the true wind angle.
  static int BaseTrimAngle(int32_t aWindDirection, double aCourse);
};

// The Bezier chain of an ellipse arc (angles in radians, counter-clockwise on screen from +x):
// appends nothing for arcs whose |delta| x (rx + ry) is below 100 pixels.
void BuildEllipseArc(TScreenPoint O, std::vector<TScreenPoint>& list, double thetaFrom,
                     double thetaTo, double rx, double ry);
// Flattens the chain and draws the polygon through the curve's points; nothing when every
// point lies beyond one edge of the canvas.
void DrawEllipseArc(IChtCanvas& aCanvas, const std::vector<TScreenPoint>& chain, uint32_t aColor,
                    bool bFilled);
// The flattened chain (start point + three points per segment), split until each control leg
// sum is at most the tolerance in pixels.
std::vector<TScreenPoint> FlattenBezierChain(const std::vector<TScreenPoint>& chain, int w, int h,
                                             double aTolerance);

// A boat's reported state kept by a chart track: position, wind, speed, sail, ranking.
class TBoatPoint {
 public:
  std::string uBoatname;
  int32_t uIdBoat = 0;
  TDateTime uPosTime = 0;
  double uLatitude = 0, uLongitude = 0;
  int32_t uWindDir = 0;
  int32_t uWindAngle = 0;
  double uWindSpeed = 0;
  double uBoatSpeed = 0;
  double uBoatCourse = 0;
  int32_t uSailNumber = 0;
  int32_t uClassif = 0;
  double uDistToDest = 0;
  double uCourseToDest = 0;
  double uVMC = 0;
  std::shared_ptr<void> uBoat;  // an attached object the point owns; never copied

  // Copies every field but the attached object, which is left empty.
  void Assign(const TBoatPoint& Source);
  // "bs=5.20 twa=45 tws=12.00 /n pos=3 sail=Jib twd=225" (twd only when above 0).
  std::string Text(const TChtChart* aChart = nullptr) const;
};

}  // namespace chart
