#pragma once
// The one polar calculation contract: every consumer (router, chart ruler and wind grid, boat
// glyphs) asks a polar source for boat speeds, VMC, course snapping and sail names through it.
//
// Wind directions given to the VMC and snapping operations (aWindDir) are the TWD values of the
// wind forecasts: the direction the wind blows towards. The polar angle of a course c in such a
// wind is AngleToReciprocal(c, aWindDir); the course that sails at polar angle a is r + a or
// r - a with r = aWindDir + 180.
//
// Sources are shared through std::shared_ptr (the reference count).
//
// Threads: the const operations only read the source and may run on several threads at once, as
// long as no thread calls a non-const one at the same time. FindAddLine (and the operations that
// use it: CalcVMC, CalcVMCSensibilityAnalysis, WindAngleForMaximumSpeed of the table
// calculators) may insert a cached interpolated line; the setters change the source.

#include <cstdint>
#include <memory>
#include <string>

#include "polars/polar_line.h"
#include "polars/vmc_sensibility_list.h"

class IPolarDatabase {
 public:
  virtual ~IPolarDatabase() = default;

  // Best boat speed (knots) at a TWA (degrees) and wind speed (knots); reports whether it is a
  // tacking (zigzag) speed and which sail gives it.
  virtual double CalcBoatSpeed(int32_t aWindAngle, double aWindSpeed, bool& bZigZagMode,
                               int32_t& aSailNumber) const = 0;
  // Speed with a given sail; bSubOptimalSail when another sail would be faster.
  virtual double CalcBoatSpeedWithSail(int32_t aWindAngle, double aWindSpeed, int32_t aSailNumber,
                                       bool& bZigZagMode, bool& bSubOptimalSail) const = 0;
  // Best velocity made good towards aCourseToDestination. aBestBoatCourse is not wrapped.
  virtual bool CalcVMC(int32_t aWindDir, double aWindSpeed, int32_t aCourseToDestination,
                       double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) = 0;
  // Fills PtList with the course sectors whose VMC reaches aVMCMin.
  virtual bool CalcVMCSensibilityAnalysis(int32_t aWindDir, double aWindSpeed,
                                          int32_t aCourseToDestination, double aVMCMin,
                                          TVMCSensibilityList& PtList) = 0;
  // Moves a course onto the nearest course that sails exactly at one of the polar's angles.
  virtual void SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const = 0;
  virtual double getMaxBoatspeed() const = 0;
  // Line for that wind speed, building and caching an interpolated line when enabled. The line
  // belongs to the source and lives until ClearInterpolatedLines or the next load.
  virtual TPolarLine* FindAddLine(double aWindSpeed) = 0;
  // Existing line at or below (bLinhaAbaixo) or at or above the wind speed.
  virtual TPolarLine* FindLine(double aWindSpeed, bool bLinhaAbaixo) const = 0;
  virtual TPolarLine* FindLineWithsail(double aWindSpeed, int32_t aSailNumber,
                                       bool bLinhaAbaixo) const = 0;
  virtual std::string SailNumber2SailName(int32_t aSailNumber) const = 0;
  virtual int32_t SailNumber2IconIndex(int32_t aSailNumber) const = 0;
  virtual int32_t IconIndex2SailNumber(int32_t aIconIndex) const = 0;
  // TWA of the fastest point of the line for that wind speed.
  virtual int32_t WindAngleForMaximumSpeed(double aWindSpeed) = 0;
  virtual void GetLoaded() = 0;
  virtual void ClearInterpolatedLines() = 0;
  virtual bool GetAutoZigZag() const = 0;
  virtual void SetAutoZigZag(bool bZigzag) = 0;
  virtual bool GetInterpolateBetweenLines() const = 0;
  virtual void SetInterpolateBetweenLines(bool bInterpolate) = 0;
  virtual std::string getPolarDBDescription() const = 0;
};

// The interface identifier of the contract, kept for peers that name it.
inline constexpr const char* kIPolarDatabaseGUID = "{7C4B16C0-A367-4A49-BCEB-FECF68BB3EAF}";
