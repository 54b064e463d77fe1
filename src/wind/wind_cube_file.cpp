#include "wind/wind_cube_file.h"

#include <fstream>
#include <sstream>

#include "util/errors.h"

std::vector<std::string> SplitTextLines(const std::string& aText) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < aText.size(); ++i) {
    if (aText[i] != '\n' && aText[i] != '\r') continue;
    lines.push_back(aText.substr(start, i - start));
    if (aText[i] == '\r' && i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < aText.size()) lines.push_back(aText.substr(start));
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& aLines) {
  std::string text;
  for (const std::string& line : aLines) text += line + "\n";
  return text;
}

std::unique_ptr<TWindCube> LoadWindCubeFile(const std::string& aFilename) {
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) throw EInOutError("Cannot open file " + aFilename);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  if (bytes.compare(0, 3, "FWF") == 0) {
    try {
      return TWindCube::WindCubeFromFWFBytes(bytes);
    } catch (const EFormatError& e) {
      throw EFormatError(aFilename + ": " + e.Message());
    }
  }
  std::string why;
  auto cube = TWindCube::WindCubeFromSL(SplitTextLines(bytes), &why);
  if (!cube) throw EFormatError(aFilename + ": invalid wind cube text: " + why);
  return cube;
}

void SaveWindCubeText(TWindCube& aCube, const std::string& aFilename) {
  std::vector<std::string> lines;
  aCube.SaveToStringList(lines);
  std::ofstream out(aFilename, std::ios::binary | std::ios::trunc);
  out << JoinTextLines(lines);
  out.flush();
  if (!out) throw EInOutError("Cannot write file " + aFilename);
}
