#include "chart/cht_object.h"

#include <atomic>
#include <cmath>

#include "chart/cht_chart.h"
#include "chart/cht_number_forms.h"
#include "util/angles.h"
#include "util/clock.h"
#include "util/number_format.h"

namespace chart {

std::string LineSafe(const std::string& s) {
  std::string r = s;
  for (char& ch : r) {
    if (ch == '\r' || ch == '\n') ch = ' ';
    else if (ch == ';') ch = ',';
  }
  return r;
}

std::string LinkLineSafe(const std::string& s) {
  std::string r;
  for (const char ch : s) {
    if (ch == '\r' || ch == '\n') r += ' ';
    else if (ch == ';') r += "%3B";
    else r += ch;
  }
  return r;
}

namespace {
std::atomic<uint64_t> gNextSerial{1};
}

TChtObject::TChtObject(TChtChart* aChart)
    : fTimestamp(Now()), fChart(aChart), fSerial(gNextSerial.fetch_add(1, std::memory_order_relaxed)) {}

bool TChtObject::ApplyBaseAtribute(const std::string& key, const std::string& value) {
  if (key == "visible") {
    SetVisible(TextIsTrue(value));
    return true;
  }
  if (key == "timestamp") {
    // Only a time can replace the creation time: a value that is none (or 0 and below, which is
    // never written) would be dropped on save and read back as "now", so a document would change
    // between two saves.
    double t;
    if (TryStrToFloat(value, t) && std::isfinite(t) && t > 0) fTimestamp = t;
    return true;
  }
  return false;
}

void TChtObject::ApplyAtribute(const std::string& key, const std::string& value) {
  ApplyBaseAtribute(key, value);
}

void TChtObject::ReadAtribute(const std::string& aAtr) {
  const size_t eq = aAtr.find('=');
  if (eq == std::string::npos) return;
  ApplyAtribute(LowerCase(aAtr.substr(0, eq)), aAtr.substr(eq + 1));
}

bool TChtObject::InChartView(const TChtChart& aChart) const {
  const TEscalaCarta& e = aChart.Escala;
  return !(e.LonMn > LonMax - e.LonDisplacement + 0.5 || e.LonMx < LonMin - e.LonDisplacement - 0.5 ||
           e.LatMn > LatMax + 0.5 || e.LatMx < LatMin - 0.5);
}

void TChtObject::SetVisible(bool value) {
  if (value == fVisible) return;
  fVisible = value;
}

void TChtObject::WriteAtributes(std::ostream& f) const {
  f << "A;Visible=" << BoolText(fVisible) << "\n";
}

float TChtObject::DistanciaDe(const TChtChart&, float, float) const { return kNoScreenDistance; }

bool TChtObject::GetCurrentPosition(double& aLat, double& aLon) const {
  aLat = getLatC();
  aLon = Normalized180(getLonC());
  return true;
}

void TChtObject::Draw(TChtChart&, bool) {}

void TChtObject::DrawName(TChtChart& aChart) {
  float x, y;
  aChart.Escala.World2Screen({LatMin, LonMax}, x, y);
  // The chart's text operation: grid colour, size 12, 2 px right of and below the corner.
  aChart.Escreve(x + aChart.Escala.xDisplacement + 2, y + 2, Name, 12, aChart.fGridColor);
}

void TChtObject::Transport(TChtChart*, double DLat, double DLon, TDateTime) {
  LatMin += DLat;
  LatMax += DLat;
  LonMin += DLon;
  LonMax += DLon;
  NormalizeAngle180(LonMin);
  NormalizeAngle180(LonMax);
  PositionsChanged();
}

TChtPoint* TChtObject::InsertPoint(double aLat, double aLon, TDateTime, const std::string&) {
  SetMaxMin(aLat, aLon);
  return nullptr;
}

void TChtObject::SetMaxMin(double aLat, double aLon) {
  if (aLat < LatMin) LatMin = aLat;
  if (aLat > LatMax) LatMax = aLat;
  if (aLon < LonMin) LonMin = aLon;
  if (aLon > LonMax) LonMax = aLon;
}

bool TChtObject::IsInside(double aLatMn, double aLonMn, double aLatMx, double aLonMx) const {
  return LonMax >= aLonMn && LonMin <= aLonMx && LatMax >= aLatMn && LatMin <= aLatMx;
}

void TChtObject::ObjCenter(const TChtChart& aChart, float& x, float& y) const {
  aChart.Escala.World2Screen({getLatC(), getLonC()}, x, y);
}

}  // namespace chart
