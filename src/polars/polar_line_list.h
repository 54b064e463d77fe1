#pragma once
// An owning list of polar lines in ascending wind speed, and the algorithms that work on one
// line, shared by the table calculators and by each sail of the boat polars database.

#include <cstdint>
#include <memory>
#include <vector>

#include "polars/polar_line.h"
#include "polars/vmc_sensibility_list.h"

class TPolarLineList {
 public:
  int Count() const { return static_cast<int>(fLines.size()); }
  TPolarLine* Line(int i) const { return fLines[i].get(); }
  // Inserts before the first line with a strictly greater wind speed; returns the index.
  int AddLineOrdenada(std::unique_ptr<TPolarLine> PL);
  // Appends in file order (readers).
  TPolarLine* Append(std::unique_ptr<TPolarLine> PL);
  // A line within 0.02 kn of ws is returned at once. Otherwise the line just below ws
  // (bLinhaAbaixo, possibly nullptr) or just above it; above the highest line both give the
  // highest line. No lines: nullptr.
  TPolarLine* FindLine(double ws, bool bLinhaAbaixo) const;
  // The walk of FindLine for building interpolated lines: the exact line (0.02 kn), else the
  // first line above ws with `above` set, else the last line (or nullptr when empty).
  TPolarLine* FindExactOrAbove(double ws, bool& above) const;
  // Frees and removes every line built by interpolation.
  void ClearInterpolatedLines();
  void Clear() { fLines.clear(); }
  double MaxBoatSpeed() const;

 private:
  std::vector<std::unique_ptr<TPolarLine>> fLines;
};

// Velocity made good towards a course on one line: every point but the last, starboard course
// (r + angle) before port (r - angle), strictly better replaces. False with fewer than 2 points.
bool LineCalcVMC(const TPolarLine& line, int32_t aWindDir, int32_t aCourseToDestination,
                 double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC);
// The sectors of courses whose VMC reaches aVMCMin, first the starboard side, then the port side.
void LineCalcVMCSensibility(const TPolarLine& line, int32_t aWindDir, int32_t aCourseToDestination,
                            double aVMCMin, TVMCSensibilityList& PtList);
// The course nearest aCourse that sails exactly at one of the line's angles.
void LineSnapCourseToPolarVertice(const TPolarLine& line, int32_t aWindDir, int32_t& aCourse);
// Angle of the fastest point (the last point is not examined); 0 with fewer than 2 points.
int32_t LineWindAngleForMaximumSpeed(const TPolarLine& line);
// The operations of a polar source on the line its lookup found (null: no line there, so the VMC
// and the sensibility fail and the maximum-speed angle is 0), and snapping on a list's first line
// (nothing on an empty list).
bool CalcVMCOnLine(const TPolarLine* line, int32_t aWindDir, int32_t aCourseToDestination,
                   double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC);
bool CalcVMCSensibilityOnLine(const TPolarLine* line, int32_t aWindDir,
                              int32_t aCourseToDestination, double aVMCMin,
                              TVMCSensibilityList& PtList);
int32_t WindAngleForMaximumSpeedOnLine(const TPolarLine* line);
void SnapCourseOnFirstLine(const TPolarLineList& lines, int32_t aWindDir, int32_t& aCourse);
// Where the straight line through (x1, y1) and (x2, y2) reaches y; false when it is flat and
// the two x differ.
bool InterpolateCrossing(double x1, double y1, double x2, double y2, double y, double& x);
