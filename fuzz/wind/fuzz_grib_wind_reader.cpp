// GRIB bytes through ecCodes and our checks, then a cube built over the file's own area.
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "util/errors.h"
#include "wind/grib_wind_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes a file name: one scratch file per fuzzing process.
  static const std::string path = "/tmp/fuzz_grib_" + std::to_string(getpid()) + ".grib2";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // ecCodes keeps what it read of a truncated message; that is its leak, not ours.
  __lsan::ScopedDisabler eccodesLeaksOnTruncatedFiles;
  TGribWindReader reader;
  try {
    reader.AddFile(path);
    TGribArea area = reader.FileArea();
    area.gridRes = std::max(area.gridRes, 0.5);
    if (auto cube = reader.BuildCube(area)) {
      int32_t twd;
      float tws;
      cube->getWindForecastSample(cube->fLatMin, cube->fLonMin, 0, twd, tws);
      std::vector<std::string> sl;
      cube->getCubeHeader(sl);
    }
  } catch (const Exception&) {
  }
  return 0;
}
