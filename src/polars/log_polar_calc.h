#pragma once
// The table-based polar calculators: TLogPolarCalc holds lines and the shared operations;
// TDefaultPolarCalculator reads a table file (CSV), TMyPolarDatabaseCalculator a point file.
// Zigzag: below fZigZagMinimunAngle (30 degrees) the boat tacks at that angle and makes good
// cos(30 - angle) of its speed along the requested direction.

#include <cstdint>
#include <string>
#include <vector>

#include "polars/polar_line_list.h"
#include "polars/polar_source_base.h"

class TLogPolarCalc : public TPolarSourceBase {
 public:
  TLogPolarCalc() : TPolarSourceBase("None") {}

  // IPolarDatabase
  double CalcBoatSpeed(int32_t aWindAngle, double aWindSpeed, bool& bZigZagMode,
                       int32_t& aSailNumber) const override;
  double CalcBoatSpeedWithSail(int32_t aWindAngle, double aWindSpeed, int32_t aSailNumber,
                               bool& bZigZagMode, bool& bSubOptimalSail) const override;
  bool CalcVMC(int32_t aWindDir, double aWindSpeed, int32_t aCourseToDestination,
               double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) override;
  bool CalcVMCSensibilityAnalysis(int32_t aWindDir, double aWindSpeed, int32_t aCourseToDestination,
                                  double aVMCMin, TVMCSensibilityList& PtList) override;
  void SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const override;
  double getMaxBoatspeed() const override { return fMaxBoatspeed; }
  TPolarLine* FindAddLine(double aWindSpeed) override;
  TPolarLine* FindLine(double aWindSpeed, bool bLinhaAbaixo) const override;
  TPolarLine* FindLineWithsail(double aWindSpeed, int32_t aSailNumber,
                               bool bLinhaAbaixo) const override;
  std::string SailNumber2SailName(int32_t aSailNumber) const override;
  int32_t SailNumber2IconIndex(int32_t aSailNumber) const override;
  int32_t IconIndex2SailNumber(int32_t aIconIndex) const override;
  int32_t WindAngleForMaximumSpeed(double aWindSpeed) override;
  void ClearInterpolatedLines() override { fPolarLines.ClearInterpolatedLines(); }

  void AddLineOrdenada(std::unique_ptr<TPolarLine> PL) {
    fPolarLines.AddLineOrdenada(std::move(PL));
  }
  // Frees all lines and points; run before each load.
  void ClearAllLines();
  const TPolarLineList& PolarLines() const { return fPolarLines; }
  // Number of points loaded (every line).
  int PointCount() const { return fPointCount; }

  int32_t fZigZagMinimunAngle = 30;  // degrees
  // The boat speed without zigzag whatever the switch says (readers that share the source).
  double TableBoatSpeed(int32_t aWindAngle, double aWindSpeed) const {
    bool zigzag;
    int32_t sail;
    return CalcBoatSpeedZ(aWindAngle, aWindSpeed, false, zigzag, sail);
  }

 protected:
  // The speed with zigzag forced as given (BuildInterpolatedLine computes without it).
  virtual double CalcBoatSpeedZ(int32_t aWindAngle, double aWindSpeed, bool zigzag,
                                bool& bZigZagMode, int32_t& aSailNumber) const;
  // True: with no line below the wind speed the result is 0 (point calculator).
  virtual bool ZeroWithoutLineBelow() const { return false; }
  void NotePoint(const TPolarLinePt& pt);

  TPolarLineList fPolarLines;
  int fPointCount = 0;  // every loaded point
  double fMaxBoatspeed = 0.0;
};

// Table file: header "x;ws1;ws2;...", rows "twa;speed[:sail];...". Throws EFormatError with
// "invalid windspeed: ", "invalid windangle: " or "invalid boatspeed: " + field.
class TDefaultPolarCalculator : public TLogPolarCalc {
 public:
  void LoadFromSL(const std::vector<std::string>& aSL);
  // Reads the whole file (EInOutError when it cannot be read) and runs LoadFromSL.
  void LoadFromCSV(const std::string& aFilename);
};

// Point file "MyPolars.cvs": lines "WindAngle;WindSpeed;BoatSpeed;SailNumber;", '#' lines are
// comments; bad lines are skipped silently.
class TMyPolarDatabaseCalculator : public TLogPolarCalc {
 public:
  // False when the file cannot be read.
  bool LoadFromFile(const std::string& aFilename);
  void LoadFromSL(const std::vector<std::string>& aSL);
  // True when a new point was inserted; a faster speed at an existing angle replaces it (false).
  bool AddPoint(int32_t aWindAngle, double aWindSpeed, double aBoatSpeed, int32_t aSailNumber);
  std::vector<std::string> SaveToSL() const;
  // False when the file cannot be written.
  bool SaveToFile(const std::string& aFilename) const;

  bool fChanged = false;

 protected:
  bool ZeroWithoutLineBelow() const override { return true; }
};
