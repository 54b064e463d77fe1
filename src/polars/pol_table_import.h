#pragma once
// Import of the polar tables other routing tools exchange (".pol"): tab- or blank-separated
// text, first row the true wind speeds (knots), first column the true wind angles (degrees),
// top-left cell ignored, every other cell the boat speed in knots. Lines starting with "#" or
// "!" are comments.

#include <string>
#include <vector>

class TZelSailPolars;

// Replaces the sail's lines with the table. Throws EFormatError "line N: ..." for a cell that is
// not a number, a missing cell, an angle outside 0..180 or angles that do not increase.
void ImportPolTable(const std::vector<std::string>& aLines, TZelSailPolars& aSail);
// A file may hold several tables, each after a line "# name" (the simulator's sweep writes one
// per sail): the tables with their names, in file order; one unnamed table when there are no
// such lines.
struct TNamedPolTable {
  std::string name;
  std::vector<std::string> lines;
};
std::vector<TNamedPolTable> SplitPolTables(const std::vector<std::string>& aLines);
// Reads a file's lines; EInOutError when it cannot be read.
std::vector<std::string> ReadPolFile(const std::string& aFilename);
// Reads the file and imports it as one table.
void ImportPolFile(const std::string& aFilename, TZelSailPolars& aSail);
