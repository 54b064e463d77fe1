#include "chart/cht_marks.h"

#include <cmath>
#include <filesystem>
#include <random>

#include "chart/cht_chart.h"
#include "chart/cht_number_forms.h"
#include "util/angles.h"
#include "util/great_circle.h"
#include "util/number_format.h"

namespace chart {

namespace {
struct TIconEntry {
  const char* name;
  int bitmap;
};
constexpr TIconEntry kIcons[17] = {
    {"DEST", 9},    {"HAND", 14},   {"REDMARK", 11}, {"WARNING", 7}, {"EYE", 1},
    {"BOAT", 0},    {"INFO", 13},   {"SAILBOAT", 8}, {"ROCK", 16},   {"TITANIC", 10},
    {"ANCOR", 3},   {"HALF", 2},    {"CAMERA", 4},   {"MARK1", 12},  {"MARK2", 5},
    {"MARK3", 15},  {"X", 6}};
int gRegisteredIcons = 0;
// The centre ring's radius, nautical miles.
constexpr double kCentreRing = 0.01;
}  // namespace

int IconNameCount() { return 17; }
const char* IconName(int i) { return i >= 0 && i < 17 ? kIcons[i].name : ""; }
void RegisterIconBitmap() { ++gRegisteredIcons; }
void ClearIconBitmaps() { gRegisteredIcons = 0; }
int RegisteredIconBitmaps() { return gRegisteredIcons; }

int IconBitmapIndex(const std::string& aName) {
  if (gRegisteredIcons == 0) return -1;
  int bmp = 0;
  for (const TIconEntry& e : kIcons)
    if (aName == e.name) bmp = e.bitmap;
  return bmp < gRegisteredIcons ? bmp : -1;
}

std::string RandomIconName() {
  static std::minstd_rand gen(12345);
  return kIcons[std::uniform_int_distribution<int>(0, 16)(gen)].name;
}

// --- marks ---

TChtURLObject::TChtURLObject(TChtChart* aChart, double aLat, double aLon, double aNGLon,
                             const std::string& aURL, const std::string& aName,
                             const std::string& aBMPName)
    : TChtObject(aChart), NGLon(aNGLon), URL(aURL), BMPName(aBMPName) {
  Name = aName;
  fBMP = IconBitmapIndex(aBMPName);
  SetPosition(aLat, aLon);
}

void TChtURLObject::SetPosition(double aLat, double aLon) {
  LatC = aLat;
  LonC = aLon;
  LatMin = aLat - NGLon / 2;
  LatMax = aLat + NGLon / 2;
  LonMin = aLon - NGLon / 2;
  LonMax = aLon + NGLon / 2;
  PositionsChanged();
}

float TChtURLObject::DistanciaDe(const TChtChart& aView, float ax, float ay) const {
  float x, y;
  aView.Escala.World2Screen({LatC, LonC}, x, y);
  return std::fabs(x - ax) + std::fabs(y - ay);
}

std::string TChtURLObject::GetObjectHeader() const {
  return "O;URL;" + LineSafe(Name) + ";" + FormatCoord(LatC) + ";" + FormatCoord(LonC) + ";" +
         FormatCoord(NGLon) + ";" + LinkLineSafe(URL) + ";" + LineSafe(BMPName);
}

void TChtURLObject::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas || fBMP < 0) return;
  float x, y;
  aChart.Escala.World2Screen({LatC, LonC}, x, y);
  aChart.Canvas->DrawIcon(fBMP, x + aChart.Escala.xDisplacement, y);
}

// --- range rings ---

TChtCircle::TChtCircle(TChtChart* aChart, double aLat, double aLon, double aRadius,
                       int32_t aNumCircles)
    : TChtObject(aChart), fRadius(aRadius), fNumCircles(aNumCircles), LatC(aLat), LonC(aLon) {
  fAlpha = 128;
  RecalcWorldRect();
}

void TChtCircle::RecalcWorldRect() {
  const double d = fRadius * fNumCircles;
  double latN, lonN, latW, lonW;
  GreatCircleDestination(LatC, LonC, d, 0, latN, lonN);
  GreatCircleDestination(LatC, LonC, d, 270, latW, lonW);
  const double dLat = std::fabs(latN - LatC);
  double dLon = lonW - LonC;
  NormalizeAngle180(dLon);
  dLon = std::fabs(dLon);
  LatMin = LatC - dLat;
  LatMax = LatC + dLat;
  LonMin = LonC - dLon;
  LonMax = LonC + dLon;
}

void TChtCircle::ApplyAtribute(const std::string& key, const std::string& value) {
  int64_t v;
  if (key == "color") Color = TryAttrToInt(value, v) ? uint32_t(v) : 0xFFFFFFFFu;
  else if (key == "alpha") fAlpha = uint8_t(TryAttrToInt(value, v) ? v : 255);
  else if (key == "emphasizeeach") fEmphasizeEach = int32_t(TryAttrToInt(value, v) ? v : 0);
  else ApplyBaseAtribute(key, value);
}

void TChtCircle::WriteAtributes(std::ostream& f) const {
  f << "A;Visible=" << BoolText(fVisible) << "\n";
  if (fTimestamp > 0) f << "A;Timestamp=" << FloatToStr(fTimestamp) << "\n";
  f << "A;Color=" << FormatColor(Color) << "\n";
  f << "A;Alpha=" << int(fAlpha) << "\n";
  f << "A;EmphasizeEach=" << fEmphasizeEach << "\n";
}

float TChtCircle::DistanciaDe(const TChtChart& aView, float ax, float ay) const {
  float x, y;
  aView.Escala.World2Screen({LatC, LonC}, x, y);
  return std::fabs(x - ax) + std::fabs(y - ay);
}

std::string TChtCircle::GetObjectHeader() const {
  return "O;Circle;" + LineSafe(Name) + ";" + FormatCoord(LatC) + ";" + FormatCoord(LonC) + ";" +
         FormatCoord(fRadius) + ";" + std::to_string(fNumCircles);
}

std::vector<TScreenPoint> TChtCircle::RingPoints(const TChtChart& aChart, double r) const {
  const TEscalaCarta& e = aChart.Escala;
  const int step = r < 20 ? 10 : r < 200 ? 5 : 1;
  const double w = aChart.Width(), h = aChart.Height();
  const int worldWidth = e.WorldWidthPixels();
  const double centreSign = LonC > 0 ? 1 : LonC < 0 ? -1 : 0;
  std::vector<TScreenPoint> pts;
  pts.reserve(size_t(360 / step + 1));
  for (int course = 0; course <= 360; course += step) {
    double lat, lon;
    GreatCircleDestination(LatC, LonC, r, course, lat, lon);
    int32_t ix, iy;
    e.World2ScreenRounded({lat, lon}, ix, iy);
    double px = double(ix) + e.xDisplacement;
    if (std::fabs(LonC) > 90) {
      const double s = lon > 0 ? 1 : lon < 0 ? -1 : 0;
      if (s != centreSign) px += s < 1 ? -worldWidth : worldWidth;
    }
    if (!(px > -2 * w && px < 3 * w) || !(iy > -h && iy < 3 * h)) continue;
    pts.push_back({float(px), float(iy)});
  }
  return pts;
}

void TChtCircle::Draw(TChtChart& aChart, bool) {
  if (!ObjVisible(aChart) || !aChart.Canvas) return;
  IChtCanvas& c = *aChart.Canvas;
  auto ring = [&](double r, bool emphasised) {
    const std::vector<TScreenPoint> pts = RingPoints(aChart, r);
    if (pts.empty()) return;
    c.SetStroke(ScaleAlpha(Color, emphasised ? (fAlpha + 255) / 2 : fAlpha), 1);
    c.DrawPolygon(pts, false, true);
  };
  ring(kCentreRing, false);
  for (int k = 1; k <= fNumCircles && k <= kMaxCircleRings; ++k)
    ring(k * fRadius, fEmphasizeEach >= 1 && k % fEmphasizeEach == 0);
}

// --- chart file entries ---

TChtFileObject::TChtFileObject(TChtChart* aChart, const std::string& aFileName, double aLat,
                               double aLon, double aNGLon)
    : TChtObject(aChart), LatC(aLat), LonC(aLon), NGLon(aNGLon), FileName(aFileName) {}

void TChtFileObject::ApplyAtribute(const std::string& key, const std::string& value) {
  int64_t v;
  const bool ok = TryAttrToInt(value, v);
  if (key == "gridcolor") GridColor = ok ? uint32_t(v) : 0xFFC0C0C0u;
  else if (key == "landcolor") LandColor = ok ? uint32_t(v) : 0xFF808000u;
  else if (key == "shorecolor") ShoreColor = ok ? uint32_t(v) : 0xFFFFFF00u;
  else if (key == "seacolor") SeaColor = ok ? uint32_t(v) : 0xFF000080u;
  else ApplyBaseAtribute(key, value);
}

bool TChtFileObject::Valido() const {
  std::error_code ec;
  return !FileName.empty() && std::filesystem::exists(FileName, ec);
}

std::string TChtFileObject::GetObjectHeader() const {
  return "O;Chart;" + LineSafe(FileName) + ";" + FormatCoord(LatC) + ";" + FormatCoord(LonC) + ";" +
         FormatCoord(NGLon);
}

bool TChtFileList::JaTemChart(const std::string& aFileName) const {
  for (const auto& f : Items)
    if (SameText(f->FileName, aFileName)) return true;
  return false;
}

}  // namespace chart
