/*
 * Answers boat speed, VMC, snapping and sail queries from a list of polar lines, one per wind
 * speed, and fills that list from table or point text. A query picks a line by wind speed, then
 * leaves the angle work to that line or to the shared line helpers. Both loaders start with
 * ClearAllLines and pass each point they insert to NotePoint, so the point count and top speed
 * describe the same data as the lines. The point calculator can also grow the list one point at a
 * time and write it back as text.
 */
#include "polars/log_polar_calc.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "polars/sail_names.h"
#include "util/angles.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/str_token.h"

// The table calculators never interpolate between their lines: a speed always comes from the line
// at or below the wind speed (their SetInterpolateBetweenLines only stores the value).

double TLogPolarCalc::CalcBoatSpeed(int32_t aWindAngle, double aWindSpeed, bool& bZigZagMode,
                                    int32_t& aSailNumber) const {
  return CalcBoatSpeedZ(aWindAngle, aWindSpeed, fAutoZigZag, bZigZagMode, aSailNumber);
}

// Below the minimum angle the speed is taken at that angle and projected onto the requested
// direction. With the minimum at 30, angle 10 and a speed of 6 at 30 degrees, the result is 6 *
// cos(20), about 5.64. The inner call asks for the minimum angle itself, which is not below it, so
// the recursion ends after one step.
double TLogPolarCalc::CalcBoatSpeedZ(int32_t aWindAngle, double aWindSpeed, bool zigzag,
                                     bool& bZigZagMode, int32_t& aSailNumber) const {
  bZigZagMode = false;
  double result = 0.0;
  if (zigzag && aWindAngle < fZigZagMinimunAngle) {
    // The inner call clears its own flag, so it gets a throwaway and the caller's flag is set
    // here.
    bool unused;
    const double s = CalcBoatSpeedZ(fZigZagMinimunAngle, aWindSpeed, zigzag, unused, aSailNumber);
    result = s * DegCos(static_cast<double>(fZigZagMinimunAngle) - aWindAngle);
    bZigZagMode = true;
  } else {
    // Both neighbours are looked up although only one is read. Wind above the highest line finds
    // no upper line and gives 0. Wind below the lowest line takes that lowest line's speed, unless
    // ZeroWithoutLineBelow says 0. With lines at 10 and 12, a wind of 11 uses the 10 line.
    TPolarLine* lo = fPolarLines.FindLine(aWindSpeed, true);
    TPolarLine* hi = fPolarLines.FindLine(aWindSpeed, false);
    if (lo && hi) {
      result = lo->WindAngle2BoatSpeed(aWindAngle, aSailNumber);
    } else if (hi && !ZeroWithoutLineBelow()) {
      result = hi->WindAngle2BoatSpeed(aWindAngle, aSailNumber);
    }
  }
  // A zero speed names no sail; this also gives aSailNumber a value when neither line was read.
  if (result == 0.0) aSailNumber = 0;
  return result;
}

double TLogPolarCalc::CalcBoatSpeedWithSail(int32_t aWindAngle, double aWindSpeed,
                                            int32_t aSailNumber, bool& bZigZagMode,
                                            bool& bSubOptimalSail) const {
  // The requested sail does not change the speed; it is only compared with the sail that gives the
  // best one. At zero speed that sail is 0, so a nonzero request is reported as suboptimal.
  int32_t sail = 0;
  const double speed = CalcBoatSpeed(aWindAngle, aWindSpeed, bZigZagMode, sail);
  bSubOptimalSail = sail != aSailNumber;
  return speed;
}

TPolarLine* TLogPolarCalc::FindAddLine(double aWindSpeed) {
  // Nothing is added here: the stored line at or below the wind speed is returned, and the list
  // keeps ownership of it.
  return fPolarLines.FindLine(aWindSpeed, true);
}

TPolarLine* TLogPolarCalc::FindLine(double aWindSpeed, bool bLinhaAbaixo) const {
  return fPolarLines.FindLine(aWindSpeed, bLinhaAbaixo);
}

// The sail number is ignored because one line mixes the points of several sails, each point
// carrying its own number.
TPolarLine* TLogPolarCalc::FindLineWithsail(double aWindSpeed, int32_t, bool bLinhaAbaixo) const {
  return fPolarLines.FindLine(aWindSpeed, bLinhaAbaixo);
}

bool TLogPolarCalc::CalcVMC(int32_t aWindDir, double aWindSpeed, int32_t aCourseToDestination,
                            double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) {
  return CalcVMCOnLine(FindAddLine(aWindSpeed), aWindDir, aCourseToDestination, aBestBoatSpeed,
                       aBestBoatCourse, aVMC);
}

bool TLogPolarCalc::CalcVMCSensibilityAnalysis(int32_t aWindDir, double aWindSpeed,
                                               int32_t aCourseToDestination, double aVMCMin,
                                               TVMCSensibilityList& PtList) {
  return CalcVMCSensibilityOnLine(FindAddLine(aWindSpeed), aWindDir, aCourseToDestination, aVMCMin,
                                  PtList);
}

void TLogPolarCalc::SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const {
  SnapCourseOnFirstLine(fPolarLines, aWindDir, aCourse);
}

std::string TLogPolarCalc::SailNumber2SailName(int32_t aSailNumber) const {
  return DefaultSailNumber2SailName(aSailNumber);
}
int32_t TLogPolarCalc::SailNumber2IconIndex(int32_t aSailNumber) const {
  return DefaultSailNumber2IconIndex(aSailNumber);
}
int32_t TLogPolarCalc::IconIndex2SailNumber(int32_t aIconIndex) const {
  return DefaultIconIndex2SailNumber(aIconIndex);
}

int32_t TLogPolarCalc::WindAngleForMaximumSpeed(double aWindSpeed) {
  return WindAngleForMaximumSpeedOnLine(FindAddLine(aWindSpeed));
}

void TLogPolarCalc::ClearAllLines() {
  fPolarLines.Clear();
  fPointCount = 0;
  fMaxBoatspeed = 0.0;
}

// The maximum only rises here, so ClearAllLines has to reset it before other data is loaded.
void TLogPolarCalc::NotePoint(const TPolarLinePt& pt) {
  ++fPointCount;
  if (pt.BoatSpeed > fMaxBoatspeed) fMaxBoatspeed = pt.BoatSpeed;
}

namespace {
// Binary mode leaves a CR before each line feed of a Windows file, so it is stripped here. An
// empty file that opens gives ok with no lines.
std::vector<std::string> ReadLines(const std::string& aFilename, bool& ok) {
  std::vector<std::string> lines;
  std::ifstream in(aFilename, std::ios::binary);
  ok = static_cast<bool>(in);
  std::string line;
  while (ok && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
}  // namespace

// Column j of every row belongs to the j-th wind speed of the header. From "twa;6;8" and
// "40;5.1:2;6.0:3", the 6 line gets angle 40, speed 5.1, sail 2, and the 8 line gets speed 6.0,
// sail 3. An exception leaves the lines and points read before it in place.
void TDefaultPolarCalculator::LoadFromSL(const std::vector<std::string>& aSL) {
  ClearAllLines();
  if (aSL.empty()) return;
  TStringTokenizer tok(Trim(aSL[0]), ";");
  std::vector<TPolarLine*> lines;
  for (int j = 1; j < tok.Count(); ++j) {
    const std::string& field = tok.GetItem(j);
    // An empty field ends the header, so a trailing semicolon is not taken for a bad wind speed.
    if (Trim(field).empty()) break;
    double ws;
    if (!TryStrToFloat(field, ws)) throw EFormatError("invalid windspeed: " + field);
    lines.push_back(fPolarLines.Append(std::make_unique<TPolarLine>(ws)));
  }
  for (size_t i = 1; i < aSL.size(); ++i) {
    const std::string row = Trim(aSL[i]);
    if (row.empty()) continue;
    tok.SetStr(row);
    int angle;
    if (!TryStrToInt(tok.GetItem(0), angle))
      throw EFormatError("invalid windangle: " + tok.GetItem(0));
    for (int j = 1; j < tok.Count(); ++j) {
      const std::string& field = tok.GetItem(j);
      if (Trim(field).empty()) break;
      // A field beyond the header's wind speeds has no line to go to.
      if (j - 1 >= static_cast<int>(lines.size())) break;
      const size_t colon = field.find(':');
      // Without a colon, substr takes the whole field as the speed and the sail stays 0; an
      // unreadable sail number also becomes 0.
      double speed;
      if (!TryStrToFloat(field.substr(0, colon), speed))
        throw EFormatError("invalid boatspeed: " + field);
      int sail = 0;
      if (colon != std::string::npos) sail = StrToIntDef(field.substr(colon + 1), 0);
      TPolarLine* line = lines[j - 1];
      line->Add({angle, speed, sail});
      NotePoint((*line)[line->Count() - 1]);
    }
  }
}

void TDefaultPolarCalculator::LoadFromCSV(const std::string& aFilename) {
  bool ok;
  const std::vector<std::string> lines = ReadLines(aFilename, ok);
  if (!ok) throw EInOutError("Cannot open file " + aFilename);
  LoadFromSL(lines);
}

// When the file cannot be opened the points already held stay, because clearing happens only in
// LoadFromSL.
bool TMyPolarDatabaseCalculator::LoadFromFile(const std::string& aFilename) {
  bool ok;
  const std::vector<std::string> lines = ReadLines(aFilename, ok);
  if (!ok) return false;
  LoadFromSL(lines);
  return true;
}

void TMyPolarDatabaseCalculator::LoadFromSL(const std::vector<std::string>& aSL) {
  ClearAllLines();
  TStringTokenizer tok("", ";");
  for (const std::string& raw : aSL) {
    const std::string line = Trim(raw);
    // A '#' anywhere in the line drops it, not just one at the start.
    if (line.empty() || line.find('#') != std::string::npos) continue;
    tok.SetStr(line);
    if (tok.Count() <= 3) continue;
    int angle, sail;
    double ws, bs;
    if (!TryStrToInt(tok.GetItem(0), angle) || !TryStrToFloat(tok.GetItem(1), ws) ||
        !TryStrToFloat(tok.GetItem(2), bs) || !TryStrToInt(tok.GetItem(3), sail))
      continue;
    AddPoint(angle, ws, bs, sail);
  }
  // AddPoint raises the flag while loading, so it is lowered last; from then on it tells of
  // changes made since the load.
  fChanged = false;
}

bool TMyPolarDatabaseCalculator::AddPoint(int32_t aWindAngle, double aWindSpeed, double aBoatSpeed,
                                          int32_t aSailNumber) {
  TPolarLine* line = nullptr;
  // Wind speeds within 0.02 share a line, and the line keeps its own value: a point at 10.01 joins
  // an existing 10.00 line.
  for (int i = 0; i < fPolarLines.Count() && !line; ++i)
    if (std::fabs(fPolarLines.Line(i)->WindSpeed - aWindSpeed) <= 0.02) line = fPolarLines.Line(i);
  if (!line) {
    const int ix = fPolarLines.AddLineOrdenada(std::make_unique<TPolarLine>(aWindSpeed));
    line = fPolarLines.Line(ix);
  }
  for (int i = 0; i < line->Count(); ++i) {
    TPolarLinePt& pt = (*line)[i];
    if (pt.WindAngle != aWindAngle) continue;
    // The sail number must change together with the speed it belongs to. The point count stays, as
    // no point is added, so the maximum is updated here instead of through NotePoint. An equal or
    // slower speed changes nothing.
    if (aBoatSpeed > pt.BoatSpeed) {
      pt.BoatSpeed = aBoatSpeed;
      pt.SailNumber = aSailNumber;
      fChanged = true;
      if (aBoatSpeed > fMaxBoatspeed) fMaxBoatspeed = aBoatSpeed;
    }
    return false;
  }
  const int ix = line->AddOrdenado({aWindAngle, aBoatSpeed, aSailNumber});
  NotePoint((*line)[ix]);
  fChanged = true;
  return true;
}

// The layout is the one LoadFromSL reads back: four fields per point, and header lines that its
// '#' test skips.
std::vector<std::string> TMyPolarDatabaseCalculator::SaveToSL() const {
  std::vector<std::string> sl = {"# MyPolars.cvs - Polar chart points database. Format:",
                                 "# WindAngle;WindSpeed;BoatSpeed;SailNumber"};
  for (int i = 0; i < fPolarLines.Count(); ++i) {
    const TPolarLine& line = *fPolarLines.Line(i);
    for (const TPolarLinePt& pt : line.Points())
      sl.push_back(std::to_string(pt.WindAngle) + ";" + FormatFloat(line.WindSpeed, 3) + ";" +
                   FormatFloat(pt.BoatSpeed, 3) + ";" + std::to_string(pt.SailNumber) + ";");
  }
  return sl;
}

bool TMyPolarDatabaseCalculator::SaveToFile(const std::string& aFilename) const {
  std::ofstream out(aFilename, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const std::string& line : SaveToSL()) out << line << "\n";
  return static_cast<bool>(out);
}
