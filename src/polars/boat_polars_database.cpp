#include "polars/boat_polars_database.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "polars/sail_names.h"
#include "util/errors.h"
#include "util/number_format.h"

TBoatPolarsDatabase::TBoatPolarsDatabase()
    : TPolarSourceBase("none"), fMergedSail(std::make_unique<TZelSailPolars>(this)) {
  fMergedSail->SailNumber = 255;
  fMergedSail->Sailname = "[Merged]";
  fMergedSail->ReadOnly = true;
}

TBoatPolarsDatabase::~TBoatPolarsDatabase() = default;

double TBoatPolarsDatabase::CalcBoatSpeed(int32_t aWindAngle, double aWindSpeed, bool& bZigZagMode,
                                          int32_t& aSailNumber) const {
  double best = 0.0;
  for (size_t i = 0; i < fSailPolars.size(); ++i) {
    bool zz;
    int32_t sail;
    const double s = fSailPolars[i]->SailCalcBoatSpeed(aWindAngle, aWindSpeed, zz, sail);
    if (i == 0 || s > best) {
      best = s;
      bZigZagMode = zz;
      aSailNumber = sail;
    }
  }
  return best;
}

double TBoatPolarsDatabase::CalcBoatSpeedWithSail(int32_t aWindAngle, double aWindSpeed,
                                                  int32_t aSailNumber, bool& bZigZagMode,
                                                  bool& bSubOptimalSail) const {
  bSubOptimalSail = false;
  const TZelSailPolars* own = ID2SailPolars(aSailNumber);
  if (!own) return 0.0;
  int32_t sail;
  const double speed = own->SailCalcBoatSpeed(aWindAngle, aWindSpeed, bZigZagMode, sail);
  for (const auto& other : fSailPolars) {
    if (other->SailNumber == aSailNumber) continue;
    bool zz;
    if (other->SailCalcBoatSpeed(aWindAngle, aWindSpeed, zz, sail) > speed) {
      bSubOptimalSail = true;
      break;
    }
  }
  return speed;
}

bool TBoatPolarsDatabase::CalcVMC(int32_t aWindDir, double aWindSpeed, int32_t aCourseToDestination,
                                  double& aBestBoatSpeed, double& aBestBoatCourse, double& aVMC) {
  return fMergedSail->CalcVMC(aWindDir, aWindSpeed, aCourseToDestination, aBestBoatSpeed,
                              aBestBoatCourse, aVMC);
}

bool TBoatPolarsDatabase::CalcVMCSensibilityAnalysis(int32_t aWindDir, double aWindSpeed,
                                                     int32_t aCourseToDestination, double aVMCMin,
                                                     TVMCSensibilityList& PtList) {
  return fMergedSail->CalcVMCSensibilityAnalysis(aWindDir, aWindSpeed, aCourseToDestination,
                                                 aVMCMin, PtList);
}

void TBoatPolarsDatabase::SnapCourseToPolarVertice(int32_t aWindDir, int32_t& aCourse) const {
  fMergedSail->SnapCourseToPolarVertice(aWindDir, aCourse);
}

double TBoatPolarsDatabase::getMaxBoatspeed() const {
  double best = 0.0;
  for (const auto& sail : fSailPolars) best = std::max(best, sail->GetMaxBoatSpeed());
  return best;
}

TPolarLine* TBoatPolarsDatabase::FindAddLine(double aWindSpeed) {
  return fMergedSail->FindAddLine(aWindSpeed);
}

TPolarLine* TBoatPolarsDatabase::FindLine(double aWindSpeed, bool bLinhaAbaixo) const {
  return fMergedSail->FindLine(aWindSpeed, bLinhaAbaixo);
}

TPolarLine* TBoatPolarsDatabase::FindLineWithsail(double aWindSpeed, int32_t aSailNumber,
                                                  bool bLinhaAbaixo) const {
  TZelSailPolars* sail = ID2SailPolars(aSailNumber);
  return sail ? sail->FindLine(aWindSpeed, bLinhaAbaixo) : nullptr;
}

std::string TBoatPolarsDatabase::SailNumber2SailName(int32_t aSailNumber) const {
  TZelSailPolars* sail = ID2SailPolars(aSailNumber);
  return sail ? sail->Sailname : "?";
}

int32_t TBoatPolarsDatabase::SailNumber2IconIndex(int32_t aSailNumber) const {
  TZelSailPolars* sail = ID2SailPolars(aSailNumber);
  if (sail && sail->SailIconIndex >= 0) return sail->SailIconIndex;
  return DefaultSailNumber2IconIndex(aSailNumber);
}

int32_t TBoatPolarsDatabase::IconIndex2SailNumber(int32_t aIconIndex) const {
  for (const auto& sail : fSailPolars)
    if (sail->SailIconIndex == aIconIndex) return sail->SailNumber;
  return DefaultIconIndex2SailNumber(aIconIndex);
}

int32_t TBoatPolarsDatabase::WindAngleForMaximumSpeed(double aWindSpeed) {
  return fMergedSail->WindAngleFormMaximumSpeed(aWindSpeed);
}

void TBoatPolarsDatabase::ClearInterpolatedLines() { fMergedSail->ClearInterpolatedLines(); }

void TBoatPolarsDatabase::SetAutoZigZag(bool bZigzag) {
  if (bZigzag == fAutoZigZag) return;
  fAutoZigZag = bZigzag;
  // The merged sail keeps its own switch.
  for (auto& sail : fSailPolars) sail->fAutoZigZag = bZigzag;
}

void TBoatPolarsDatabase::SetInterpolateBetweenLines(bool bInterpolate) {
  if (bInterpolate == fInterpolateBetweenLines) return;
  fInterpolateBetweenLines = bInterpolate;
  for (auto& sail : fSailPolars) sail->fInterpolateBetweenLines = bInterpolate;
}

TZelSailPolars* TBoatPolarsDatabase::AddSail(std::unique_ptr<TZelSailPolars> aSail) {
  fSailPolars.push_back(std::move(aSail));
  return fSailPolars.back().get();
}

TZelSailPolars* TBoatPolarsDatabase::NewSail() {
  return AddSail(std::make_unique<TZelSailPolars>(this));
}

TZelSailPolars* TBoatPolarsDatabase::ID2SailPolars(int32_t aId) const {
  for (const auto& sail : fSailPolars)
    if (sail->SailNumber == aId) return sail.get();
  return nullptr;
}

void TBoatPolarsDatabase::ClearSails() { fSailPolars.clear(); }

void TBoatPolarsDatabase::ClearDatabase() {
  ClearSails();
  fMergedSail->ClearLines();
}

void TBoatPolarsDatabase::UpdateMergedSail() {
  if (fSailPolars.empty()) {
    // No sails, no merged speeds: a merged sail left from an earlier boat would answer VMC
    // questions with that boat's numbers.
    fMergedSail->ClearLines();
    return;
  }
  fMergedSail->CopyLinesFrom(*fSailPolars[0]);
  for (size_t i = 1; i < fSailPolars.size(); ++i) fMergedSail->MergeFrom(*fSailPolars[i]);
}

std::shared_ptr<TBoatPolarsDatabase> TBoatPolarsDatabase::CloneDatabase() const {
  auto db = std::make_shared<TBoatPolarsDatabase>();
  db->fBoatname = fBoatname;
  db->fTackPenaltySeconds = fTackPenaltySeconds;
  db->fGybePenaltySeconds = fGybePenaltySeconds;
  db->fChanged = fChanged;
  db->fAutoZigZag = fAutoZigZag;
  db->fInterpolateBetweenLines = fInterpolateBetweenLines;
  db->fPolarDBDescription = fPolarDBDescription;
  auto copySail = [&](const TZelSailPolars& from, TZelSailPolars& to) {
    to.SailNumber = from.SailNumber;
    to.Sailname = from.Sailname;
    to.SailIconIndex = from.SailIconIndex;
    to.BMPname = from.BMPname;
    to.fAutoZigZag = from.fAutoZigZag;
    to.fInterpolateBetweenLines = from.fInterpolateBetweenLines;
    to.ReadOnly = from.ReadOnly;
    to.SetVisible(from.Visible());
    to.CopyLinesFrom(from);
  };
  for (const auto& sail : fSailPolars) copySail(*sail, *db->NewSail());
  copySail(*fMergedSail, *db->fMergedSail);
  return db;
}

void TBoatPolarsDatabase::SetBoatname(const std::string& aName) {
  if (aName == fBoatname) return;
  fBoatname = aName;
  fChanged = true;
}

namespace {
// The element's whole text content (its text and that of every element inside it).
void AppendText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      out += child.value();
    else if (child.type() == pugi::node_element)
      AppendText(child, out);
  }
}

bool XmlBool(const pugi::xml_attribute& a) {
  if (!a) return true;
  const std::string v = Trim(a.value());
  if (SameText(v, "0") || SameText(v, "false")) return false;
  return true;  // "-1", "1", "true" and anything unreadable
}

int XmlInt(const pugi::xml_attribute& a, int fallback) {
  return a ? StrToIntDef(a.value(), fallback) : fallback;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Attribute values are quoted with '"': the characters that would end or break them are
// written as entities so that any boat or sail name reads back as it was.
std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
}  // namespace

bool TBoatPolarsDatabase::Refuse(const std::string& aWhat) {
  fLastError = aWhat;
  return false;
}

bool TBoatPolarsDatabase::ParseXML(const std::string& aText) {
  ClearSails();
  UpdateMergedSail();  // a refused file must not leave the last boat's merged speeds
  fChanged = false;
  fLastError.clear();
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(aText.data(), aText.size(), pugi::parse_default);
  if (!parsed) return Refuse(std::string("not valid XML: ") + parsed.description());
  pugi::xml_node root = doc.document_element();
  if (!root) return Refuse("no document element");
  if (std::string(root.name()) != "polars")
    return Refuse("root element is <" + std::string(root.name()) + ">, not <polars>");
  pugi::xml_node sails = root.child("sails");
  if (!sails.child("sail")) return Refuse("holds no sails");
  fBoatname = root.attribute("boatname").value();
  fTackPenaltySeconds = fGybePenaltySeconds = -1.0;
  for (auto [name, field] : {std::pair{"tackpenalty", &fTackPenaltySeconds},
                             std::pair{"gybepenalty", &fGybePenaltySeconds}}) {
    const pugi::xml_attribute a = root.attribute(name);
    if (!a) continue;
    double seconds = 0.0;
    if (!TryStrToFloat(Trim(a.value()), seconds) || !(seconds >= 0.0) ||
        seconds > kMaxManoeuvrePenaltySeconds)
      return Refuse(std::string(name) + " \"" + a.value() + "\" is not seconds from 0 to " +
                    std::to_string(static_cast<int>(kMaxManoeuvrePenaltySeconds)));
    *field = seconds;
  }
  for (pugi::xml_node e : sails.children("sail")) {
    auto sail = std::make_unique<TZelSailPolars>(this);
    sail->SailNumber = XmlInt(e.attribute("id"), 0);
    sail->Sailname = e.attribute("name").value();
    sail->BMPname = e.attribute("bmpfile").value();
    sail->SailIconIndex = XmlInt(e.attribute("iconindex"), -1);
    sail->SetVisible(XmlBool(e.attribute("visible")));
    sail->fAutoZigZag = fAutoZigZag;
    std::string text;
    AppendText(e, text);
    try {
      sail->LoadFromSL(SplitLines(Trim(text)));
    } catch (const EFormatError& error) {
      UpdateMergedSail();
      throw EFormatError("sail " + std::to_string(sail->SailNumber) + " \"" + sail->Sailname +
                         "\": " + error.Message());
    }
    fSailPolars.push_back(std::move(sail));
  }
  UpdateMergedSail();
  return true;
}

TManoeuvrePenalty TBoatPolarsDatabase::ManoeuvrePenalty() const {
  TManoeuvrePenalty p;
  if (fTackPenaltySeconds >= 0.0) p.fTackSeconds = fTackPenaltySeconds;
  if (fGybePenaltySeconds >= 0.0) p.fGybeSeconds = fGybePenaltySeconds;
  return p;
}

bool TBoatPolarsDatabase::LoadFromXML(const std::string& aFilename) {
  fLastError.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFilename, ec)) return Refuse("not a readable file");
  std::ifstream in(aFilename, std::ios::binary);
  if (!in) return Refuse("cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseXML(text.str())) return false;
  fPolarDBDescription = std::filesystem::path(aFilename).filename().string();
  return true;
}

bool TBoatPolarsDatabase::SetXMLText(const std::string& aText) {
  fPolarDBDescription.clear();
  return ParseXML(aText);
}

bool TBoatPolarsDatabase::SetXMLText(const std::vector<std::string>& aLines) {
  std::string text;
  for (const std::string& line : aLines) text += line + "\n";
  return SetXMLText(text);
}

void TBoatPolarsDatabase::GetXMLText(std::vector<std::string>& aLines) const {
  std::string root = "<polars boatname=\"" + XmlEscape(fBoatname) + "\"";
  for (auto [name, seconds] : {std::pair{"tackpenalty", fTackPenaltySeconds},
                               std::pair{"gybepenalty", fGybePenaltySeconds}}) {
    if (seconds < 0.0) continue;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", seconds);
    root += std::string(" ") + name + "=\"" + buf + "\"";
  }
  aLines.push_back(root + ">");
  aLines.push_back("<!-- edited with Quenta -->");
  aLines.push_back("<sails>");
  for (const auto& sail : fSailPolars) {
    aLines.push_back("<sail name=\"" + XmlEscape(sail->Sailname) + "\" id=\"" +
                     std::to_string(sail->SailNumber) + "\" bmpfile=\"" + XmlEscape(sail->BMPname) +
                     "\" iconindex=\"" + std::to_string(sail->SailIconIndex) + "\" visible=\"" +
                     (sail->Visible() ? "-1" : "0") + "\">");
    sail->SaveToSL(aLines, false);
    aLines.push_back("</sail>");
  }
  aLines.push_back("</sails>");
  aLines.push_back("</polars>");
}

void TBoatPolarsDatabase::SaveToXML(const std::string& aFilename) {
  std::vector<std::string> lines;
  GetXMLText(lines);
  // Written beside the old file and renamed over it, so a failed write keeps the old polars.
  const std::string temp = aFilename + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw EInOutError("Cannot write file " + aFilename);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, aFilename, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw EInOutError("Cannot write file " + aFilename);
  }
  fPolarDBDescription = "MSP: " + aFilename;
}
