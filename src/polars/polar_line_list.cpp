/*
 * Holds polar lines sorted by wind speed and computes courses from a single line. Lookups stop at
 * the first line above the wanted wind, so they depend on that order. Each line has its own owning
 * pointer, so inserting another does not move it and a returned pointer stays usable until that
 * line is removed. The course functions turn the wind direction into the bearing r it comes from,
 * then try r plus and minus the polar angles.
 */
#include "polars/polar_line_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "util/angles.h"

namespace {
// Two wind speeds closer than this (knots) name the same line.
constexpr double kSameWindSpeed = 0.02;
}  // namespace

int TPolarLineList::AddLineOrdenada(std::unique_ptr<TPolarLine> PL) {
  for (size_t i = 0; i < fLines.size(); ++i) {
    if (fLines[i]->WindSpeed > PL->WindSpeed) {
      fLines.insert(fLines.begin() + static_cast<std::ptrdiff_t>(i), std::move(PL));
      return static_cast<int>(i);
    }
  }
  fLines.push_back(std::move(PL));
  return Count() - 1;
}

TPolarLine* TPolarLineList::Append(std::unique_ptr<TPolarLine> PL) {
  fLines.push_back(std::move(PL));
  return fLines.back().get();
}

// With lines at 6, 10 and 15 kn, 12 gives 10 (below) or 15 (above), 9.99 gives 10 either way, and
// 5 gives nullptr or 6.
TPolarLine* TPolarLineList::FindLine(double ws, bool bLinhaAbaixo) const {
  TPolarLine* below = nullptr;
  for (const auto& line : fLines) {
    if (std::fabs(line->WindSpeed - ws) <= kSameWindSpeed) return line.get();
    if (line->WindSpeed <= ws) {
      below = line.get();
    } else {
      return bLinhaAbaixo ? below : line.get();
    }
  }
  return fLines.empty() ? nullptr : fLines.back().get();
}

TPolarLine* TPolarLineList::FindExactOrAbove(double ws, bool& above) const {
  // Stays false for an exact hit, for wind beyond the last line and for an empty list, so the
  // caller interpolates only where a higher line exists.
  above = false;
  for (const auto& line : fLines) {
    if (std::fabs(line->WindSpeed - ws) <= kSameWindSpeed) return line.get();
    if (line->WindSpeed > ws) {
      above = true;
      return line.get();
    }
  }
  return fLines.empty() ? nullptr : fLines.back().get();
}

void TPolarLineList::ClearInterpolatedLines() {
  // Going backwards keeps the indexes still to visit valid after an erase. Pointers to the erased
  // lines become invalid.
  for (size_t i = fLines.size(); i-- > 0;) {
    if (fLines[i]->bInterpolationCache)
      fLines.erase(fLines.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

double TPolarLineList::MaxBoatSpeed() const {
  double best = 0.0;
  for (const auto& line : fLines)
    for (const TPolarLinePt& pt : line->Points())
      if (pt.BoatSpeed > best) best = pt.BoatSpeed;
  return best;
}

namespace {
// Into [0, 360) in constant time, whatever the size of the value.
int32_t TruncInt32(double v) {
  // The negated test also catches NaN, which ends up as INT32_MIN. Converting a value outside the
  // range to int32_t would be undefined.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(std::trunc(v));
}

double Wrap360(double v) {
  v = std::fmod(v, 360.0);
  if (v < 0) v += 360.0;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which has to become 0.
  return v >= 360.0 ? 0.0 : v;
}

// The reciprocal of the wind's direction: where the wind comes from, in (0, 360].
int64_t WindFrom(int32_t aWindDir) {
  int64_t r = int64_t{aWindDir} + 180;
  if (r > 360) r -= 360;
  return r;
}
}  // namespace

// For aWindDir 180, r is 360; 8 kn at 45 degrees towards course 0 gives cos 45 * 8 = 5.66 on
// course 405, and 315 only ties, so 405 stays. The course is returned unwrapped. Best speed and
// course are written only when the result is true.
bool LineCalcVMC(const TPolarLine& line, int32_t aWindDir, int32_t aCourseToDestination,
                 double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) {
  const int64_t r = WindFrom(aWindDir);
  aVMC = 0.0;
  if (line.Count() < 2) return false;
  bool result = false;
  for (int i = 0; i + 1 < line.Count(); ++i) {
    const TPolarLinePt& pt = line[i];
    // 64-bit: a table may hold any integer angle.
    const int64_t courses[2] = {r + pt.WindAngle, r - pt.WindAngle};
    for (int64_t course : courses) {
      const double vmc =
          DegCos(static_cast<double>(std::abs(course - aCourseToDestination))) * pt.BoatSpeed;
      if (vmc > aVMC) {
        aVMC = vmc;
        aBestBoatSpeed = pt.BoatSpeed;
        aBestBoatCourse = static_cast<double>(course);
        result = true;
      }
    }
  }
  return result;
}

bool InterpolateCrossing(double x1, double y1, double x2, double y2, double y, double& x) {
  if (y2 != y1) {
    // Through (40, 5) and (50, 7), y = 6 is reached at 40 + 10 / 2 * 1 = 45.
    x = x1 + (x2 - x1) / (y2 - y1) * (y - y1);
    return true;
  }
  if (x2 != x1) return false;
  x = x1;
  return true;
}

namespace {
// One side of the sensitivity polygon: side +1 sails r + angle, -1 sails r - angle.
void SensibilitySide(const TPolarLine& line, double r, int side, int32_t dest, double vmin,
                     TVMCSensibilityList& list) {
  // Tracks whether the walk is within a sector: one opens when the VMC reaches vmin and closes
  // when it drops below. The first point only supplies the previous values. A sector still open at
  // the last point gets no separator here; the caller adds it.
  bool inside = false;
  double prevAngle = 0.0, prevVmc = 0.0;
  for (int i = 0; i < line.Count(); ++i) {
    const TPolarLinePt& pt = line[i];
    const double course = r + side * static_cast<double>(pt.WindAngle);
    const double vmc = pt.BoatSpeed * DegCos(std::fabs(course - dest));
    if (i > 0) {
      double x;
      // The crossing lies between the two angles; rounding on nearly equal VMCs must not throw
      // it far away.
      auto crossing = [&](double& at) {
        if (!InterpolateCrossing(prevAngle, prevVmc, pt.WindAngle, vmc, vmin, at)) return false;
        at = std::clamp(at, std::min(prevAngle, double(pt.WindAngle)),
                        std::max(prevAngle, double(pt.WindAngle)));
        return std::isfinite(at);
      };
      // The edge at vmin is added before the origin, so the sector ends on the threshold. With 7
      // at 40 degrees and 5 at 50, a vmin of 6 puts the edge at 45.
      if (inside && vmc < vmin) {
        if (crossing(x))
          list.AddPoint(static_cast<int32_t>(std::trunc(Wrap360(r + side * x))),
                        static_cast<float>(vmin));
        list.AddPoint(0, 0.0f);
        inside = false;
      } else if (inside) {
        list.AddPoint(TruncInt32(course), static_cast<float>(vmc));
      } else if (vmc >= vmin) {
        if (crossing(x))
          list.AddPoint(static_cast<int32_t>(std::trunc(Wrap360(r + side * x))),
                        static_cast<float>(vmin));
        list.AddPoint(static_cast<int32_t>(std::trunc(Wrap360(course))), static_cast<float>(vmc));
        inside = true;
      }
    }
    prevAngle = pt.WindAngle;
    prevVmc = vmc;
  }
}
}  // namespace

void LineCalcVMCSensibility(const TPolarLine& line, int32_t aWindDir, int32_t aCourseToDestination,
                            double aVMCMin, TVMCSensibilityList& PtList) {
  const int64_t r = WindFrom(aWindDir);
  // The separators before, between and after the sides close a sector that runs to the last point;
  // AddPoint drops one that would repeat.
  PtList.AddPoint(0, 0.0f);
  SensibilitySide(line, static_cast<double>(r), +1, aCourseToDestination, aVMCMin, PtList);
  PtList.AddPoint(0, 0.0f);
  SensibilitySide(line, static_cast<double>(r), -1, aCourseToDestination, aVMCMin, PtList);
  PtList.AddPoint(0, 0.0f);
}

void LineSnapCourseToPolarVertice(const TPolarLine& line, int32_t aWindDir, int32_t& aCourse) {
  // 64-bit: a table may hold any integer angle.
  const int64_t r =
      int64_t{aWindDir} + 180 <= 360 ? int64_t{aWindDir} + 180 : int64_t{aWindDir} - 180;
  int64_t best = aCourse;
  // Candidates must be nearer than 360, so a line without points leaves aCourse unchanged. On
  // equal distances the earlier one stays.
  int64_t bestDist = 360;
  for (const TPolarLinePt& pt : line.Points()) {
    int64_t c1 = r + pt.WindAngle;
    // Each course is brought back by one turn: with r = 300 and angle 90 the candidates are 30 and
    // 210, and course 200 snaps to 210.
    if (c1 > 360) c1 -= 360;
    int64_t c2 = r - pt.WindAngle;
    if (c2 < 0) c2 += 360;
    for (int64_t c : {c1, c2}) {
      if (std::llabs(c - aCourse) < bestDist) {
        bestDist = std::llabs(c - aCourse);
        best = c;
      }
    }
  }
  aCourse = static_cast<int32_t>(best);  // within 360 of the course given
}

int32_t LineWindAngleForMaximumSpeed(const TPolarLine& line) {
  if (line.Count() < 2) return 0;
  double best = 0.0;
  int32_t angle = 0;
  for (int i = 0; i + 1 < line.Count(); ++i) {
    // Strictly greater, so of equally fast points the first one's angle is kept.
    if (line[i].BoatSpeed > best) {
      best = line[i].BoatSpeed;
      angle = line[i].WindAngle;
    }
  }
  return angle;
}

bool CalcVMCOnLine(const TPolarLine* line, int32_t aWindDir, int32_t aCourseToDestination,
                   double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) {
  // Returns before aVMC is set to 0, so the outputs mean something only when the result is true.
  if (!line) return false;
  return LineCalcVMC(*line, aWindDir, aCourseToDestination, aBestBoatSpeed, aBestBoatCourse, aVMC);
}

bool CalcVMCSensibilityOnLine(const TPolarLine* line, int32_t aWindDir,
                              int32_t aCourseToDestination, double aVMCMin,
                              TVMCSensibilityList& PtList) {
  if (!line) return false;
  LineCalcVMCSensibility(*line, aWindDir, aCourseToDestination, aVMCMin, PtList);
  return true;
}

int32_t WindAngleForMaximumSpeedOnLine(const TPolarLine* line) {
  return line ? LineWindAngleForMaximumSpeed(*line) : 0;
}

void SnapCourseOnFirstLine(const TPolarLineList& lines, int32_t aWindDir, int32_t& aCourse) {
  if (lines.Count() == 0) return;
  LineSnapCourseToPolarVertice(*lines.Line(0), aWindDir, aCourse);
}
