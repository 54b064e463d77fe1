#pragma once
// "Open GRIB...": GRIB2 files chosen by the user, one forecast time each, become one wind cube
// over the whole area of the files at their own resolution. The files may be chosen in any
// order: they are taken by forecast time.

#include <memory>
#include <string>
#include <vector>

#include "wind/wind_cube.h"

// Null with aError set (the reader's message, naming the file when one could not be read).
std::unique_ptr<TWindCube> WindCubeFromGribFiles(const std::vector<std::string>& aFiles,
                                                 std::string& aError);
