#include "wind/grib_wind_reader.h"

#include <eccodes.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "util/errors.h"
#include "util/units.h"

namespace {
// The largest grid dimension read; GFS at 0.25 degrees has 1440 x 721.
constexpr long kMaxGridSide = 100000;
constexpr double kGridSlack = 1e-6;     // degrees of rounding in grid corners
constexpr double kMaxFieldValue = 1e7;  // larger than any wind, pressure, temperature or rain
constexpr long kMaxPackingBits = 32;    // no forecast value needs more
constexpr double kMaxForecastHours = 24 * 366 * 10;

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

// ecCodes ends the whole program (abort) when an internal assertion fails, which a corrupt
// message can make happen while its values are decoded. Its hook for those failures is exported
// but not declared in its header; the hook turns the failure into an exception that unwinds to
// AddFile (ecCodes is built with unwind tables), so one bad file no longer ends the program.
extern "C" {
typedef void (*codes_assertion_failed_proc)(const char* message);
void codes_set_codes_assertion_failed_proc(codes_assertion_failed_proc proc);
}
class EEcCodesAssertion : public EFormatError {
 public:
  using EFormatError::EFormatError;
};
void ThrowOnEcCodesAssertion(const char* message) {
  throw EEcCodesAssertion(std::string("ecCodes could not decode it (") + message + ")");
}
void CatchEcCodesAssertions() {
  static const bool installed = [] {
    codes_set_codes_assertion_failed_proc(&ThrowOnEcCodesAssertion);
    return true;
  }();
  (void)installed;
}

TFile OpenFile(const std::string& name, const char* mode) {
  CatchEcCodesAssertions();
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

// Bits of a data section, read most significant first; false past the end.
struct TBitReader {
  const unsigned char* bytes;
  uint64_t bits;
  uint64_t pos = 0;
  bool Read(long n, uint64_t& v) {
    if (n < 0 || n > 32 || pos + uint64_t(n) > bits) return false;
    v = 0;
    for (long i = 0; i < n; ++i, ++pos) v = v << 1 | ((bytes[pos >> 3] >> (7 - (pos & 7))) & 1);
    return true;
  }
  bool Skip(uint64_t n) {
    if (n > bits - pos) return false;
    pos += n;
    return true;
  }
  void Align() { pos = std::min(bits, (pos + 7) & ~uint64_t(7)); }
};

// ecCodes's complex-packing decoder trusts the group descriptors in the data section and reads
// past the message on hostile ones (found by fuzzing). The layout is checked here first: the
// first values of the spatial differencing, then the group references, widths and lengths,
// each run padded to a byte, then the groups' values, all inside section 7; every group width
// at most 32 bits and the group lengths adding up to the values coded.
void CheckPacking(codes_handle* h, const std::string& file) {
  const std::string packing = GetString(h, "packingType");
  if (packing == "grid_simple") return;  // one width for all values: ecCodes checks the length
  const bool spatial = packing == "grid_complex_spatial_differencing";
  if (!spatial && packing != "grid_complex")
    throw EFormatError(file + ": unsupported packing " + (packing.empty() ? "?" : packing));
  auto bad = [&](const char* what) { throw EFormatError(file + ": complex packing " + what); };
  const long values = GetLong(h, "numberOfValues", -1);
  const long groups = GetLong(h, "numberOfGroupsOfDataValues", -1);
  const long refBits = GetLong(h, "bitsPerValue", -1);
  const long widthRef = GetLong(h, "referenceForGroupWidths", -1);
  const long widthBits = GetLong(h, "numberOfBitsUsedForTheGroupWidths", -1);
  const long lengthRef = GetLong(h, "referenceForGroupLengths", -1);
  const long lengthInc = GetLong(h, "lengthIncrementForTheGroupLengths", -1);
  const long lastLength = GetLong(h, "trueLengthOfLastGroup", -1);
  const long lengthBits = GetLong(h, "numberOfBitsForScaledGroupLengths", -1);
  const long order = spatial ? GetLong(h, "orderOfSpatialDifferencing", -1) : 0;
  const long extraOctets = spatial ? GetLong(h, "numberOfOctetsExtraDescriptors", -1) : 0;
  if (values < 1 || groups < 1 || groups > values) bad("with a group count out of range");
  if (refBits < 0 || refBits > kMaxPackingBits || widthRef < 0 || widthRef > kMaxPackingBits ||
      widthBits < 0 || widthBits > kMaxPackingBits || lengthBits < 0 ||
      lengthBits > kMaxPackingBits || lengthRef < 0 || lengthInc < 0 || lastLength < 0)
    bad("descriptors out of range");
  if (order < 0 || order > 2 || extraOctets < 0 || extraOctets > 4 ||
      (order > 0 && extraOctets == 0))
    bad("with a spatial differencing of no sense");
  const void* message = nullptr;
  size_t messageLength = 0;
  if (codes_get_message(h, &message, &messageLength) != CODES_SUCCESS) bad("without its message");
  const long offset = GetLong(h, "offsetSection7", -1);
  const long length = GetLong(h, "section7Length", -1);
  if (offset < 0 || length < 5 || uint64_t(offset) + uint64_t(length) > messageLength)
    bad("without its data section");
  TBitReader r{static_cast<const unsigned char*>(message) + offset + 5,
               uint64_t(length - 5) * 8};
  if (!r.Skip(uint64_t(order + 1) * uint64_t(extraOctets) * 8)) bad("cut short");
  if (!r.Skip(uint64_t(groups) * uint64_t(refBits))) bad("cut short");
  r.Align();
  std::vector<uint32_t> widths(static_cast<size_t>(groups));
  for (uint32_t& w : widths) {
    uint64_t v;
    if (!r.Read(widthBits, v)) bad("cut short");
    if (widthRef + long(v) > kMaxPackingBits) bad("with a group wider than 32 bits");
    w = uint32_t(widthRef + long(v));
  }
  r.Align();
  uint64_t total = 0, valueBits = 0;
  for (long g = 0; g < groups; ++g) {
    uint64_t v;
    if (!r.Read(lengthBits, v)) bad("cut short");
    const uint64_t len = g + 1 == groups ? uint64_t(lastLength) : uint64_t(lengthRef) + v * uint64_t(lengthInc);
    if (len > uint64_t(values)) bad("with a group longer than the field");
    total += len;
    valueBits += len * widths[size_t(g)];
  }
  r.Align();
  if (total != uint64_t(values)) bad("whose groups do not add up to the field");
  if (!r.Skip(valueBits)) bad("cut short");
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
  if (!(di > 0) || !(dj > 0) || di > 360 || dj > 180)
    throw EFormatError(file + ": bad grid increments");
  f.dLon = GetLong(h, "iScansNegatively") ? -di : di;
  f.dLat = GetLong(h, "jScansPositively") ? dj : -dj;
  // The grid must lie on the globe: rows within the poles, columns at most once round it.
  const double latEnd = f.lat0 + (f.Nj - 1) * f.dLat;
  if (!(std::fabs(f.lat0) <= 90 + kGridSlack) || !(std::fabs(latEnd) <= 90 + kGridSlack))
    throw EFormatError(file + ": grid latitudes outside -90..90");
  const double lastLat = GetDouble(h, "latitudeOfLastGridPointInDegrees", latEnd);
  if (!(std::fabs(lastLat - latEnd) <= dj / 2))
    throw EFormatError(file + ": the last grid latitude disagrees with the grid's size");
  if (!(std::fabs(f.lon0) <= 360) || (f.Ni - 1) * di > 360 + kGridSlack)
    throw EFormatError(file + ": grid longitudes outside -360..360 or more than once round");
  f.global = std::fabs(f.Ni * di - 360.0) < di * 0.5;
  size_t n = 0;
  if (codes_get_size(h, "values", &n) != CODES_SUCCESS ||
      n != static_cast<size_t>(ni) * static_cast<size_t>(nj))
    throw EFormatError(file + ": values do not match the grid");
  CheckPacking(h, file);
  // ecCodes aborts the whole program (an assertion) on packing widths beyond its word size.
  for (const char* key : {"bitsPerValue", "numberOfBitsUsedForTheGroupWidths",
                          "numberOfBitsForScaledGroupLengths"}) {
    const long bits = GetLong(h, key, 0);
    if (bits < 0 || bits > kMaxPackingBits)
      throw EFormatError(file + ": values packed in " + std::to_string(bits) + " bits");
  }
  f.values.resize(n);
  try {
    if (codes_get_double_array(h, "values", f.values.data(), &n) != CODES_SUCCESS)
      throw EFormatError(file + ": cannot decode the values");
  } catch (const EEcCodesAssertion& e) {
    throw EFormatError(file + ": " + e.Message());
  }
  if (GetLong(h, "bitmapPresent")) {
    const double missing = GetDouble(h, "missingValue", 9999);
    for (double& v : f.values)
      if (v == missing) v = NAN;
  }
  // No variable we read comes near this in SI units (pressure in Pa is about 1e5).
  for (double v : f.values)
    if (std::isinf(v) || std::fabs(v) > kMaxFieldValue)
      throw EFormatError(file + ": a value out of range");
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

// Hours in a unit of code table 4.4 (minute, hour, day, 3, 6 and 12 hours, second); 0 for others.
double HoursPerTimeUnit(long unit) {
  switch (unit) {
    case 0: return 1.0 / 60;
    case 1: return 1;
    case 2: return 24;
    case 10: return 3;
    case 11: return 6;
    case 12: return 12;
    case 13: return 1.0 / 3600;
    default: return 0;
  }
}

TDateTime ValidTime(codes_handle* h) {
  // ecCodes computes the validity date step by step: a huge forecast time in an odd unit kept
  // it busy for minutes (found by fuzzing). A forecast is at most ten years ahead.
  const double perUnit = HoursPerTimeUnit(GetLong(h, "indicatorOfUnitOfTimeRange", -1));
  const long forecastTime = GetLong(h, "forecastTime", -1);
  if (perUnit == 0 || forecastTime < 0 || forecastTime * perUnit > kMaxForecastHours) return 0;
  const long date = GetLong(h, "validityDate"), time = GetLong(h, "validityTime");
  const int y = static_cast<int>(date / 10000), m = static_cast<int>(date / 100 % 100),
            d = static_cast<int>(date % 100);
  if (!IsValidDate(y, m, d)) return 0;
  return EncodeDate(y, m, d) + (time / 100) / 24.0 + (time % 100) / 1440.0;
}
// The framing of every message, checked before ecCodes parses any of it: ecCodes frees a
// buffer twice on some multi-field messages whose sections are out of order or overrun (found
// by fuzzing). A GRIB2 message is "GRIB", 2 reserved bytes, discipline, edition 2, an 8-byte
// length, then sections numbered 1 to 7 in order, each a 4-byte length and its number, then
// "7777".
// GRIB1 messages are left to ecCodes's own check of their 3-byte length and "7777" end.
void CheckGribFraming(FILE* f, const std::string& file) {
  auto fail = [&](long at, const std::string& what) {
    throw EFormatError(file + ": " + what + " at byte " + std::to_string(at));
  };
  auto readAt = [&](long at, unsigned char* buf, size_t n) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fread(buf, 1, n, f) == n;
  };
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  // Bytes between or after messages are skipped up to the next "GRIB", as ecCodes does.
  auto nextMessage = [&](long from) {
    std::vector<unsigned char> chunk(1 << 16);
    for (long pos = from; pos < size;) {
      const size_t n = size_t(std::min<long>(long(chunk.size()), size - pos));
      if (!readAt(pos, chunk.data(), n)) return size;
      for (size_t i = 0; i + 4 <= n; ++i)
        if (std::memcmp(&chunk[i], "GRIB", 4) == 0) return pos + long(i);
      if (n < 4 || pos + long(n) >= size) return size;
      pos += long(n) - 3;
    }
    return size;
  };
  long at = nextMessage(0);
  if (at >= size) fail(0, "no GRIB message");
  while (at < size) {
    unsigned char head[16];
    if (size - at < 16 || !readAt(at, head, 16)) fail(at, "message cut short");
    if (head[7] != 2) fail(at, "not a GRIB2 message");
    uint64_t length = 0;
    for (int i = 8; i < 16; ++i) length = length << 8 | head[i];
    if (length < 16 + 4 || length > uint64_t(size - at)) fail(at, "message length past the end");
    const long end = at + long(length);
    long pos = at + 16;
    int lastSection = 0;
    while (true) {
      unsigned char sec[5];
      if (end - pos < 4 || !readAt(pos, sec, 4)) fail(pos, "message without its \"7777\" end");
      if (std::memcmp(sec, "7777", 4) == 0) {
        if (pos + 4 != end) fail(pos, "\"7777\" before the message's end");
        if (lastSection != 7) fail(pos, "\"7777\" before a section 7");
        break;
      }
      if (end - pos < 5 || !readAt(pos, sec, 5)) fail(pos, "section cut short");
      const uint32_t sectionLength = uint32_t(sec[0]) << 24 | uint32_t(sec[1]) << 16 |
                                     uint32_t(sec[2]) << 8 | uint32_t(sec[3]);
      const int number = sec[4];
      // Sections follow 1, [2], 3, 4, 5, 6, 7; after a 7 another field of the same message may
      // start again at 2, 3 or 4 (ecCodes's multi-field reading, which freed a buffer twice on
      // other orders).
      const bool next = lastSection == 0   ? number == 1
                        : lastSection == 1 ? number == 2 || number == 3
                        : lastSection == 7 ? number >= 2 && number <= 4
                                           : number == lastSection + 1;
      if (!next) fail(pos, "section " + std::to_string(number) + " out of order");
      if (sectionLength < 5 || sectionLength > uint64_t(end - pos))
        fail(pos, "section " + std::to_string(number) + " runs past the message");
      lastSection = number;
      pos += long(sectionLength);
    }
    at = nextMessage(end);
  }
  std::fseek(f, 0, SEEK_SET);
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
  CheckGribFraming(file.get(), aFilename);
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
    if (t == 0) throw EFormatError(aFilename + ": a message without a valid date");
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
  CheckGribFraming(in.get(), aIn);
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
