#pragma once
// One polar line: for a single true wind speed, the boat speed at each true wind angle (TWA) and
// the sail that gives it. Angles in whole degrees from the wind (0 = head to wind, normally
// 0..180), speeds in knots.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TPolarLinePt {
  int32_t WindAngle = 0;   // true wind angle, degrees
  double BoatSpeed = 0.0;  // knots
  int32_t SailNumber = 0;  // sail id that gives this speed; 0 = none
};

class TPolarLine {
 public:
  TPolarLine() = default;
  explicit TPolarLine(double aWindSpeed) : WindSpeed(aWindSpeed) {}

  // Inserts before the first point whose angle is strictly greater (equal angles keep their
  // arrival order). Returns the index.
  int AddOrdenado(const TPolarLinePt& aPt);
  // Appends without ordering (readers whose rows come in ascending angle).
  void Add(const TPolarLinePt& aPt) { fPts.push_back(aPt); }
  void ClearPoints() { fPts.clear(); }
  int Count() const { return static_cast<int>(fPts.size()); }
  const TPolarLinePt& operator[](int i) const { return fPts[i]; }
  TPolarLinePt& operator[](int i) { return fPts[i]; }
  const std::vector<TPolarLinePt>& Points() const { return fPts; }

  // Boat speed at a TWA, linear between the two surrounding points; beyond the last angle the
  // last point holds, below the first angle the first point. Fewer than two points give 0.
  double WindAngle2BoatSpeed(int32_t aWindAngle, int32_t& aSailNumber) const;
  // The wind speed as "%5.1f kn".
  std::string WindSpeedAsStr() const;
  std::unique_ptr<TPolarLine> Clone() const;

  std::string fpolarLineStr;         // cached text form, unused by the operations
  double WindSpeed = 0.0;            // true wind speed of the line, knots
  uint32_t Color = 0xFF000000;       // ARGB
  bool Visible = true;               // shown in polar views
  bool bInterpolationCache = false;  // built by interpolation; dropped by ClearInterpolatedLines

 private:
  std::vector<TPolarLinePt> fPts;  // ascending WindAngle
};
