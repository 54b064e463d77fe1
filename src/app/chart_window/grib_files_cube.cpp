#include "app/chart_window/grib_files_cube.h"

#include <algorithm>

#include "util/errors.h"
#include "wind/grib_wind_reader.h"

std::unique_ptr<TWindCube> WindCubeFromGribFiles(const std::vector<std::string>& aFiles,
                                                 std::string& aError) {
  if (aFiles.empty()) {
    aError = "no GRIB file chosen";
    return nullptr;
  }
  struct TTimedFile {
    TDateTime time;
    std::string name;
  };
  std::vector<TTimedFile> timed;
  std::string current;
  try {
    for (const std::string& f : aFiles) {
      current = f;
      TGribWindReader one;
      one.AddFile(f);
      timed.push_back({one.Forecast(0).validTime, f});
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TTimedFile& a, const TTimedFile& b) { return a.time < b.time; });
    TGribWindReader reader;
    for (const TTimedFile& f : timed) {
      current = f.name;
      reader.AddFile(f.name);
    }
    current.clear();
    return reader.BuildCube(reader.FileArea());
  } catch (const Exception& e) {
    aError = current.empty() ? e.Message() : current + ": " + e.Message();
    return nullptr;
  }
}
