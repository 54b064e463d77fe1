// The wind server's text form of a cube, then sampling with every method and the writer.
#include <string>

#include "wind/wind_cube.h"
#include "wind/wind_cube_file.h"

namespace {
void Exercise(TWindCube& cube) {
  int32_t twd;
  float tws, x;
  for (int s = imPrevious; s <= imBicubic; ++s)
    for (int t = im1Previous; t <= im1Quadratic; ++t) {
      cube.fSpaceInterpolationMethod = static_cast<T2DInterpolationMethod>(s);
      cube.fTimeInterpolationMethod = static_cast<T1DInterpolationMethod>(t);
      for (double f : {0.0, 0.37, 0.99}) {
        const double lat = cube.fLatMin + f * cube.NumRows() * cube.fGridRes;
        const double lon = cube.fLonMin + f * cube.NumCols() * cube.fGridRes;
        const double hours = f * cube.NumForecasts() * cube.fForecastInterval * 24;
        cube.getWindForecastSample(lat, lon, hours, twd, tws);
        cube.getAtmVarForecastSample(lat, lon, hours, 0, x);
      }
    }
  std::vector<std::string> sl;
  cube.getCubeHeader(sl);
  cube.getShortHeader();
  cube.clipCubeToStringList(cube.fLatMin + 1, cube.fLonMin + 1, sl);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> lines =
      SplitTextLines(std::string(reinterpret_cast<const char*>(data), size));
  if (auto cube = TWindCube::WindCubeFromSL(lines)) Exercise(*cube);
  return 0;
}
