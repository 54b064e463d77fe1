/*
 * Computes boat speeds for one sail from its list of polar lines, and reads, writes, copies and
 * merges that list. Speed queries end in SailCalcBoatSpeedZ, which picks the lines around the wind
 * speed and blends or scales them; BuildInterpolatedLine uses it to make cached lines, and
 * MergeFrom to compare two sails. The course operations find a line and pass it to the shared line
 * algorithms. Cached lines sit in the same list as loaded ones, marked by bInterpolationCache, and
 * the text output leaves them out.
 */
#include "polars/zel_sail_polars.h"

#include <cmath>
#include <fstream>

#include "polars/polar_helpers.h"
#include "util/angles.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/str_token.h"

void TZelSailPolars::ClearLines() {
  // Frees the line objects, so pointers obtained from Line, FindLine or FindAddLine must not be
  // used afterwards.
  fLines.Clear();
  fPointsChanged = false;
}

TPolarLine* TZelSailPolars::FindAddLine(double ws) {
  if (!fInterpolateBetweenLines) return fLines.FindLine(ws, true);
  bool above;
  TPolarLine* line = fLines.FindExactOrAbove(ws, above);
  // With lines at 10 and 20 kn, a wind of 15 builds a line from the one at 20, and a wind of 5
  // builds one from the line at 10. At 25 nothing lies above, so the 20 kn line itself is
  // returned.
  if (line && above) return BuildInterpolatedLine(*line, ws);
  return line;
}

TPolarLine* TZelSailPolars::BuildInterpolatedLine(const TPolarLine& aTemplate, double ws) {
  auto line = std::make_unique<TPolarLine>(ws);
  line->bInterpolationCache = true;
  line->Color = PolarLineColor(ws);
  for (const TPolarLinePt& pt : aTemplate.Points()) {
    bool zz;
    int32_t sail = 0;
    // Zigzag is off so that the points hold directly sailed speeds; otherwise angles below 38
    // would store tacking speeds as if the boat could sail them.
    const double speed = SailCalcBoatSpeedZ(pt.WindAngle, ws, false, zz, sail);
    line->Add({pt.WindAngle, speed, sail});
  }
  // Inserted only when complete, so the unfinished line cannot be found by the speed lookups that
  // fill it. The list owns it from here on.
  const int ix = fLines.AddLineOrdenada(std::move(line));
  return fLines.Line(ix);
}

bool TZelSailPolars::CalcVMC(int32_t aWindDir, double ws, int32_t aCourseToDestination,
                             double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) const {
  // FindLine inserts nothing, which keeps this method const. In a wind below the lowest line it
  // finds no line, and the calculation returns false.
  return CalcVMCOnLine(fLines.FindLine(ws, true), aWindDir, aCourseToDestination, aBestBoatSpeed,
                       aBestBoatCourse, aVMC);
}

int32_t TZelSailPolars::WindAngleFormMaximumSpeed(double ws) const {
  return WindAngleForMaximumSpeedOnLine(fLines.FindLine(ws, true));
}

bool TZelSailPolars::CalcVMCSensibilityAnalysis(int32_t aWindDir, double ws,
                                                int32_t aCourseToDestination, double aVMCMin,
                                                TVMCSensibilityList& PtList) {
  // May add a cached line to the list, so it must not run while another thread reads this sail.
  return CalcVMCSensibilityOnLine(FindAddLine(ws), aWindDir, aCourseToDestination, aVMCMin, PtList);
}

void TZelSailPolars::SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const {
  SnapCourseOnFirstLine(fLines, aWindDir, aCourse);
}

double TZelSailPolars::SailCalcBoatSpeed(int32_t aWindAngle, double ws, bool& bZigZagMode,
                                         int32_t& aSailNumber) const {
  return SailCalcBoatSpeedZ(aWindAngle, ws, fAutoZigZag, bZigZagMode, aSailNumber);
}

double TZelSailPolars::SailCalcBoatSpeedZ(int32_t aWindAngle, double ws, bool zigzag,
                                          bool& bZigZagMode, int32_t& aSailNumber) const {
  bZigZagMode = false;
  aSailNumber = -1;
  if (zigzag && aWindAngle < kSailZigZagAngle) {
    // Closer to the wind the boat tacks at 38 degrees; this is its speed made good.
    bool unused;
    // The inner call is at exactly 38, which fails the test above, so the recursion stops after
    // one level. It reports no zigzag, hence the separate flag, with the true value set
    // afterwards.
    const double s = SailCalcBoatSpeedZ(kSailZigZagAngle, ws, zigzag, unused, aSailNumber);
    bZigZagMode = true;
    // At 20 degrees this gives cos(18), about 0.951, times the speed at 38.
    return DegCos(static_cast<double>(kSailZigZagAngle) - aWindAngle) * s;
  }
  TPolarLine* lo = fLines.FindLine(ws, true);
  TPolarLine* hi = fLines.FindLine(ws, false);
  if (lo && hi) {
    double result = lo->WindAngle2BoatSpeed(aWindAngle, aSailNumber);
    if (lo != hi && fInterpolateBetweenLines) {
      // Passes the same aSailNumber again, so the sail reported by the upper line replaces that of
      // the lower one.
      const double h = hi->WindAngle2BoatSpeed(aWindAngle, aSailNumber);
      // Guards the division. Example: 6 kn on the 10 kn line and 8 kn on the 20 kn line give 6 + 2
      // * 5 / 10 = 7 kn in a wind of 15. Above the highest line lo and hi are the same, so the
      // speed stays constant.
      if (hi->WindSpeed != lo->WindSpeed)
        result += (h - result) * (ws - lo->WindSpeed) / (hi->WindSpeed - lo->WindSpeed);
    }
    return result;
  }
  if (hi) {
    // Below the lowest line the speed is proportional to the wind.
    double result = hi->WindAngle2BoatSpeed(aWindAngle, aSailNumber);
    // With the lowest line at 10 kn giving 6 kn, a wind of 5 gives 3 kn.
    if (hi->WindSpeed > 0) result *= ws / hi->WindSpeed;
    return result;
  }
  return 0.0;
}

std::unique_ptr<TZelSailPolars> TZelSailPolars::Clone() const {
  auto sail = std::make_unique<TZelSailPolars>(fParentDB);
  sail->SailNumber = SailNumber;
  sail->Sailname = Sailname;
  sail->SailIconIndex = SailIconIndex;
  sail->BMPname = BMPname;
  sail->fAutoZigZag = fAutoZigZag;
  sail->CopyLinesFrom(*this);
  return sail;
}

void TZelSailPolars::CopyLinesFrom(const TZelSailPolars& aSail) {
  // Clears before copying, so aSail must be a different object. The lines are cloned, and later
  // edits to one sail do not reach the other.
  ClearLines();
  for (int i = 0; i < aSail.Count(); ++i) fLines.Append(aSail.Line(i)->Clone());
}

bool TZelSailPolars::MergeFrom(const TZelSailPolars& other, int* aChanged) {
  int changed = 0;
  for (int i = 0; i < fLines.Count(); ++i) {
    TPolarLine& line = *fLines.Line(i);
    for (int j = 0; j < line.Count(); ++j) {
      TPolarLinePt& pt = line[j];
      bool zz;
      int32_t sail = 0;
      // Asks the other sail at this sail's own wind speeds and angles, so the grid here never
      // grows. Zigzag is off to keep tacking speeds out of the stored points.
      const double s = other.SailCalcBoatSpeedZ(pt.WindAngle, line.WindSpeed, false, zz, sail);
      // On equal speeds the point keeps its present sail number.
      if (s > pt.BoatSpeed) {
        pt.BoatSpeed = s;
        pt.SailNumber = sail;
        ++changed;
      }
    }
  }
  if (aChanged) *aChanged = changed;
  return changed > 0;
}

void TZelSailPolars::LoadFromSL(const std::vector<std::string>& aSL) {
  // The old table goes before the text is checked, so after a throw the sail holds only what was
  // read up to the bad field.
  ClearLines();
  // Column j of a row belongs to lines[j - 1]. The pointers are not owning; fLines keeps the
  // objects.
  std::vector<TPolarLine*> lines;
  TStringTokenizer tok("", ";");
  for (size_t i = 0; i < aSL.size(); ++i) {
    const std::string row = Trim(aSL[i]);
    if (row.empty()) continue;
    tok.SetStr(row);
    if (i == 0) {
      // Header: the wind speeds. Only the empty field after a trailing ";" is skipped: a field
      // that is no number would shift every later column onto the wrong wind speed.
      for (int j = 1; j < tok.Count(); ++j) {
        double ws;
        if (j == tok.Count() - 1 && Trim(tok.GetItem(j)).empty()) continue;
        if (!TryStrToFloat(tok.GetItem(j), ws))
          throw EFormatError("invalid windspeed: \"" + tok.GetItem(j) + "\"");
        if (ws < 0 || ws > kMaxPolarWindSpeed)
          throw EFormatError("wind speed out of range 0..100: " + tok.GetItem(j));
        // Append does not sort, and the lookups rely on ascending wind speeds, so a header such as
        // "0;6;10;8" is rejected at 8.
        if (!lines.empty() && ws <= lines.back()->WindSpeed)
          throw EFormatError("wind speeds must increase: " + tok.GetItem(j));
        if (lines.size() >= size_t(kMaxPolarWindSpeeds))
          throw EFormatError("more than " + std::to_string(kMaxPolarWindSpeeds) + " wind speeds");
        auto line = std::make_unique<TPolarLine>(ws);
        line->Color = PolarLineColor(ws);
        lines.push_back(fLines.Append(std::move(line)));
      }
      continue;
    }
    int angle;
    if (!TryStrToInt(tok.GetItem(0), angle))
      throw EFormatError("invalid windangle: " + tok.GetItem(0));
    if (angle < 0 || angle > 180) throw EFormatError("windangle out of range 0..180: " + tok.GetItem(0));
    for (int j = 1; j < tok.Count(); ++j) {
      const std::string& field = tok.GetItem(j);
      // An empty field ends the row, so the remaining lines get no point at this angle.
      if (Trim(field).empty()) break;
      // Fields beyond the last header wind speed are skipped before they are parsed, so their
      // content cannot raise an error.
      if (j - 1 >= static_cast<int>(lines.size())) continue;
      double speed;
      // Anything after ":" is a sail id, read and ignored: the points belong to this sail.
      if (!TryStrToFloat(field.substr(0, field.find(':')), speed))
        throw EFormatError("invalid boatspeed: " + field);
      if (speed < 0 || speed > kMaxPolarBoatSpeed)
        throw EFormatError("boatspeed out of range 0..100: " + field);
      // With the header "0;6;10;", the row "40;5.1;6.2:4;" adds 5.1 kn to the 6 kn line and 6.2 kn
      // to the 10 kn line, both at 40 degrees. Add does not sort, so rows must come in ascending
      // angle.
      lines[j - 1]->Add({angle, speed, SailNumber});
    }
  }
}

void TZelSailPolars::LoadFromCSV(const std::string& aFilename) {
  std::ifstream in(aFilename, std::ios::binary);
  // Thrown before LoadFromSL runs, so a file that cannot be opened leaves the present table
  // untouched.
  if (!in) throw EInOutError("Cannot open file " + aFilename);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  LoadFromSL(lines);
}

std::string TZelSailPolars::GetPtsLineHeader() const {
  // The leading 0 fills the angle column. Lines at 6 and 10 kn give "0;6;10;", and cached lines
  // are skipped just as in SaveToSL, so header and columns match.
  std::string header = "0;";
  for (int i = 0; i < fLines.Count(); ++i) {
    if (fLines.Line(i)->bInterpolationCache) continue;
    header += FloatToStr(fLines.Line(i)->WindSpeed) + ";";
  }
  return header;
}

void TZelSailPolars::SaveToSL(std::vector<std::string>& aSL, bool bSaveSailID) const {
  // Lines cached by interpolation are derived data and stay out of the file.
  std::vector<const TPolarLine*> lines;
  for (int i = 0; i < fLines.Count(); ++i)
    if (!fLines.Line(i)->bInterpolationCache) lines.push_back(fLines.Line(i));
  if (lines.empty()) return;
  aSL.push_back(GetPtsLineHeader());
  // The first line supplies the angle of each row, and the others are read at the same index. The
  // lines must therefore share their angles in the same order.
  const TPolarLine& first = *lines[0];
  for (int p = 0; p < first.Count(); ++p) {
    std::string row = std::to_string(first[p].WindAngle) + ";";
    for (const TPolarLine* line : lines) {
      // A shorter line ends the row, as an empty field does for the reader.
      if (p >= line->Count()) break;
      const TPolarLinePt& pt = (*line)[p];
      row += FormatFloat(pt.BoatSpeed, 2);
      if (bSaveSailID && pt.SailNumber != 0) row += ":" + std::to_string(pt.SailNumber);
      row += ";";
    }
    aSL.push_back(row);
  }
}

void TZelSailPolars::SaveToCSV(const std::string& aFilename, bool bSaveSailID) const {
  std::vector<std::string> sl;
  SaveToSL(sl, bSaveSailID);
  std::ofstream out(aFilename, std::ios::binary | std::ios::trunc);
  for (const std::string& line : sl) out << line << "\n";
  // Tested after all rows are written, so both a failed open and a failed write seen by then are
  // reported.
  if (!out) throw EInOutError("Cannot write file " + aFilename);
}
