#pragma once
// A small INI text store for the regatta settings and the server's key file: "[section]" lines,
// "name=value" lines, ";" or "#" comments. Names and values are read trimmed (a hand-edited
// "host = localhost" means "localhost"); a backslash, CR, LF, tab and a blank at either end of a
// value are written as escapes (\\ \r \n \t \s) so that every saved value reads back exactly.
// Files are written with mode 0600 and replaced atomically.

#include <map>
#include <string>
#include <utility>
#include <vector>

class TIniText {
 public:
  void Set(const std::string& section, const std::string& name, const std::string& value);
  // The value, or fallback when the section or name is missing. Names compare exactly.
  std::string Get(const std::string& section, const std::string& name,
                  const std::string& fallback = "") const;
  bool Has(const std::string& section, const std::string& name) const;

  std::string ToText() const;
  // EFormatError naming the line number when a line is neither blank, comment, section nor
  // name=value, or a value holds a broken escape.
  void FromText(const std::string& text);

  // EInOutError when the file cannot be read / written.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  // Sections in first-set order, names in first-set order within them.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> fSections;
};
