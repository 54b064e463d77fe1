#include "regatta/ini_text.h"

#include <fstream>
#include <sstream>

#include "util/errors.h"
#include "util/number_format.h"
#include "util/replace_file.h"

namespace {

std::string Escape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    const bool atEnd = i == 0 || i + 1 == v.size();
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == ' ' && atEnd)
      out += "\\s";
    else
      out.push_back(c);
  }
  return out;
}

bool Unescape(const std::string& v, std::string& out) {
  out.clear();
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\') {
      out.push_back(v[i]);
      continue;
    }
    if (++i >= v.size()) return false;
    switch (v[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 's':
        out.push_back(' ');
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

void TIniText::Set(const std::string& section, const std::string& name, const std::string& value) {
  for (auto& [sec, entries] : fSections) {
    if (sec != section) continue;
    for (auto& [n, v] : entries)
      if (n == name) {
        v = value;
        return;
      }
    entries.emplace_back(name, value);
    return;
  }
  fSections.push_back({section, {{name, value}}});
}

std::string TIniText::Get(const std::string& section, const std::string& name,
                          const std::string& fallback) const {
  for (const auto& [sec, entries] : fSections)
    if (sec == section)
      for (const auto& [n, v] : entries)
        if (n == name) return v;
  return fallback;
}

bool TIniText::Has(const std::string& section, const std::string& name) const {
  for (const auto& [sec, entries] : fSections)
    if (sec == section)
      for (const auto& [n, v] : entries)
        if (n == name) return true;
  return false;
}

std::string TIniText::ToText() const {
  std::string out;
  for (const auto& [sec, entries] : fSections) {
    out += "[" + sec + "]\n";
    for (const auto& [n, v] : entries) out += n + "=" + Escape(v) + "\n";
    out += "\n";
  }
  return out;
}

void TIniText::FromText(const std::string& text) {
  fSections.clear();
  std::istringstream in(text);
  std::string line, section;
  int lineNo = 0;
  bool inSection = false;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      section = Trim(t.substr(1, t.size() - 2));
      inSection = true;
      continue;
    }
    const size_t eq = line.find('=');
    std::string value;
    if (!inSection || eq == std::string::npos || Trim(line.substr(0, eq)).empty() ||
        !Unescape(Trim(line.substr(eq + 1)), value))
      throw EFormatError("Invalid line " + std::to_string(lineNo) + " in settings file");
    Set(section, Trim(line.substr(0, eq)), value);
  }
}

void TIniText::LoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw EInOutError("Cannot read " + path);
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) throw EInOutError("Cannot read " + path);
  FromText(ss.str());
}

void TIniText::SaveToFile(const std::string& path) const {
  // Mode 0600: the secrets are never readable by others.
  int err = 0;
  if (!ReplaceFileContents(path, ToText(), 0600, err, TFileModeRule::Exactly)) throw EInOutError("Cannot write " + path);
}
