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
// Reads the file (EInOutError when it cannot be read) and imports it.
void ImportPolFile(const std::string& aFilename, TZelSailPolars& aSail);
