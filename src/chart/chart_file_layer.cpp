#include "chart/chart_file_layer.h"

#include <filesystem>

#include "chart/cht_poli_points.h"
#include "chart/coastline_set.h"
#include "util/errors.h"
#include "util/number_format.h"

namespace chart {

namespace {

std::string Extension(const std::string& aFileName) {
  return LowerCase(std::filesystem::path(aFileName).extension().string());
}

}  // namespace

std::string ChartFilePath(const std::string& aFileName, const std::string& aCurrentDir) {
  std::filesystem::path path(aFileName);
  if (path.is_relative() && !aCurrentDir.empty()) path = std::filesystem::path(aCurrentDir) / path;
  return path.string();
}

bool IsChartLayerFile(const std::string& aFileName) {
  const std::string ext = Extension(aFileName);
  return ext == ".b" || ext == ".cht";
}

TChartFileLayer ReadChartFileLayer(const std::string& aPath, TChtChart* aChart) {
  if (!std::filesystem::exists(aPath)) throw EInOutError("File " + aPath + " not found");
  TChartFileLayer layer;
  layer.path = aPath;
  if (Extension(aPath) == ".b") {
    const TCoastlineLoadResult r = LoadCoastlineFile(aPath, layer.land);
    if (!r.fParseOk) throw EFormatError(aPath + ": " + r.fErrorMessage);
    return layer;
  }
  // The polygons are the layer's land; every other object is drawn over it as it was read.
  for (auto& o : ReadVectorChartFile(aPath, aChart)) {
    const auto* poly = dynamic_cast<const TChtPolygon*>(o.get());
    if (!poly) {
      layer.objects.push_back(std::move(o));
      continue;
    }
    if (poly->Count() == 0) continue;
    TGSHHSPolygon p;
    p.Id = int32_t(layer.land.size());
    p.Name = poly->Name;
    p.Level = 1;
    p.Color = poly->Color;
    p.BGColor = poly->BGColor;
    p.DefaultColors = poly->DefaultColors;
    for (int i = 0; i < poly->Count(); ++i) {
      p.InsertPoint(poly->GetLatitude(i), poly->GetLongitude(i));
      p.Points.push_back({poly->GetLatitude(i), poly->GetLongitude(i)});
    }
    layer.land.push_back(std::move(p));
  }
  return layer;
}

}  // namespace chart
