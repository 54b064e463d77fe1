#pragma once
// Wind cube files on disk: the text form (first line "grib>") or FWF (first bytes "FWF").

#include <memory>
#include <string>
#include <vector>

#include "wind/wind_cube.h"

// Lines of a text as a string list holds them: split at CR LF, LF or CR; a final line break
// does not add an empty line.
std::vector<std::string> SplitTextLines(const std::string& aText);
std::string JoinTextLines(const std::vector<std::string>& aLines);

// Reads either form. Throws EInOutError when the file cannot be read, EFormatError
// "<file>: invalid wind cube text: <what>" for a text the reader refuses, "<file>: invalid FWF
// file format..." for FWF.
std::unique_ptr<TWindCube> LoadWindCubeFile(const std::string& aFilename);
// Writes the whole cube in the text form; throws EInOutError.
void SaveWindCubeText(TWindCube& aCube, const std::string& aFilename);
