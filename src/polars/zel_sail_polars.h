#pragma once
// The polar table of one sail of the boat: lines in ascending wind speed, speeds in knots, angles
// in degrees from the wind. Zigzag below 38 degrees (the boat tacks at 38 and makes good
// cos(38 - angle) of that speed); below the lowest line the speed is proportional to the wind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "polars/polar_line_list.h"

class TBoatPolarsDatabase;

class TZelSailPolars {
 public:
  explicit TZelSailPolars(TBoatPolarsDatabase* aParentDB) : fParentDB(aParentDB) {}

  // Frees all lines and clears the edit flag.
  void ClearLines();
  int Count() const { return fLines.Count(); }
  TPolarLine* Line(int i) const { return fLines.Line(i); }
  const TPolarLineList& Lines() const { return fLines; }
  int AddLineOrdered(std::unique_ptr<TPolarLine> PL) {
    return fLines.AddLineOrdenada(std::move(PL));
  }

  TPolarLine* FindLine(double ws, bool bLinhaAbaixo) const {
    return fLines.FindLine(ws, bLinhaAbaixo);
  }
  // With fInterpolateBetweenLines: the exact line, else a cached line interpolated at ws.
  TPolarLine* FindAddLine(double ws);
  TPolarLine* BuildInterpolatedLine(const TPolarLine& aTemplate, double ws);
  void ClearInterpolatedLines() { fLines.ClearInterpolatedLines(); }
  // These take the line at or below the wind speed (FindLine), never build one.
  bool CalcVMC(int32_t aWindDir, double ws, int32_t aCourseToDestination, double& aBestBoatSpeed,
               double& aBestBoatCourse, double& aVMC) const;
  int32_t WindAngleFormMaximumSpeed(double ws) const;
  // Uses FindAddLine.
  bool CalcVMCSensibilityAnalysis(int32_t aWindDir, double ws, int32_t aCourseToDestination,
                                  double aVMCMin, TVMCSensibilityList& PtList);
  void SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const;

  // Boat speed at a TWA and wind speed with this sail, honouring fAutoZigZag.
  double SailCalcBoatSpeed(int32_t aWindAngle, double ws, bool& bZigZagMode,
                           int32_t& aSailNumber) const;
  // The same with the zigzag switch given (the merge computes without zigzag).
  double SailCalcBoatSpeedZ(int32_t aWindAngle, double ws, bool zigzag, bool& bZigZagMode,
                            int32_t& aSailNumber) const;
  double GetMaxBoatSpeed() const { return fLines.MaxBoatSpeed(); }

  std::unique_ptr<TZelSailPolars> Clone() const;
  void CopyLinesFrom(const TZelSailPolars& aSail);
  // Raises every point to the other sail's speed where that is strictly faster (taking its sail
  // number). Returns whether any point changed; aChanged gets the count.
  bool MergeFrom(const TZelSailPolars& other, int* aChanged = nullptr);

  // The sail table text: "0;ws1;ws2;" then "twa;speed;speed;". Throws EFormatError
  // "invalid windangle: " / "invalid boatspeed: " + field, or names the value out of range
  // (angles 0..180, speeds 0..100 kn, wind speeds increasing, at most 100 of them).
  void LoadFromSL(const std::vector<std::string>& aSL);
  void LoadFromCSV(const std::string& aFilename);
  std::string GetPtsLineHeader() const;
  void SaveToSL(std::vector<std::string>& aSL, bool bSaveSailID) const;
  void SaveToCSV(const std::string& aFilename, bool bSaveSailID) const;

  bool Visible() const { return fVisible; }
  void SetVisible(bool b) { fVisible = b; }
  TBoatPolarsDatabase* ParentDB() const { return fParentDB; }

  int32_t SailNumber = 0;
  std::string Sailname;
  int32_t SailIconIndex = -1;  // -1: the default icon of the sail number
  std::string BMPname;
  bool fAutoZigZag = true;
  bool fInterpolateBetweenLines = true;
  bool fPointsChanged = false;
  bool ReadOnly = false;  // the merged sail

 private:
  TBoatPolarsDatabase* fParentDB;
  bool fVisible = true;
  TPolarLineList fLines;
};

// The zigzag limit of the sails, degrees.
inline constexpr int32_t kSailZigZagAngle = 38;
// What a sail table may hold: wind and boat speeds in knots, and how many wind speeds.
inline constexpr double kMaxPolarWindSpeed = 100;
inline constexpr double kMaxPolarBoatSpeed = 100;
inline constexpr int kMaxPolarWindSpeeds = 100;
