#pragma once
// The boat polars database: a boat with several sails, each with its own polar table, plus a
// merged sail that holds, at the first sail's wind speeds and angles, the best speed of any sail.
// Boat speed is the best over the sails; VMC, line lookups, snapping and the maximum-speed angle
// work on the merged sail. Stored as polars.xml (each sail's table as semicolon text).
//
// Threads: CalcBoatSpeed, CalcBoatSpeedWithSail, FindLine and the other const operations only
// read. FindAddLine and CalcVMCSensibilityAnalysis may cache an interpolated line in the merged
// sail; loading and the setters change the database. A worker that needs those (the router)
// takes its own copy with CloneDatabase, as it does with the wind cube.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "polars/manoeuvre_penalty.h"
#include "polars/polar_source_base.h"
#include "polars/zel_sail_polars.h"

class TBoatPolarsDatabase : public TPolarSourceBase {
 public:
  TBoatPolarsDatabase();
  ~TBoatPolarsDatabase() override;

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
  double getMaxBoatspeed() const override;
  TPolarLine* FindAddLine(double aWindSpeed) override;
  TPolarLine* FindLine(double aWindSpeed, bool bLinhaAbaixo) const override;
  TPolarLine* FindLineWithsail(double aWindSpeed, int32_t aSailNumber,
                               bool bLinhaAbaixo) const override;
  std::string SailNumber2SailName(int32_t aSailNumber) const override;
  int32_t SailNumber2IconIndex(int32_t aSailNumber) const override;
  int32_t IconIndex2SailNumber(int32_t aIconIndex) const override;
  int32_t WindAngleForMaximumSpeed(double aWindSpeed) override;
  void ClearInterpolatedLines() override;
  // These pass the switch on to every sail (the merged sail keeps its own).
  void SetAutoZigZag(bool bZigzag) override;
  void SetInterpolateBetweenLines(bool bInterpolate) override;

  // Sails in file order (the merged sail is not among them).
  int SailCount() const { return static_cast<int>(fSailPolars.size()); }
  TZelSailPolars* SailPolars(int i) const { return fSailPolars[i].get(); }
  // Appends a sail (importers); call UpdateMergedSail afterwards.
  TZelSailPolars* AddSail(std::unique_ptr<TZelSailPolars> aSail);
  TZelSailPolars* NewSail();
  TZelSailPolars& MergedSail() { return *fMergedSail; }
  const TZelSailPolars& MergedSail() const { return *fMergedSail; }
  // First sail with that number, or nullptr.
  TZelSailPolars* ID2SailPolars(int32_t aId) const;

  void ClearSails();
  // The sails and the merged sail's lines.
  void ClearDatabase();
  void UpdateMergedSail();

  // False for a missing or unreadable file, a parse failure, a root other than <polars> or no
  // <sail> in <sails>; LastError() then says what. A bad sail table throws EFormatError naming
  // the sail (the sails read so far stay).
  bool LoadFromXML(const std::string& aFilename);
  // The same parsing from text; the description is cleared.
  bool SetXMLText(const std::vector<std::string>& aLines);
  bool SetXMLText(const std::string& aText);
  void GetXMLText(std::vector<std::string>& aLines) const;
  // Why the last LoadFromXML or SetXMLText returned false.
  const std::string& LastError() const { return fLastError; }
  // Writes the file (EInOutError when it cannot be written); description "MSP: " + file name.
  void SaveToXML(const std::string& aFilename);

  // An independent copy: boat, switches, description, every sail and the merged sail.
  std::shared_ptr<TBoatPolarsDatabase> CloneDatabase() const;

  // Does nothing (an old file format is not offered).
  void LoadVolvo2011PolarsFile(const std::string&) {}

  const std::string& Boatname() const { return fBoatname; }
  void SetBoatname(const std::string& aName);
  bool Changed() const { return fChanged; }
  void SetChanged(bool b) { fChanged = b; }
  bool AutoZigZag() const { return fAutoZigZag; }
  // Seconds lost per tack and per gybe: the file's tackpenalty and gybepenalty, each when given,
  // else the default. A file without them is written back without them.
  TManoeuvrePenalty ManoeuvrePenalty() const;
  // Negative: not given (the default applies).
  double fTackPenaltySeconds = -1.0;
  double fGybePenaltySeconds = -1.0;

 private:
  bool ParseXML(const std::string& aText);
  bool Refuse(const std::string& aWhat);

  std::string fLastError;

  bool fChanged = false;
  std::string fBoatname;
  std::vector<std::unique_ptr<TZelSailPolars>> fSailPolars;
  std::unique_ptr<TZelSailPolars> fMergedSail;
};
