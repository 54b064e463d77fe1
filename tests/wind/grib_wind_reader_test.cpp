#include "wind/grib_wind_reader.h"

#include <gtest/gtest.h>

#include <eccodes.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "util/date_time.h"
#include "util/errors.h"
#include "util/units.h"

namespace {
const std::string kData = std::string(SAIL_SOURCE_DIR) + "/tests/wind/data/";

// grib_get_data output: (latitude, longitude east in [0, 360)) -> value.
std::map<std::pair<double, double>, double> ReadGetData(const std::string& name) {
  std::map<std::pair<double, double>, double> values;
  std::ifstream in(kData + name);
  std::string header;
  std::getline(in, header);
  double lat, lon, value;
  while (in >> lat >> lon >> value) values[{lat, lon}] = value;
  return values;
}

struct Extract {
  const char* file;
  const char* stem;
  double res;
};
const Extract kExtracts[] = {{"gfs_1p00_f000_biscay.grib2", "gfs_1p00_f000_biscay", 1.0},
                             {"gfs_2p5_f072_biscay.grib2", "gfs_2p5_f072_biscay", 2.5}};

// The cube over the extract: 40..50 N, 5..15 W (the cube's longitudes are positive west).
TGribArea Biscay(double res) { return {40, 50, 5, 15, res}; }
}  // namespace

TEST(GribWindReader, NodesAreWhatEcCodesPrints) {
  for (const Extract& e : kExtracts) {
    TGribWindReader reader;
    reader.AddFile(kData + e.file);
    auto cube = reader.BuildCube(Biscay(e.res));
    const auto u = ReadGetData(std::string(e.stem) + ".10u.txt");
    const auto v = ReadGetData(std::string(e.stem) + ".10v.txt");
    ASSERT_EQ(u.size(), static_cast<size_t>(cube->NumCols() * cube->NumRows())) << e.file;
    cube->fSpaceInterpolationMethod = imBilinear;
    int checked = 0;
    for (const auto& [pos, uValue] : u) {
      const double vValue = v.at(pos);
      const double lonWest = 360.0 - pos.second;  // 345 E is 15 W
      int32_t twd;
      float tws;
      for (T2DInterpolationMethod m : {imBilinear, imBicubic, imNearest}) {
        cube->fSpaceInterpolationMethod = m;
        ASSERT_TRUE(cube->getWindForecastSample(pos.first, lonWest, 0, twd, tws));
        const double knots = std::hypot(uValue, vValue) * kKnotsPerMetrePerSecond;
        EXPECT_NEAR(tws, knots, 1e-3) << e.file << " " << pos.first << " " << pos.second;
        // Towards: east component u, north component v.
        double towards = std::atan2(uValue, vValue) * 180 / M_PI;
        if (towards < 0) towards += 360;
        const double diff = std::fabs(std::remainder(twd - towards, 360.0));
        EXPECT_LE(diff, 0.5 + 1e-9) << e.file << " " << pos.first << " " << pos.second;
      }
      ++checked;
    }
    EXPECT_GE(checked, 20);
    // Between nodes the bilinear speed lies between the four neighbours.
    cube->fSpaceInterpolationMethod = imBilinear;
    for (double lat = 40.3; lat < 50 - e.res; lat += 0.7 * e.res)
      for (double lon = 5.4; lon < 15 - e.res; lon += 0.9 * e.res) {
        int32_t twd;
        float tws;
        ASSERT_TRUE(cube->getWindForecastSample(lat, lon, 0, twd, tws));
        const int c = static_cast<int>((lon - 5) / e.res), r = static_cast<int>((lat - 40) / e.res);
        float lo = 1e9f, hi = -1e9f;
        for (int dc = 0; dc < 2; ++dc)
          for (int dr = 0; dr < 2; ++dr) {
            lo = std::min(lo, cube->getWindSpeed(c + dc, r + dr, 0));
            hi = std::max(hi, cube->getWindSpeed(c + dc, r + dr, 0));
          }
        EXPECT_GE(tws, lo - 1e-4f);
        EXPECT_LE(tws, hi + 1e-4f);
      }
  }
}

TEST(GribWindReader, ReadsTimeAndTheOtherVariables) {
  TGribWindReader reader;
  reader.AddFile(kData + "gfs_2p5_f072_biscay.grib2");
  ASSERT_EQ(reader.ForecastCount(), 1);
  EXPECT_DOUBLE_EQ(reader.Forecast(0).validTime, EncodeDateTime(2011, 10, 11, 0, 0, 0));
  auto cube = reader.BuildCube(Biscay(2.5));
  EXPECT_EQ(cube->NumCols(), 5);
  EXPECT_EQ(cube->NumRows(), 5);
  float p, t, rain;
  ASSERT_TRUE(cube->getAtmVarForecastSample(45, 10, 0, 0, p));
  ASSERT_TRUE(cube->getAtmVarForecastSample(45, 10, 0, 1, t));
  ASSERT_TRUE(cube->getAtmVarForecastSample(45, 10, 0, 2, rain));
  EXPECT_GT(p, 980);
  EXPECT_LT(p, 1045) << "millibars";
  EXPECT_GT(t, 0);
  EXPECT_LT(t, 35) << "degrees C";
  EXPECT_GE(rain, 0);
  // The file's own area, in the cube's west-positive longitudes.
  const TGribArea whole = reader.FileArea();
  EXPECT_EQ(whole.lonMin, 5);
  EXPECT_EQ(whole.lonMax, 15);
  EXPECT_EQ(whole.latMin, 40);
  EXPECT_EQ(whole.gridRes, 2.5);
  // A finer cube than the file interpolates the file's grid.
  auto coarse = reader.BuildCube({41, 49, 6, 14, 0.5});
  EXPECT_EQ(coarse->NumCols(), 17);
  EXPECT_THROW(reader.BuildCube({30, 49, 6, 14, 0.5}), EFormatError) << "beyond the file";
}

TEST(GribWindReader, SuccessiveFilesAreSuccessiveForecasts) {
  TGribWindReader reader;
  reader.AddFile(kData + "gfs_1p00_f000_biscay.grib2");
  reader.AddFile(kData + "gfs_1p00_f000_biscay_as_f012.grib2");
  auto cube = reader.BuildCube(Biscay(1.0));
  EXPECT_EQ(cube->NumForecasts(), 2);
  EXPECT_DOUBLE_EQ(cube->fForecastInterval, 0.5);
  EXPECT_DOUBLE_EQ(cube->fTimestamp, EncodeDateTime(2023, 6, 1, 12, 0, 0));
  // Same field twice: any time inside the cube reads the node values.
  int32_t d0, d1;
  float s0, s1;
  ASSERT_TRUE(cube->getWindForecastSample(45, 10, 0, d0, s0));
  ASSERT_TRUE(cube->getWindForecastSample(45, 10, 17, d1, s1));
  EXPECT_EQ(d0, d1);
  EXPECT_NEAR(s0, s1, 1e-4);

  TGribWindReader twice;
  twice.AddFile(kData + "gfs_1p00_f000_biscay.grib2");
  twice.AddFile(kData + "gfs_1p00_f000_biscay.grib2");
  EXPECT_THROW(twice.BuildCube(Biscay(1.0)), EFormatError) << "times must increase";
}

TEST(GribWindReader, BadFilesFailCleanly) {
  TGribWindReader reader;
  EXPECT_THROW(reader.AddFile(kData + "missing.grib2"), EInOutError);
  EXPECT_THROW(reader.AddFile(kData + "README.md"), EFormatError);
  // A GRIB file cut short in its middle.
  std::ifstream in(kData + "gfs_2p5_f072_biscay.grib2", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = ::testing::TempDir() + "cut_short.grib2";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
#if defined(__SANITIZE_ADDRESS__)
  // ecCodes keeps its read buffer when a message ends early: its leak, not ours.
  __lsan::ScopedDisabler ecCodesLeaksOnTruncatedFiles;
#endif
  try {
    reader.AddFile(cut);
  } catch (const Exception&) {
  }
  EXPECT_THROW(TGribWindReader().BuildCube(Biscay(1)), EFormatError) << "nothing read";
}

// Broken message framing is refused before ecCodes parses it (one such file made ecCodes free a
// buffer twice).
TEST(GribWindReader, BrokenFramingIsRefusedBeforeDecoding) {
  std::ifstream in(kData + "gfs_2p5_f072_biscay.grib2", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 300u);
  auto with = [&](size_t at, const std::string& bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 10), "message length past the end at byte"},
      {"junk then a cut message", good + "xyzGRIB\0\0", "message cut short at byte"},
      {"no message at all", std::string(100, 'x'), "no GRIB message at byte 0"},
      {"edition 1 header on GRIB2 sections", with(7, std::string(1, '\1')), "not a GRIB2 message"},
      {"section 1 numbered 9", with(20, std::string(1, '\x09')), "section 9 out of order"},
      {"section 1 longer than the message", with(16, std::string("\x00\x10\x00\x00", 4)),
       "section 1 runs past the message"},
      {"no 7777", with(253, "x"), "section cut short at byte 250"},
  };
  const std::string path = ::testing::TempDir() + "framing.grib2";
  // Bytes between and after messages are skipped, as ecCodes skips them.
  std::ofstream(path, std::ios::binary) << "junk" + good + "between" + good + "after";
  TGribWindReader padded;
  EXPECT_NO_THROW(padded.AddFile(path));
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.bytes;
    TGribWindReader reader;
    try {
      reader.AddFile(path);
      ADD_FAILURE() << c.what << " accepted";
    } catch (const EFormatError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
      EXPECT_EQ(e.Message().rfind(path + ": ", 0), 0u) << e.Message();
    }
  }
  // The files the fuzzer found: sections shuffled inside a multi-field message (ecCodes freed a
  // buffer twice); complex-packing descriptors that made ecCodes abort on an assertion or read
  // past the message; a time that kept ecCodes busy.
  TGribWindReader reader;
  EXPECT_THROW(reader.AddFile(kData + "fuzz_sections_shuffled.grib2"), EFormatError);
  const std::pair<const char*, const char*> found[] = {
      {"fuzz_bits_per_value_241.grib2", "complex packing descriptors out of range"},
      {"fuzz_group_width_assertion.grib2", "complex packing with a group wider than 32 bits"},
      {"fuzz_group_count_overrun.grib2", "complex packing with a group count out of range"},
      // A forecast time of 1162243954 in unit 50: ecCodes took minutes over its validity date.
      {"fuzz_forecast_time_unit_50.grib2", "a message without a valid date"},
      {"fuzz_sections_reordered.grib2", "out of order at byte"},
  };
  for (const auto& [file, message] : found) {
    try {
      reader.AddFile(kData + file);
      ADD_FAILURE() << file << " accepted";
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message().rfind(kData + file + ": ", 0), 0u) << e.Message();
      EXPECT_NE(e.Message().find(message), std::string::npos) << e.Message();
    }
  }
}

// A real message with one header value spoilt through ecCodes: each is refused by name.
TEST(GribWindReader, HeaderValuesOfNoSenseAreRefused) {
  struct Case {
    const char* key;
    long value;
    const char* message;
  } cases[] = {
      {"latitudeOfFirstGridPoint", 95000000, "grid latitudes outside -90..90"},
      {"latitudeOfLastGridPoint", -95000000,
       "the last grid latitude disagrees with the grid's size"},
      {"iDirectionIncrement", 0, "bad grid increments"},
  };
  for (const Case& c : cases) {
    FILE* in = std::fopen((kData + "gfs_2p5_f072_biscay.grib2").c_str(), "rb");
    ASSERT_TRUE(in);
    const std::string out = ::testing::TempDir() + "spoilt.grib2";
    FILE* o = std::fopen(out.c_str(), "wb");
    int err = 0;
    int spoilt = 0;
    while (codes_handle* h = codes_handle_new_from_file(nullptr, in, PRODUCT_GRIB, &err)) {
      if (codes_set_long(h, c.key, c.value) == CODES_SUCCESS) ++spoilt;
      const void* msg;
      size_t len;
      codes_get_message(h, &msg, &len);
      std::fwrite(msg, 1, len, o);
      codes_handle_delete(h);
    }
    std::fclose(in);
    std::fclose(o);
    ASSERT_GT(spoilt, 0) << c.key;
    TGribWindReader reader;
    try {
      reader.AddFile(out);
      ADD_FAILURE() << c.key << " accepted";
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), out + ": " + c.message) << c.key;
    }
  }
}

TEST(GribWindReader, UVToWindDirectionIsWhereTheWindGoes) {
  struct Case {
    double u, v;
    int32_t twd;
  } cases[] = {{0, 5, 0}, {5, 0, 90}, {0, -5, 180}, {-5, 0, 270}, {-0.001, 5, 0}};
  for (const Case& c : cases) {
    int32_t twd;
    float tws;
    UVToWind(c.u, c.v, twd, tws);
    EXPECT_EQ(twd, c.twd) << c.u << "," << c.v;
    EXPECT_NEAR(tws, 5 * kKnotsPerMetrePerSecond, 1e-3);
  }
}
