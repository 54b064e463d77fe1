// windtool: builds wind cubes from GRIB2 forecasts and looks into cube files.
//
// Longitudes on this command line are the usual EAST-positive degrees (as in GRIB files and
// grib_get_data); the cube itself stores them positive west.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/tool_args.h"
#include "util/errors.h"
#include "util/number_format.h"
#include "wind/grib_wind_reader.h"
#include "wind/wind_cube.h"
#include "wind/wind_cube_file.h"

namespace {
// RunCommand picks a subcommand by name and hands it the arguments after that name. Build turns
// GRIB2 files into a cube on disk, Header and Sample load a finished cube and print from it, and
// Cut goes from one GRIB2 file to another without a cube. Bad arguments end the process with
// status 2 wherever they are found, while exceptions climb to RunCommand and become status 1.
// East-positive longitudes are negated on their way into the cube, and negated back for printing.
const char* kUsage =
    "usage:\n"
    "  windtool build [--lat S:N] [--lon E1:E2] [--res DEG] [--interval-hours H]\n"
    "                 (--text OUT | --fwf OUT) GRIB2...\n"
    "      one file per forecast time, in time order; the area defaults to the files' grid\n"
    "  windtool header CUBE             print the headers of a text or FWF cube\n"
    "  windtool sample CUBE LAT LON HOURS [--space previous|nearest|bilinear|bicubic]\n"
    "                 [--time previous|nearest|linear|quadratic] [--zero-borders]\n"
    "  windtool cut IN.grib2 OUT.grib2 S N E1 E2   copy an area of every lat/lon message\n";

[[noreturn]] void Usage() { tool_args::UsageExit(kUsage); }

using tool_args::Number;

// Splits at the first colon, so "48:52" gives a = 48 and b = 52. Equal ends pass, but a descending
// pair ends the tool, so a span over the 180 degree meridian cannot be written as 170:-170.
void Range(const std::string& s, double& a, double& b) {
  const size_t colon = s.find(':');
  if (colon == std::string::npos) Usage();
  a = Number(s.substr(0, colon));
  b = Number(s.substr(colon + 1));
  if (b < a) {
    std::cerr << "range must increase: " << s << "\n";
    std::exit(2);
  }
}

int Build(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::string textOut, fwfOut;
  bool haveLat = false, haveLon = false, haveRes = false;
  double latS = 0, latN = 0, lonE1 = 0, lonE2 = 0, res = 0, intervalHours = 12;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Leaves i on the value, so the loop's own ++i then moves to the following argument. The value
    // is taken even when it starts with a dash, which lets "--lon -10:-5" work.
    auto next = [&]() -> const std::string& { return tool_args::NextArg(args, i, Usage); };
    if (a == "--lat") {
      Range(next(), latS, latN);
      haveLat = true;
    } else if (a == "--lon") {
      Range(next(), lonE1, lonE2);
      haveLon = true;
    } else if (a == "--res") {
      res = Number(next());
      haveRes = true;
    } else if (a == "--interval-hours") {
      intervalHours = Number(next());
    } else if (a == "--text") {
      textOut = next();
    } else if (a == "--fwf") {
      fwfOut = next();
    } else if (!a.empty() && a[0] == '-') {
      Usage();
    } else {
      files.push_back(a);
    }
  }
  // Checked before any GRIB2 file is read. Both outputs may be asked for in one run.
  if (files.empty() || (textOut.empty() && fwfOut.empty())) Usage();
  TGribWindReader reader;
  for (size_t i = 0; i < files.size(); ++i) {
    reader.AddFile(files[i]);
    std::cerr << "read " << files[i] << " (" << i + 1 << "/" << files.size() << ")\n";
  }
  // Must follow the AddFile calls, since the default area comes from the files; each option below
  // replaces only its own part of it.
  TGribArea area = reader.FileArea();
  if (haveLat) {
    area.latMin = latS;
    area.latMax = latN;
  }
  // The ends swap as they change sign: -10:-5 gives lonMin = 5 and lonMax = 10. Negating without
  // the swap would put the minimum above the maximum.
  if (haveLon) {
    // East-positive W..E becomes the cube's west-positive min..max.
    area.lonMin = -lonE2;
    area.lonMax = -lonE1;
  }
  if (haveRes) area.gridRes = res;
  // The interval is passed in days, so the default 12 hours becomes 0.5.
  auto cube = reader.BuildCube(area, intervalHours / 24.0);
  std::cerr << cube->NumCols() << " x " << cube->NumRows() << " x " << cube->NumForecasts()
            << " nodes: " << cube->getShortHeader() << "\n";
  if (!textOut.empty()) SaveWindCubeText(*cube, textOut);
  // A failed FWF save is reported by the return value, so it is turned into an exception to reach
  // RunCommand. A text cube asked for in the same run has been saved by then.
  if (!fwfOut.empty() && !cube->SaveAsFWF(fwfOut)) throw EInOutError("Cannot write file " + fwfOut);
  return 0;
}

int Header(const std::vector<std::string>& args) {
  if (args.size() != 1) Usage();
  auto cube = LoadWindCubeFile(args[0]);
  std::vector<std::string> sl;
  cube->getCubeHeader(sl);
  for (const std::string& line : sl) std::cout << line << "\n";
  std::cout << "size: " << cube->NumCols() << " cols x " << cube->NumRows() << " rows x "
            << cube->NumForecasts() << " forecasts\n";
  // The smallest west-positive longitude is the eastern edge, so this is the south-east corner: a
  // stored 5 prints as -5.
  std::cout << "corner: lat " << FormatFloat(cube->fLatMin, 4) << " lon "
            << FormatFloat(-cube->fLonMin, 4) << " (east)\n";
  return 0;
}

int Sample(const std::vector<std::string>& args) {
  if (args.size() < 4) Usage();
  auto cube = LoadWindCubeFile(args[0]);
  const double lat = Number(args[1]), lonEast = Number(args[2]), hours = Number(args[3]);
  for (size_t i = 4; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--zero-borders") {
      cube->fClampToBorder = false;
    } else if (a == "--space" && i + 1 < args.size()) {
      // The condition above has made sure a value follows; an option given last without one drops
      // to the final else and the usage exit.
      const std::string m = args[++i];
      if (m == "previous")
        cube->fSpaceInterpolationMethod = imPrevious;
      else if (m == "nearest")
        cube->fSpaceInterpolationMethod = imNearest;
      else if (m == "bilinear")
        cube->fSpaceInterpolationMethod = imBilinear;
      else if (m == "bicubic")
        cube->fSpaceInterpolationMethod = imBicubic;
      else
        Usage();
    } else if (a == "--time" && i + 1 < args.size()) {
      const std::string m = args[++i];
      if (m == "previous")
        cube->fTimeInterpolationMethod = im1Previous;
      else if (m == "nearest")
        cube->fTimeInterpolationMethod = im1Nearest;
      else if (m == "linear")
        cube->fTimeInterpolationMethod = im1linear;
      else if (m == "quadratic")
        cube->fTimeInterpolationMethod = im1Quadratic;
      else
        Usage();
    } else {
      Usage();
    }
  }
  int32_t twd;
  float tws;
  // Options have been applied to the loaded cube by now, so they shape this sample.
  if (!cube->getWindForecastSample(lat, -lonEast, hours, twd, tws)) {
    std::cout << "no wind: outside the cube\n";
    return 1;
  }
  // The cube's direction is where the wind blows to, so half a turn gives the usual "from"
  // direction: 270 prints as from 90, and 180 as from 0.
  std::cout << "TWD=" << twd << " (towards; from " << (twd + 180) % 360
            << ") TWS=" << FormatFloat(tws, 2) << " kn\n";
  const char* names[] = {"pressure", "temperature", "rain"};
  for (int v = 0; v < 3; ++v) {
    float x;
    // A variable with no sample is left out without changing the exit status; x is read only after
    // a successful call.
    if (cube->getAtmVarForecastSample(lat, -lonEast, hours, v, x))
      std::cout << names[v] << "=" << FormatFloat(x, 2) << "\n";
  }
  return 0;
}

int Cut(const std::vector<std::string>& args) {
  if (args.size() != 6) Usage();
  // These longitudes go through unnegated, as no cube is involved.
  const int n = GribCutArea(args[0], args[1], Number(args[2]), Number(args[3]), Number(args[4]),
                            Number(args[5]));
  std::cerr << n << " messages written to " << args[1] << "\n";
  // Copying no message counts as failure, so a script can tell from the status.
  return n > 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return tool_args::RunCommand(
      argc, argv, "windtool", kUsage,
      {{"build", Build}, {"header", Header}, {"sample", Sample}, {"cut", Cut}});
}
