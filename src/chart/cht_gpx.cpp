#include "chart/cht_gpx.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_track.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "util/replace_file.h"

namespace chart {

namespace {
// An element's name without its namespace prefix.
const char* LocalName(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}
bool Is(const pugi::xml_node& n, const char* local) { return std::strcmp(LocalName(n), local) == 0; }

pugi::xml_node Child(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && Is(c, local)) return c;
  return {};
}

std::string ChildText(const pugi::xml_node& n, const char* local) {
  return Trim(Child(n, local).child_value());
}

struct TGpxPos {
  double lat, lonWest;
};

TGpxPos ReadPos(const pugi::xml_node& pt) {
  const pugi::xml_attribute la = pt.attribute("lat"), lo = pt.attribute("lon");
  double lat, lon;
  if (!la || !lo) throw EFormatError(std::string("GPX ") + LocalName(pt) + " without lat or lon");
  if (!TryStrToFloat(la.value(), lat) || !TryStrToFloat(lo.value(), lon))
    throw EFormatError(std::string("GPX ") + LocalName(pt) + " with an unreadable lat or lon");
  if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
    throw EFormatError(std::string("GPX ") + LocalName(pt) + " outside the globe: lat " +
                       la.value() + ", lon " + lo.value());
  return {lat, lon == 0 ? 0.0 : -lon};
}

int Digits(const std::string& s, size_t pos, size_t n, bool& ok) {
  int v = 0;
  if (pos + n > s.size()) {
    ok = false;
    return 0;
  }
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') ok = false;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}
}  // namespace

std::string GpxTimeText(TDateTime t) {
  t = std::round(t * 86400.0) / 86400.0;
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"Z\"", t);
}

bool ParseGpxTime(const std::string& text, TDateTime& t) {
  const std::string s = Trim(text);
  bool ok = true;
  // yyyy-mm-ddThh:nn:ss[.fff][Z|+hh:mm|-hh:mm]
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != ' ') ||
      s[13] != ':' || s[16] != ':')
    return false;
  const int y = Digits(s, 0, 4, ok), mo = Digits(s, 5, 2, ok), d = Digits(s, 8, 2, ok);
  const int h = Digits(s, 11, 2, ok), mi = Digits(s, 14, 2, ok), se = Digits(s, 17, 2, ok);
  if (!ok || !IsValidDate(y, mo, d) || h > 23 || mi > 59 || se > 60) return false;
  size_t p = 19;
  double frac = 0;
  if (p < s.size() && s[p] == '.') {
    double scale = 0.1;
    for (++p; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p, scale /= 10) frac += (s[p] - '0') * scale;
  }
  double offsetMinutes = 0;
  if (p < s.size()) {
    if (s[p] == 'Z' && p + 1 == s.size()) {
    } else if ((s[p] == '+' || s[p] == '-') && p + 6 == s.size() && s[p + 3] == ':') {
      const int oh = Digits(s, p + 1, 2, ok), om = Digits(s, p + 4, 2, ok);
      if (!ok || oh > 14 || om > 59) return false;
      offsetMinutes = (s[p] == '+' ? 1 : -1) * (oh * 60 + om);
    } else {
      return false;
    }
  }
  t = EncodeDate(y, mo, d) + (h * 3600 + mi * 60 + std::min(se, 59) + frac) / 86400.0 -
      offsetMinutes / 1440.0;
  return true;
}

TChtDocument ReadGpxText(const char* aData, size_t aSize, TChtChart* aChart) {
  if (aSize > kMaxGpxBytes) throw EFormatError("GPX file too large");
  pugi::xml_document xml;
  const pugi::xml_parse_result r = xml.load_buffer(aData, aSize, pugi::parse_default);
  if (!r) throw EFormatError(std::string("Not a GPX file: ") + r.description());
  const pugi::xml_node gpx = xml.document_element();
  if (!Is(gpx, "gpx")) throw EFormatError("Not a GPX file: no gpx element");
  TChtDocument d;
  for (pugi::xml_node n : gpx.children()) {
    if (n.type() != pugi::node_element) continue;
    if (Is(n, "wpt")) {
      const TGpxPos p = ReadPos(n);
      std::string name = ChildText(n, "name");
      auto mark = std::make_unique<TChtURLObject>(aChart, p.lat, p.lonWest, 0.01,
                                                  ChildText(n, "link"), name, kGpxWaypointIcon);
      if (const pugi::xml_node link = Child(n, "link")) mark->URL = link.attribute("href").value();
      d.Objetos.push_back(std::move(mark));
    } else if (Is(n, "rte")) {
      auto route = std::make_unique<TChtRoute>(aChart);
      if (std::string name = ChildText(n, "name"); !name.empty()) route->Name = name;
      for (pugi::xml_node pt : n.children())
        if (pt.type() == pugi::node_element && Is(pt, "rtept")) {
          const TGpxPos p = ReadPos(pt);
          route->InsertPoint(p.lat, p.lonWest, 0, ChildText(pt, "name"));
        }
      if (route->Valido()) d.Routes.push_back(std::move(route));
    } else if (Is(n, "trk")) {
      auto track = std::make_unique<TChtTrack>(aChart);
      if (std::string name = ChildText(n, "name"); !name.empty()) track->Name = name;
      track->IsGPSTrack = true;
      for (pugi::xml_node seg : n.children()) {
        if (seg.type() != pugi::node_element || !Is(seg, "trkseg")) continue;
        for (pugi::xml_node pt : seg.children()) {
          if (pt.type() != pugi::node_element || !Is(pt, "trkpt")) continue;
          const TGpxPos p = ReadPos(pt);
          TDateTime t = 0;
          const std::string ts = ChildText(pt, "time");
          if (!ts.empty() && !ParseGpxTime(ts, t)) t = 0;
          track->InsertPoint(p.lat, p.lonWest, t, ChildText(pt, "name"));
        }
      }
      if (track->Valido()) d.Tracks.push_back(std::move(track));
    }
  }
  return d;
}

TChtDocument ReadGpxFile(const std::string& aFileName, TChtChart* aChart) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(aFileName, ec);
  if (ec) throw EInOutError("File " + aFileName + " not found");
  if (size > kMaxGpxBytes) throw EInOutError("GPX file too large: " + aFileName);
  std::ifstream f(aFileName, std::ios::binary);
  if (!f) throw EInOutError("File " + aFileName + " not found");
  std::string data(size, '\0');
  f.read(data.data(), std::streamsize(size));
  data.resize(size_t(f.gcount()));
  TChtDocument d = ReadGpxText(data.data(), data.size(), aChart);
  d.NavDesktopFileName = aFileName;
  return d;
}

namespace {
void SetPos(pugi::xml_node pt, double lat, double lonWest) {
  pt.append_attribute("lat") = FormatFloat(lat, 9).c_str();
  pt.append_attribute("lon") = FormatFloat(lonWest == 0 ? 0.0 : -lonWest, 9).c_str();
}
void AddText(pugi::xml_node n, const char* name, const std::string& text) {
  if (!text.empty()) n.append_child(name).text() = text.c_str();
}
}  // namespace

void WriteGpx(const TChtDocument& d, std::ostream& f) {
  pugi::xml_document xml;
  pugi::xml_node decl = xml.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node gpx = xml.append_child("gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = "Tarv chart";
  gpx.append_attribute("xmlns") = "http://www.topografix.com/GPX/1/1";
  for (const auto& o : d.Objetos)
    if (const auto* m = dynamic_cast<const TChtURLObject*>(o.get())) {
      pugi::xml_node w = gpx.append_child("wpt");
      SetPos(w, m->LatC, m->LonC);
      AddText(w, "name", m->Name);
      if (!m->URL.empty()) w.append_child("link").append_attribute("href") = m->URL.c_str();
    }
  for (const auto& o : d.Routes) {
    const auto* r = dynamic_cast<const TChtRoute*>(o.get());
    if (!r || dynamic_cast<const TChtPointCollection*>(r)) continue;
    pugi::xml_node rte = gpx.append_child("rte");
    AddText(rte, "name", r->Name);
    for (const auto& p : r->Pontos) {
      pugi::xml_node pt = rte.append_child("rtept");
      SetPos(pt, p->Lat, p->Lon);
      AddText(pt, "name", p->fpText);
    }
  }
  for (const auto& o : d.Tracks) {
    const auto* t = dynamic_cast<const TChtTrack*>(o.get());
    if (!t) continue;
    pugi::xml_node trk = gpx.append_child("trk");
    AddText(trk, "name", t->Name);
    pugi::xml_node seg = trk.append_child("trkseg");
    for (const auto& p : t->Pontos) {
      pugi::xml_node pt = seg.append_child("trkpt");
      SetPos(pt, p->Lat, p->Lon);
      const TDateTime time = static_cast<const TChtTrackPoint&>(*p).PosTime;
      if (time > 0) pt.append_child("time").text() = GpxTimeText(time).c_str();
      AddText(pt, "name", p->fpText);
    }
  }
  xml.save(f, "  ", pugi::format_default | pugi::format_no_declaration * 0, pugi::encoding_utf8);
}

std::string GpxLeavesOut(const TChtDocument& d) {
  int circles = 0, collections = 0, isochrones = 0;
  for (const auto& o : d.Objetos)
    if (dynamic_cast<const TChtCircle*>(o.get())) ++circles;
  for (const auto& o : d.Routes) {
    if (dynamic_cast<const TChtPointCollection*>(o.get())) ++collections;
    else if (dynamic_cast<const TChtIsochroneSet*>(o.get())) ++isochrones;
  }
  std::string out;
  auto add = [&](size_t n, const char* one, const char* many) {
    if (n == 0) return;
    if (!out.empty()) out += ", ";
    out += std::to_string(n) + " " + (n == 1 ? one : many);
  };
  add(d.CHTFiles.size(), "chart file entry", "chart file entries");
  add(size_t(circles), "circle", "circles");
  add(size_t(collections), "point collection", "point collections");
  add(size_t(isochrones), "isochrone set", "isochrone sets");
  add(d.Kept.size(), "polygon or object of another kind", "polygons or objects of other kinds");
  return out;
}

void SaveGpxFile(const TChtDocument& aDoc, const std::string& aFileName) {
  std::ostringstream text;
  WriteGpx(aDoc, text);
  int err = 0;
  if (!ReplaceFileContents(aFileName, text.str(), kPrivateFileMode, err))
    throw EInOutError("Error creating file " + aFileName + ": " + std::strerror(err));
}

}  // namespace chart
