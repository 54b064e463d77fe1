#include "wind/grib_wind_reader.h"

#include <eccodes.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

#include "util/errors.h"
#include "util/units.h"

namespace {
// The largest grid dimension read; GFS at 0.25 degrees has 1440 x 721.
constexpr long kMaxGridSide = 100000;

struct TFileCloser {
  void operator()(FILE* f) const {
    if (!f) return;
    // Frees what reading multi-field messages kept for this file.
    codes_grib_multi_support_reset_file(nullptr, f);
    std::fclose(f);
  }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

struct THandleDeleter {
  void operator()(codes_handle* h) const { codes_handle_delete(h); }
};
using THandle = std::unique_ptr<codes_handle, THandleDeleter>;

long GetLong(codes_handle* h, const char* key, long fallback = 0) {
  long v;
  return codes_get_long(h, key, &v) == CODES_SUCCESS ? v : fallback;
}
double GetDouble(codes_handle* h, const char* key, double fallback = 0) {
  double v;
  return codes_get_double(h, key, &v) == CODES_SUCCESS ? v : fallback;
}
std::string GetString(codes_handle* h, const char* key) {
  char buf[256];
  size_t len = sizeof buf;
  if (codes_get_string(h, key, buf, &len) != CODES_SUCCESS) return "";
  return std::string(buf);
}

TFile OpenFile(const std::string& name, const char* mode) {
  // GRIB2 messages may carry several fields (GFS files do): read each field as a message.
  codes_grib_multi_support_on(nullptr);
  TFile f(std::fopen(name.c_str(), mode));
  if (!f) throw EInOutError("Cannot open file " + name);
  return f;
}

// Which variable a message holds: 0 u, 1 v, 2 pressure, 3 temperature, 4 rain, -1 none.
int VariableOf(codes_handle* h) {
  const std::string name = GetString(h, "shortName");
  const std::string level = GetString(h, "typeOfLevel");
  const long height = GetLong(h, "level", -1);
  const bool tenMetres = level == "heightAboveGround" && height == 10;
  if (name == "10u" || (name == "u" && tenMetres)) return 0;
  if (name == "10v" || (name == "v" && tenMetres)) return 1;
  if (name == "prmsl" || name == "msl") return 2;
  if (name == "mslet") return 5;  // another reduction to sea level: used when prmsl is absent
  if (name == "2t" || (name == "t" && level == "heightAboveGround" && height == 2)) return 3;
  if (name == "prate") return 4;
  return -1;
}

// The grid of a regular lat/lon message with its values.
TGribField ReadField(codes_handle* h, const std::string& file) {
  const std::string grid = GetString(h, "gridType");
  if (grid != "regular_ll")
    throw EFormatError(file + ": unsupported grid type " + (grid.empty() ? "?" : grid));
  TGribField f;
  const long ni = GetLong(h, "Ni"), nj = GetLong(h, "Nj");
  if (ni < 1 || nj < 1 || ni > kMaxGridSide || nj > kMaxGridSide)
    throw EFormatError(file + ": bad grid size");
  if (GetLong(h, "jPointsAreConsecutive") != 0)
    throw EFormatError(file + ": column-major grids are not supported");
  f.Ni = static_cast<int>(ni);
  f.Nj = static_cast<int>(nj);
  f.lat0 = GetDouble(h, "latitudeOfFirstGridPointInDegrees");
  f.lon0 = GetDouble(h, "longitudeOfFirstGridPointInDegrees");
  const double di = GetDouble(h, "iDirectionIncrementInDegrees");
  const double dj = GetDouble(h, "jDirectionIncrementInDegrees");
  if (!(di > 0) || !(dj > 0)) throw EFormatError(file + ": bad grid increments");
  f.dLon = GetLong(h, "iScansNegatively") ? -di : di;
  f.dLat = GetLong(h, "jScansPositively") ? dj : -dj;
  f.global = std::fabs(f.Ni * di - 360.0) < di * 0.5;
  size_t n = 0;
  if (codes_get_size(h, "values", &n) != CODES_SUCCESS ||
      n != static_cast<size_t>(ni) * static_cast<size_t>(nj))
    throw EFormatError(file + ": values do not match the grid");
  f.values.resize(n);
  if (codes_get_double_array(h, "values", f.values.data(), &n) != CODES_SUCCESS)
    throw EFormatError(file + ": cannot decode the values");
  if (GetLong(h, "bitmapPresent")) {
    const double missing = GetDouble(h, "missingValue", 9999);
    for (double& v : f.values)
      if (v == missing) v = NAN;
  }
  return f;
}

// Whether an encoded message decodes to the values it was given (ecCodes can accept values in
// complex packing and still write a message it cannot read).
bool ReadsBack(codes_handle* h, const std::vector<double>& values) {
  const void* msg;
  size_t len;
  if (codes_get_message(h, &msg, &len) != CODES_SUCCESS) return false;
  // Read back the way a file is read.
  std::string bytes(static_cast<const char*>(msg), len);
  TFile mem(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!mem) return false;
  int err = 0;
  THandle back(codes_handle_new_from_file(nullptr, mem.get(), PRODUCT_GRIB, &err));
  if (!back) return false;
  size_t n = 0;
  if (codes_get_size(back.get(), "values", &n) != CODES_SUCCESS || n != values.size()) return false;
  std::vector<double> got(n);
  if (codes_get_double_array(back.get(), "values", got.data(), &n) != CODES_SUCCESS) return false;
  double scale = 1e-12;
  for (double v : values) scale = std::max(scale, std::fabs(v));
  for (size_t i = 0; i < n; ++i)
    if (std::fabs(got[i] - values[i]) > 1e-3 * scale) return false;
  return true;
}

// The keys that say what a message holds and when, onto a message made from a sample.
bool CopyProductKeys(codes_handle* from, codes_handle* to) {
  const char* keys[] = {"centre",
                        "discipline",
                        "productDefinitionTemplateNumber",
                        "parameterCategory",
                        "parameterNumber",
                        "typeOfFirstFixedSurface",
                        "scaleFactorOfFirstFixedSurface",
                        "scaledValueOfFirstFixedSurface",
                        "dataDate",
                        "dataTime",
                        "indicatorOfUnitOfTimeRange",
                        "forecastTime"};
  for (const char* key : keys) {
    long v;
    if (codes_get_long(from, key, &v) == CODES_SUCCESS) codes_set_long(to, key, v);
  }
  const std::string step = GetString(from, "stepRange");
  size_t len = step.size();
  if (!step.empty()) codes_set_string(to, "stepRange", step.c_str(), &len);
  for (const char* key : {"iScansNegatively", "jScansPositively"})
    if (codes_set_long(to, key, GetLong(from, key)) != CODES_SUCCESS) return false;
  return codes_set_double(to, "iDirectionIncrementInDegrees",
                          GetDouble(from, "iDirectionIncrementInDegrees")) == CODES_SUCCESS &&
         codes_set_double(to, "jDirectionIncrementInDegrees",
                          GetDouble(from, "jDirectionIncrementInDegrees")) == CODES_SUCCESS;
}

TDateTime ValidTime(codes_handle* h) {
  const long date = GetLong(h, "validityDate"), time = GetLong(h, "validityTime");
  const int y = static_cast<int>(date / 10000), m = static_cast<int>(date / 100 % 100),
            d = static_cast<int>(date % 100);
  if (!IsValidDate(y, m, d)) return 0;
  return EncodeDate(y, m, d) + (time / 100) / 24.0 + (time % 100) / 1440.0;
}
}  // namespace

bool TGribField::Sample(double lat, double lonEast, double& value) const {
  if (values.empty()) return false;
  const double y = (lat - lat0) / dLat;
  const double eps = 1e-9;
  double x = (lonEast - lon0) / dLon;
  if (global) {
    x = std::fmod(x, Ni);
    if (x < 0) x += Ni;
  } else {
    // The same meridian may be written 360 degrees apart (345 E is -15 E).
    for (double shift : {360.0, -360.0}) {
      if (x > -eps && x < Ni - 1 + eps) break;
      x = (lonEast + shift - lon0) / dLon;
    }
    if (!(x > -eps && x < Ni - 1 + eps)) return false;
  }
  if (!(y > -eps && y < Nj - 1 + eps)) return false;
  int i = static_cast<int>(std::floor(x + eps)), j = static_cast<int>(std::floor(y + eps));
  j = std::clamp(j, 0, Nj - 1);
  if (!global) i = std::clamp(i, 0, Ni - 1);
  const double fx = std::max(0.0, x - i), fy = std::max(0.0, y - j);
  const int i1 = global ? (i + 1) % Ni : std::min(i + 1, Ni - 1);
  const int j1 = std::min(j + 1, Nj - 1);
  auto at = [&](int ii, int jj) { return values[static_cast<size_t>(jj) * Ni + (ii % Ni)]; };
  const double q00 = at(i, j), q10 = at(i1, j), q01 = at(i, j1), q11 = at(i1, j1);
  // Weights of 0 must not let a missing neighbour spoil a value on a node.
  auto w = [](double weight, double q) { return weight == 0 ? 0.0 : weight * q; };
  value =
      w((1 - fx) * (1 - fy), q00) + w(fx * (1 - fy), q10) + w((1 - fx) * fy, q01) + w(fx * fy, q11);
  return true;
}

void UVToWind(double u, double v, int32_t& aTWD, float& aTWS) {
  aTWS = static_cast<float>(std::hypot(u, v) * kKnotsPerMetrePerSecond);
  double towards = std::atan2(u, v) * 180.0 / M_PI;
  if (towards < 0) towards += 360.0;
  int32_t d = static_cast<int32_t>(std::nearbyint(towards));
  if (d >= 360) d -= 360;
  aTWD = d;
}

void TGribWindReader::AddFile(const std::string& aFilename) {
  TFile file = OpenFile(aFilename, "rb");
  // Forecasts of this file by validity time, in the order they first appear.
  std::vector<TGribForecast> found;
  std::map<TDateTime, size_t> byTime;
  int messages = 0;
  int err = 0;
  while (true) {
    THandle h(codes_handle_new_from_file(nullptr, file.get(), PRODUCT_GRIB, &err));
    if (!h) break;
    ++messages;
    const int var = VariableOf(h.get());
    if (var < 0) continue;
    const TDateTime t = ValidTime(h.get());
    auto it = byTime.find(t);
    if (it == byTime.end()) {
      it = byTime.emplace(t, found.size()).first;
      found.emplace_back();
      found.back().validTime = t;
    }
    TGribForecast& fc = found[it->second];
    TGribField* fields[] = {&fc.u, &fc.v, &fc.pressure, &fc.temperature, &fc.rain};
    if (var == 5) {
      if (!fc.havePrmsl && fc.pressure.values.empty()) fc.pressure = ReadField(h.get(), aFilename);
    } else if (var == 2) {
      if (!fc.havePrmsl) fc.pressure = ReadField(h.get(), aFilename);
      fc.havePrmsl = true;
    } else if (fields[var]->values.empty()) {
      *fields[var] = ReadField(h.get(), aFilename);
    }
  }
  if (err != CODES_SUCCESS && messages == 0)
    throw EFormatError(aFilename + ": " + codes_get_error_message(err));
  if (messages == 0) throw EFormatError(aFilename + ": no GRIB messages");
  int added = 0;
  for (TGribForecast& fc : found) {
    if (fc.u.values.empty() || fc.v.values.empty()) continue;
    fForecasts.push_back(std::move(fc));
    ++added;
  }
  if (added == 0) throw EFormatError(aFilename + ": no 10 m U and V wind");
}

TDateTime TGribWindReader::ForecastInterval(TDateTime aDefault) const {
  if (fForecasts.size() < 2) return aDefault;
  return fForecasts[1].validTime - fForecasts[0].validTime;
}

TGribArea TGribWindReader::FileArea() const {
  TGribArea area;
  if (fForecasts.empty()) return area;
  const TGribField& f = fForecasts[0].u;
  const double latEnd = f.lat0 + (f.Nj - 1) * f.dLat;
  area.latMin = std::min(f.lat0, latEnd);
  area.latMax = std::max(f.lat0, latEnd);
  area.gridRes = std::fabs(f.dLon);
  if (f.global) {
    // Round the whole earth: 180 E to just short of 180 W.
    area.lonMin = -180;
    area.lonMax = 180 - area.gridRes;
  } else {
    const double lonEnd = f.lon0 + (f.Ni - 1) * f.dLon;
    double east1 = std::min(f.lon0, lonEnd), east2 = std::max(f.lon0, lonEnd);
    // GFS writes longitudes 0..360: an area wholly past 180 E is the western hemisphere.
    if (east1 >= 180) {
      east1 -= 360;
      east2 -= 360;
    }
    area.lonMin = -east2;
    area.lonMax = -east1;
  }
  return area;
}

std::unique_ptr<TWindCube> TGribWindReader::BuildCube(const TGribArea& aArea,
                                                      TDateTime aDefaultInterval) const {
  if (fForecasts.empty()) throw EFormatError("no forecasts to build a wind cube from");
  if (!(aArea.gridRes > 0) || !(aArea.latMax >= aArea.latMin) || !(aArea.lonMax >= aArea.lonMin))
    throw EFormatError("bad wind cube area");
  const TDateTime interval = ForecastInterval(aDefaultInterval);
  if (!(interval > 0)) throw EFormatError("forecast times must increase");
  for (size_t k = 1; k < fForecasts.size(); ++k) {
    const double step = fForecasts[k].validTime - fForecasts[k - 1].validTime;
    if (std::fabs(step - interval) > kOneMinute)
      throw EFormatError("forecast times are not evenly spaced");
  }
  const double cols = std::floor((aArea.lonMax - aArea.lonMin) / aArea.gridRes + 1e-6) + 1;
  const double rows = std::floor((aArea.latMax - aArea.latMin) / aArea.gridRes + 1e-6) + 1;
  if (cols > INT32_MAX || rows > INT32_MAX ||
      TWindCube::CheckedNodeCount(static_cast<int64_t>(cols), static_cast<int64_t>(rows),
                                  static_cast<int64_t>(fForecasts.size())) < 0)
    throw EFormatError("wind cube too large");
  auto cube = std::make_unique<TWindCube>(static_cast<int32_t>(cols), static_cast<int32_t>(rows),
                                          static_cast<int32_t>(fForecasts.size()));
  cube->fLatMin = static_cast<float>(aArea.latMin);
  cube->fLonMin = static_cast<float>(aArea.lonMin);
  cube->fGridRes = static_cast<float>(aArea.gridRes);
  cube->fForecastInterval = interval;
  cube->fTimestamp = fForecasts[0].validTime;
  cube->fTimeInterpolationMethod = im1Quadratic;
  for (int32_t k = 0; k < cube->NumForecasts(); ++k) {
    const TGribForecast& fc = fForecasts[k];
    for (int32_t c = 0; c < cube->NumCols(); ++c) {
      // The cube's longitudes are positive west; GRIB's are east.
      const double lonEast = -(aArea.lonMin + c * aArea.gridRes);
      for (int32_t r = 0; r < cube->NumRows(); ++r) {
        const double lat = aArea.latMin + r * aArea.gridRes;
        double u, v;
        if (!fc.u.Sample(lat, lonEast, u) || !fc.v.Sample(lat, lonEast, v))
          throw EFormatError("the area leaves the GRIB grid");
        TWindCubeNode& n = *cube->getCubeNode(c, r, k);
        if (std::isnan(u) || std::isnan(v)) u = v = 0;  // missing: calm
        UVToWind(u, v, n.TWD, n.TWS);
        n.Ucmp = static_cast<float>(n.TWS * std::cos(n.TWD * M_PI / 180));
        n.Vcmp = static_cast<float>(n.TWS * std::sin(n.TWD * M_PI / 180));
        double x;
        if (fc.pressure.Sample(lat, lonEast, x) && !std::isnan(x))
          n.Pressure = static_cast<float>(x / 100.0);
        if (fc.temperature.Sample(lat, lonEast, x) && !std::isnan(x))
          n.Temperature = static_cast<float>(x - 273.15);
        if (fc.rain.Sample(lat, lonEast, x) && !std::isnan(x))
          n.Rain = static_cast<float>(x * 3600.0);
      }
    }
  }
  return cube;
}

int GribCutArea(const std::string& aIn, const std::string& aOut, double latMin, double latMax,
                double lonMinEast, double lonMaxEast) {
  TFile in = OpenFile(aIn, "rb");
  TFile out = OpenFile(aOut, "wb");
  int written = 0, err = 0;
  while (true) {
    THandle h(codes_handle_new_from_file(nullptr, in.get(), PRODUCT_GRIB, &err));
    if (!h) break;
    // Only what a wind cube is built from.
    if (VariableOf(h.get()) < 0 || GetString(h.get(), "gridType") != "regular_ll") continue;
    const TGribField f = ReadField(h.get(), aIn);
    // Index ranges of the nodes inside the area.
    std::vector<int> is, js;
    for (int j = 0; j < f.Nj; ++j) {
      const double lat = f.lat0 + j * f.dLat;
      if (lat >= latMin - 1e-9 && lat <= latMax + 1e-9) js.push_back(j);
    }
    for (int i = 0; i < f.Ni; ++i) {
      double lon = f.lon0 + i * f.dLon;
      while (lon > lonMaxEast + 1e-9) lon -= 360;
      while (lon < lonMinEast - 1e-9) lon += 360;
      if (lon <= lonMaxEast + 1e-9) is.push_back(i);
    }
    if (is.empty() || js.empty()) continue;
    // Keep the columns in the file's scanning order, starting at the area's first longitude.
    std::vector<double> values;
    for (int j : js)
      for (int i : is) {
        const double v = f.values[static_cast<size_t>(j) * f.Ni + i];
        values.push_back(std::isnan(v) ? 9999 : v);
      }
    double lonFirst = f.lon0 + is.front() * f.dLon, lonLast = f.lon0 + is.back() * f.dLon;
    while (lonFirst < 0) lonFirst += 360;
    while (lonLast < 0) lonLast += 360;
    // Re-encoded in the message's own packing; where ecCodes cannot, in simple packing.
    THandle c;
    for (int attempt = 0; attempt < 2 && !c; ++attempt) {
      // First a copy of the message in its own packing; where ecCodes cannot encode that, a
      // new simple-packed message from its GRIB2 sample carrying the same product keys.
      THandle copy(attempt == 0 ? codes_handle_clone(h.get())
                                : codes_grib_handle_new_from_samples(nullptr, "GRIB2"));
      if (!copy) break;
      if (attempt == 1 && !CopyProductKeys(h.get(), copy.get())) break;
      const bool ok =
          codes_set_long(copy.get(), "Ni", static_cast<long>(is.size())) == CODES_SUCCESS &&
          codes_set_long(copy.get(), "Nj", static_cast<long>(js.size())) == CODES_SUCCESS &&
          codes_set_double(copy.get(), "latitudeOfFirstGridPointInDegrees",
                           f.lat0 + js.front() * f.dLat) == CODES_SUCCESS &&
          codes_set_double(copy.get(), "latitudeOfLastGridPointInDegrees",
                           f.lat0 + js.back() * f.dLat) == CODES_SUCCESS &&
          codes_set_double(copy.get(), "longitudeOfFirstGridPointInDegrees", lonFirst) ==
              CODES_SUCCESS &&
          codes_set_double(copy.get(), "longitudeOfLastGridPointInDegrees", lonLast) ==
              CODES_SUCCESS &&
          codes_set_double_array(copy.get(), "values", values.data(), values.size()) ==
              CODES_SUCCESS;
      if (ok && ReadsBack(copy.get(), values) &&
          GetString(copy.get(), "shortName") == GetString(h.get(), "shortName"))
        c = std::move(copy);
    }
    if (!c) throw EFormatError(aIn + ": cannot write the cut message");
    const void* msg;
    size_t len;
    codes_get_message(c.get(), &msg, &len);
    if (std::fwrite(msg, 1, len, out.get()) != len) throw EInOutError("Cannot write " + aOut);
    ++written;
  }
  return written;
}
