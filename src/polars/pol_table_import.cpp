/*
 * Turns tab- or blank-separated polar text into the lines of a sail, and cuts text holding several
 * tables into named pieces. Rows are checked while they build local lines, and the sail is touched
 * only once the whole table has passed, so a refused table leaves its old lines in place.
 * SplitPolTables only sorts lines into tables; each piece still needs ImportPolTable to be checked
 * and stored.
 */
#include "polars/pol_table_import.h"

#include <cmath>
#include <fstream>

#include "polars/polar_helpers.h"
#include "polars/zel_sail_polars.h"
#include "util/errors.h"
#include "util/number_format.h"

namespace {
// Cells of one row: split at single tabs when the row has any (an empty cell stays empty),
// else at runs of blanks.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  if (row.find('\t') != std::string::npos) {
    size_t start = 0;
    while (true) {
      const size_t tab = row.find('\t', start);
      // Empty cells are kept so later speeds stay in their column: 40, two tabs and 5.2 give "40",
      // "" and "5.2".
      cells.push_back(Trim(row.substr(start, tab == std::string::npos ? tab : tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
  } else {
    size_t i = 0;
    while (i < row.size()) {
      while (i < row.size() && (row[i] == ' ' || row[i] == '\r')) ++i;
      const size_t start = i;
      while (i < row.size() && row[i] != ' ' && row[i] != '\r') ++i;
      if (i > start) cells.push_back(row.substr(start, i - start));
    }
  }
  return cells;
}

std::string JoinForCheck(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l;
  return all;
}

// Numbers count from 1 and include comments and blank lines of the list passed in, so for a split
// table they are relative to that table.
[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw EFormatError("line " + std::to_string(line) + ": " + what);
}
}  // namespace

void ImportPolTable(const std::vector<std::string>& aLines, TZelSailPolars& aSail) {
  std::vector<double> speeds;
  std::vector<std::unique_ptr<TPolarLine>> lines;
  bool header = true;
  // Starting at -1 lets 0 pass as the first angle, and a value still negative at the end means no
  // angle row was read.
  int lastAngle = -1;
  for (size_t n = 0; n < aLines.size(); ++n) {
    const std::string row = Trim(aLines[n]);
    if (row.empty() || row[0] == '#' || row[0] == '!') continue;
    const std::vector<std::string> cells = Cells(row);
    if (header) {
      for (size_t j = 1; j < cells.size(); ++j) {
        double ws;
        if (!TryStrToFloat(cells[j], ws) || ws < 0 || ws > kMaxPolarWindSpeed)
          Fail(n + 1, "not a wind speed in 0..100: \"" + cells[j] + "\"");
        if (lines.size() >= size_t(kMaxPolarWindSpeeds))
          Fail(n + 1, "more than " + std::to_string(kMaxPolarWindSpeeds) + " wind speeds");
        // Equal speeds are refused too, so each column has its own line.
        if (!lines.empty() && ws <= lines.back()->WindSpeed)
          Fail(n + 1, "wind speeds must increase");
        lines.push_back(std::make_unique<TPolarLine>(ws));
        lines.back()->Color = PolarLineColor(ws);
      }
      if (lines.empty()) Fail(n + 1, "no wind speeds in the first row");
      header = false;
      continue;
    }
    double angle;
    // The truncation test accepts 45.0 but refuses 45.5, since points store whole degrees.
    if (!TryStrToFloat(cells[0], angle) || angle != std::trunc(angle) || angle < 0 || angle > 180)
      Fail(n + 1, "not a wind angle in 0..180: \"" + cells[0] + "\"");
    if (angle <= lastAngle) Fail(n + 1, "wind angles must increase");
    lastAngle = static_cast<int>(angle);
    // One angle plus one speed per line: three wind speeds need four cells. This also keeps
    // lines[j - 1] in range below.
    if (cells.size() != lines.size() + 1)
      Fail(n + 1, std::to_string(cells.size() - 1) + " boat speeds for " +
                      std::to_string(lines.size()) + " wind speeds");
    for (size_t j = 1; j < cells.size(); ++j) {
      double bs;
      if (!TryStrToFloat(cells[j], bs) || bs < 0 || bs > kMaxPolarBoatSpeed)
        Fail(n + 1, "not a boat speed in 0..100: \"" + cells[j] + "\"");
      lines[j - 1]->Add({lastAngle, bs, aSail.SailNumber});
    }
  }
  if (header) throw EFormatError("no polar table");
  if (lastAngle < 0) throw EFormatError("no wind angles in the polar table");
  // The old lines go only now, after the last check that can refuse the table.
  aSail.ClearLines();
  for (auto& line : lines) aSail.AddLineOrdered(std::move(line));
  aSail.fPointsChanged = true;
}

std::vector<std::string> ReadPolFile(const std::string& aFilename) {
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file " + aFilename);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ImportPolFile(const std::string& aFilename, TZelSailPolars& aSail) {
  ImportPolTable(ReadPolFile(aFilename), aSail);
}

std::vector<TNamedPolTable> SplitPolTables(const std::vector<std::string>& aLines) {
  std::vector<TNamedPolTable> tables;
  // A "# name" line starts a table when the next non-empty line is a header, not a comment.
  for (const std::string& raw : aLines) {
    const std::string row = Trim(raw);
    if (row.size() > 1 && row[0] == '#') {
      const std::string name = Trim(row.substr(1));
      // A name following a table's lines opens a new table, while consecutive '#' lines just
      // rename the pending one, so the last before the rows wins: "# A", "# B", then rows gives a
      // table named B.
      if (tables.empty() || !tables.back().lines.empty())
        tables.push_back({name, {}});
      else
        tables.back().name = name;
      continue;
    }
    if (row.empty()) {
      if (!tables.empty()) tables.back().lines.push_back(raw);
      continue;
    }
    // Rows ahead of any '#' line go into a table with an empty name.
    if (tables.empty()) tables.push_back({"", {}});
    tables.back().lines.push_back(raw);
  }
  // Comment lines that name nothing (no table after them) are dropped.
  while (!tables.empty() && Trim(JoinForCheck(tables.back().lines)).empty()) tables.pop_back();
  return tables;
}
