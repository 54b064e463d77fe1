// The binary FWF form, then sampling, writing it back and its header text.
#include <string>

#include "util/errors.h"
#include "wind/wind_cube.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TWindCube> cube;
  try {
    cube = TWindCube::WindCubeFromFWFBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    return 0;
  }
  int32_t twd;
  float tws;
  for (double f : {0.0, 0.5, 0.999})
    cube->getWindForecastSample(cube->fLatMin + f * cube->NumRows() * cube->fGridRes,
                                cube->fLonMin + f * cube->NumCols() * cube->fGridRes,
                                f * cube->NumForecasts() * cube->fForecastInterval * 24, twd, tws);
  cube->FWFBytes();
  // The header text formats the timestamp, the interval and the grid: every accepted value must
  // format cleanly.
  std::vector<std::string> sl;
  cube->getCubeHeader(sl);
  cube->getShortHeader();
  cube->upToForecast();
  cube->clipCubeToStringList(cube->fLatMin + 1, cube->fLonMin + 1, sl);
  return 0;
}
