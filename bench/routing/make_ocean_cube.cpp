// Writes the benchmark's synthetic ocean forecast as an FWF cube and its cruiser polars, for runs
// of the command-line router:  make_ocean_cube ocean.fwf polars.xml
#include <cstdio>
#include <fstream>

#include "synthetic_ocean.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_ocean_cube CUBE.fwf POLARS.xml\n");
    return 1;
  }
  if (!OceanCube()->SaveAsFWF(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::ofstream(argv[2]) << CruiserPolarsXml();
  return 0;
}
