// The binary FWF form, then sampling and writing it back.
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
  return 0;
}
