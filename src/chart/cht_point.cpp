#include "chart/cht_point.h"

#include <cmath>

#include "chart/cht_chart.h"
#include "chart/cht_object.h"
#include "chart/cht_number_forms.h"
#include "util/great_circle.h"
#include "util/number_format.h"
#include "util/str_token.h"

namespace chart {

std::string TChtPoint::GetObjectHeader() const {
  return "P;" + FormatCoord(Lat) + ";" + FormatCoord(Lon) + ";" + LineSafe(fpText);
}

std::string TChtPoint::GetClipboardText() const {
  return FormatCoord(Lat) + "\t" + FormatCoord(-Lon) + "\t" + fpText;
}

std::string TChtPoint::getValueOfTextVar(const std::string& aFieldName) const {
  const std::string key = aFieldName + "=";
  const size_t p = fpText.find(key);
  if (p == std::string::npos) return "";
  const size_t start = p + key.size();
  size_t end = start;
  while (end < fpText.size() && fpText[end] != ' ' && fpText[end] != '/') ++end;
  return fpText.substr(start, end - start);
}

bool TChtPoint::CourseDistanceTo(double aLat, double aLon, double& aCOG, double& aDist) const {
  double c, d;
  bool undefined;
  GreatCircleCourseDistance(Lat, Lon, aLat, aLon, c, d, undefined);
  if (undefined) return false;
  aCOG = c;
  aDist = d;
  return true;
}

void TChtPoint::AssignPosition(const TChtPoint& other) {
  fParent = other.fParent;
  Lat = other.Lat;
  Lon = other.Lon;
}

std::string TChtTrackPoint::GetObjectHeader() const {
  return TChtPoint::GetObjectHeader() + ";" + FormatVertexTime(PosTime);
}

std::string TChtTrackPoint::GetClipboardText() const {
  return FormatCoord(Lat) + "\t" + FormatCoord(-Lon) + "\t" + FormatVertexTime(PosTime) + "\t" +
         fpText;
}

std::unique_ptr<TChtTrackPoint> TChtTrackPoint::Clone() const {
  auto p = std::make_unique<TChtTrackPoint>();
  p->Assign(*this);
  return p;
}

void TChtTrackPoint::Assign(const TChtTrackPoint& s) {
  Lat = s.Lat;
  Lon = s.Lon;
  PosTime = s.PosTime;
}

std::unique_ptr<TChtPoint> PointFromClipboardText(const std::string& aLine) {
  std::string line = aLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  TStringTokenizer tk(line, "\t");
  if (tk.Count() < 3) return nullptr;
  double lat, lonEast;
  if (!TryStrToFloat(tk.GetItem(0), lat) || !TryStrToFloat(tk.GetItem(1), lonEast)) return nullptr;
  if (!std::isfinite(lat) || !std::isfinite(lonEast)) return nullptr;
  if (tk.Count() >= 4) {
    auto p = std::make_unique<TChtTrackPoint>();
    p->Lat = lat;
    p->Lon = -lonEast;
    p->PosTime = ParseVertexTime(tk.GetItem(2));
    p->fpText = tk.GetItem(3);
    return p;
  }
  auto p = std::make_unique<TChtPoint>();
  p->Lat = lat;
  p->Lon = -lonEast;
  p->fpText = tk.GetItem(2);
  return p;
}

}  // namespace chart
