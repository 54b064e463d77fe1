#include "chart/cht_document.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart/cht_chart.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_number_forms.h"
#include "chart/cht_track.h"
#include "util/errors.h"
#include "util/move_aside.h"
#include "util/number_format.h"
#include "util/replace_file.h"
#include "util/str_token.h"

namespace chart {

namespace {
std::string LineNo(int n) { return std::to_string(n); }

bool ToNumber(const TStringTokenizer& tk, int i, double& v) {
  return i < tk.Count() && TryStrToFloat(tk.GetItem(i), v);
}

[[noreturn]] void NumberError(int line) {
  throw EFormatError("Error in line " + LineNo(line) + ": invalid number format.");
}

std::unique_ptr<TChtObject> NewObjectOfClass(const std::string& kind, TChtChart* aChart) {
  if (kind == "polygon") return std::make_unique<TChtPolygon>(aChart);
  if (kind == "route") return std::make_unique<TChtRoute>(aChart);
  if (kind == "track") return std::make_unique<TChtTrack>(aChart);
  if (kind == "ptcoll") return std::make_unique<TChtPointCollection>(aChart);
  if (kind == "isoset") return std::make_unique<TChtIsochroneSet>(aChart);
  return nullptr;
}

// Positions are degrees on the globe (longitudes west-positive; a track across the antimeridian
// may run past 180 but never round the globe a second time).
constexpr double kMaxLatitude = 90, kMaxLongitude = 360;
// A ring's radius in nautical miles: more than the globe's circumference means nothing.
constexpr double kMaxCircleRadius = 21600;

void CheckPosition(double lat, double lon, int line) {
  if (std::fabs(lat) > kMaxLatitude || std::fabs(lon) > kMaxLongitude)
    throw EFormatError("Error in line " + LineNo(line) + ": position outside the globe (" +
                       FloatToStr(lat) + ", " + FloatToStr(lon) + ").");
}

std::string Relative(const std::string& name, const std::string& base) {
  if (base.empty()) return name;
  std::error_code ec;
  const std::filesystem::path rel = std::filesystem::path(name).lexically_relative(base);
  return rel.empty() || rel.native().rfind("..", 0) == 0 ? name : rel.string();
}
}  // namespace

void ReadChtLines(std::istream& f, TChtChart* aChart, TChtObjectList& aResult,
                  TChtFileList* aEntries, std::vector<std::string>* aKept) {
  TChtObjectList result;
  std::vector<std::unique_ptr<TChtFileObject>> newEntries;
  std::vector<std::string> kept;
  std::unique_ptr<TChtObject> current;
  TChtObject* currentEntry = nullptr;  // a chart entry being read (its attributes apply)
  std::string* currentKept = nullptr;  // the lines of an object kept as read
  auto finish = [&]() {
    if (current && current->Valido()) result.push_back(std::move(current));
    current.reset();
    currentEntry = nullptr;
    currentKept = nullptr;
  };
  auto entryKnown = [&](const std::string& name) {
    if (aEntries->JaTemChart(name)) return true;
    for (const auto& e : newEntries)
      if (SameText(e->FileName, name)) return true;
    return false;
  };
  std::string line;
  int lineNo = 0;
  TStringTokenizer tk("", ";");
  while (std::getline(f, line)) {
    ++lineNo;
    while (!line.empty() && line.back() == '\r') line.pop_back();  // files edited on Windows
    if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a UTF-8 mark
    if (line.empty() || line[0] == ';') continue;
    tk.SetStr(line);
    if (tk.Count() < 2) continue;
    const std::string& kind = tk.GetItem(0);
    if (kind == "O") {
      finish();
      const std::string cls = LowerCase(Trim(tk.GetItem(1)));
      auto obj = NewObjectOfClass(cls, aChart);
      const bool known = obj || cls == "circle" || cls == "url" || cls == "chart";
      if (aKept && (cls == "polygon" || !known)) {
        kept.push_back(line);
        currentKept = &kept.back();
        continue;
      }
      if (obj) {
        current = std::move(obj);
      } else if (cls == "circle") {
        if (tk.Count() < 5) throw EFormatError("Missing parameters in Circle object. Line: " + LineNo(lineNo));
        double lat, lon, radius;
        if (!ToNumber(tk, 3, lat) || !ToNumber(tk, 4, lon) || !ToNumber(tk, 5, radius)) NumberError(lineNo);
        CheckPosition(lat, lon, lineNo);
        int rings = 1;
        if (tk.Count() > 6 && !TryStrToInt(tk.GetItem(6), rings)) rings = 1;
        if (!(radius > 0 && radius <= kMaxCircleRadius) || rings < 1 || rings > kMaxCircleRings)
          throw EFormatError("Error in line " + LineNo(lineNo) + ": a circle needs a radius above 0 and up to " +
                             FloatToStr(kMaxCircleRadius) + " nm and 1 to " +
                             std::to_string(kMaxCircleRings) + " rings.");
        current = std::make_unique<TChtCircle>(aChart, lat, lon, radius, rings);
      } else if (cls == "url") {
        if (tk.Count() < 8) throw EFormatError("Missing parameters in URL object. Line: " + LineNo(lineNo));
        double lat, lon, size;
        if (!ToNumber(tk, 3, lat) || !ToNumber(tk, 4, lon) || !ToNumber(tk, 5, size)) NumberError(lineNo);
        CheckPosition(lat, lon, lineNo);
        current = std::make_unique<TChtURLObject>(aChart, lat, lon, size, tk.GetItem(6),
                                                  tk.GetItem(2), tk.GetItem(7));
      } else if (cls == "chart") {
        if (tk.Count() < 6) throw EFormatError("Missing parameters in Chart object. Line: " + LineNo(lineNo));
        double lat, lon, width;
        if (!ToNumber(tk, 3, lat) || !ToNumber(tk, 4, lon) || !ToNumber(tk, 5, width)) NumberError(lineNo);
        CheckPosition(lat, lon, lineNo);
        if (aEntries && !entryKnown(tk.GetItem(2))) {
          newEntries.push_back(std::make_unique<TChtFileObject>(aChart, tk.GetItem(2), lat, lon, width));
          currentEntry = newEntries.back().get();
        }
        continue;  // the entry's name is its file name
      } else {
        current = std::make_unique<TChtObject>(aChart);  // never valid: dropped with its points
      }
      if (tk.Count() > 2) current->Name = tk.GetItem(2);
    } else if (kind == "A") {
      if (currentKept) {
        *currentKept += "\n" + line;
        continue;
      }
      TChtObject* target = current ? current.get() : currentEntry;
      if (!target) continue;
      try {
        target->ReadAtribute(tk.GetItem(1));
      } catch (const std::exception&) {
        if (current) current.reset();
        else currentEntry = nullptr;
      }
    } else if (kind == "P") {
      double lat, lon;
      if (!ToNumber(tk, 1, lat) || !ToNumber(tk, 2, lon))
        throw EFormatError("Error in line " + LineNo(lineNo) + ": invalid point format.");
      CheckPosition(lat, lon, lineNo);
      if (currentKept) {
        *currentKept += "\n" + line;
        continue;
      }
      const std::string text = tk.Count() >= 4 ? tk.GetItem(3) : std::string();
      const TDateTime t = tk.Count() >= 5 ? ParseVertexTime(tk.GetItem(4)) : 0;
      if (current) current->InsertPoint(lat, lon, t, text);
    }
  }
  finish();
  for (auto& o : result) aResult.push_back(std::move(o));
  if (aEntries)
    for (auto& e : newEntries) aEntries->Items.push_back(std::move(e));
  if (aKept)
    for (auto& k : kept) aKept->push_back(std::move(k));
}

void WriteObject(const TChtObject& o, std::ostream& f) {
  f << o.GetObjectHeader() << "\n";
  o.WriteAtributes(f);
  if (const auto* pl = dynamic_cast<const TChtPoliPoints*>(&o))
    for (const auto& p : pl->Pontos) f << p->GetObjectHeader() << "\n";
}

void TChtDocument::AddChartFile(const std::string& aName) {
  for (const std::string& f : CHTFiles)
    if (SameText(f, aName)) return;
  CHTFiles.push_back(aName);
}

void WriteNavDocument(const TChtDocument& d, std::ostream& f, const std::string& aBaseDir) {
  for (const std::string& file : d.CHTFiles) {
    // The name keeps its case: lower-cased, a chart in a folder with capitals was not found again
    // on a system whose names have case (readers compare names ignoring it).
    f << "O;Chart;" << LineSafe(Relative(file, aBaseDir)) << ";" << FormatCoord(d.LatC) << ";"
      << FormatCoord(d.LonC) << ";" << FormatCoord(d.NGLon) << "\n";
    if (d.fSeaColor != kDefaultSeaColor) f << "A;seacolor=" << FormatColor(d.fSeaColor) << "\n";
    if (d.fGridColor != kDefaultGridColor) f << "A;gridcolor=" << FormatColor(d.fGridColor) << "\n";
    if (d.fDefaultLandColor != kDefaultLandColor)
      f << "A;landcolor=" << FormatColor(d.fDefaultLandColor) << "\n";
    if (d.fDefaultShoreColor != kDefaultShoreColor)
      f << "A;shorecolor=" << FormatColor(d.fDefaultShoreColor) << "\n";
    f << "\n";
  }
  for (const TChtObjectList* list : {&d.Routes, &d.Tracks, &d.Objetos})
    for (const auto& o : *list) {
      WriteObject(*o, f);
      f << "\n";
    }
  for (const std::string& k : d.Kept) f << k << "\n\n";
}

void SaveNavDesktopFile(TChtDocument& aDoc, const std::string& aFileName) {
  const std::string base = std::filesystem::path(aFileName).parent_path().string();
  std::ostringstream text;
  WriteNavDocument(aDoc, text, base);
  int err = 0;
  if (!ReplaceFileContents(aFileName, text.str(), kPrivateFileMode, err))
    throw EInOutError("Error creating file " + aFileName + ": " + std::strerror(err));
  aDoc.NavDesktopFileName = aFileName;
}

TChtDocument ReadNavDocument(std::istream& f, TChtChart* aChart) {
  TChtDocument d;
  TChtObjectList all;
  ReadChtLines(f, aChart, all, &d.Charts, &d.Kept);
  for (auto& o : all) {
    if (dynamic_cast<TChtTrack*>(o.get())) d.Tracks.push_back(std::move(o));
    else if (dynamic_cast<TChtRoute*>(o.get())) d.Routes.push_back(std::move(o));
    else if (dynamic_cast<TChtURLObject*>(o.get()) || dynamic_cast<TChtCircle*>(o.get()))
      d.Objetos.push_back(std::move(o));
  }
  for (const auto& e : d.Charts.Items) {
    d.CHTFiles.push_back(e->FileName);
    d.LatC = e->LatC;
    d.LonC = e->LonC;
    d.NGLon = e->NGLon;
    // Each entry starts from the default colours and applies its own (0 means none given):
    // the last entry's colours win.
    d.fSeaColor = kDefaultSeaColor;
    d.fGridColor = kDefaultGridColor;
    d.fDefaultLandColor = kDefaultLandColor;
    d.fDefaultShoreColor = kDefaultShoreColor;
    if (e->SeaColor) d.fSeaColor = e->SeaColor;
    if (e->GridColor) d.fGridColor = e->GridColor;
    if (e->LandColor) d.fDefaultLandColor = e->LandColor;
    if (e->ShoreColor) d.fDefaultShoreColor = e->ShoreColor;
  }
  return d;
}

TNavFileRead ReadNavDesktopFile(const std::string& aFileName, TChtChart* aChart) {
  TNavFileRead r;
  std::error_code ec;
  const auto status = std::filesystem::status(aFileName, ec);
  if (status.type() == std::filesystem::file_type::not_found) return r;
  r.State = TNavFileRead::Unreadable;
  if (status.type() == std::filesystem::file_type::directory) {
    r.Reason = "it is a folder, not a file";
    return r;
  }
  std::ifstream f(aFileName, std::ios::binary);
  if (!f) {
    r.Reason = std::string("it cannot be opened: ") + std::strerror(errno);
    return r;
  }
  std::ostringstream bytes;
  bytes << f.rdbuf();
  if (f.bad()) {
    r.Reason = std::string("it cannot be read: ") + std::strerror(errno);
    return r;
  }
  const std::string text = bytes.str();
  // A document is text: NUL bytes mean UTF-16 or some other file under this name, which the
  // line reader would take for an empty document.
  if (text.find('\0') != std::string::npos) {
    r.Reason = "it holds NUL bytes: not a chart document in plain text (UTF-16, or binary data)";
    return r;
  }
  if (text.find_first_not_of(" \t\r\n") != std::string::npos &&
      text.find("O;") == std::string::npos) {
    r.Reason = "no line of it is a chart object (\"O;...\")";
    return r;
  }
  try {
    std::istringstream in(text);
    r.Document = ReadNavDocument(in, aChart);
  } catch (const Exception& e) {
    r.Reason = e.Message();
    return r;
  }
  r.Document.NavDesktopFileName = aFileName;
  r.State = TNavFileRead::Read;
  return r;
}

std::string SetUnreadableDocumentAside(const std::string& aFileName, const std::string& aReason,
                                       TDateTime aNow, bool& aSaveAllowed) {
  std::string text = "The chart document " + aFileName + " could not be read: " + aReason + ".\n";
  int err = 0;
  const std::string kept = MoveAsideWithDatedName(aFileName, aNow, err);
  aSaveAllowed = !kept.empty();
  if (aSaveAllowed)
    text += "It is kept, unchanged, as " + kept + "; the chart starts empty.";
  else
    text += std::string("It could not be moved aside (") + std::strerror(err) +
            "), so it is left as it is and nothing will be saved over it; the chart starts empty "
            "and this session's chart changes will not be saved.";
  return text;
}

TChtDocument OpenNavDesktopFile(const std::string& aFileName, TChtChart* aChart) {
  TNavFileRead r = ReadNavDesktopFile(aFileName, aChart);
  if (r.State == TNavFileRead::Missing) throw EInOutError("File " + aFileName + " not found");
  if (r.State == TNavFileRead::Unreadable) throw EFormatError(r.Reason);
  return std::move(r.Document);
}

TChtObjectList ReadVectorChartFile(const std::string& aFileName, TChtChart* aChart) {
  std::ifstream f(aFileName, std::ios::binary);
  if (!f) throw EInOutError("File " + aFileName + " not found");
  TChtObjectList list;
  ReadChtLines(f, aChart, list, nullptr);
  return list;
}

}  // namespace chart
