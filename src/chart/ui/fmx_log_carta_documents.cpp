// The chart control's document operations: the view and colours a document carries, its chart
// entries, a new empty document and opening chart files.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "chart/cht_document.h"
#include "chart/cht_poli_points.h"
#include "chart/coastline_set.h"
#include "chart/ui/fmx_log_carta.h"
#include "util/errors.h"
#include "util/number_format.h"

using namespace chart;

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return LowerCase(a) == LowerCase(b);
}

}  // namespace

void TfmxLogCarta::StoreViewInDocument() {
  TChtDocument& d = fModel->Document();
  // Every document was written with a view of 0/0/0 and the default colours.
  d.LatC = fView.Escala.LatC;
  d.LonC = fView.Escala.LonC;
  d.NGLon = fView.Escala.NGLon;
  const TChtChart& c = fModel->Chart();
  d.fSeaColor = c.fSeaColor;
  d.fGridColor = c.fGridColor;
  d.fDefaultLandColor = c.fDefaultLandColor;
  d.fDefaultShoreColor = c.fDefaultShoreColor;
}

void TfmxLogCarta::ApplyDocumentCharts() {
  // The document's layers replace the loaded ones; the built-in coastlines stay.
  if (!fBuiltInCoastlines) {
    fModel->DisposeVectorCharts();
    fModel->Document().CHTFiles.clear();
  }
  for (const auto& e : fModel->Document().Charts.Items) {
    fModel->SetSeaColor(kDefaultSeaColor);
    fModel->SetGridColor(kDefaultGridColor);
    fModel->SetDefaultLandColor(kDefaultLandColor);
    fModel->SetDefaultShoreColor(kDefaultShoreColor);
    LoadChartFile(*e);
    if (e->SeaColor) fModel->SetSeaColor(e->SeaColor);
    if (e->GridColor) fModel->SetGridColor(e->GridColor);
    if (e->LandColor) fModel->SetDefaultLandColor(e->LandColor);
    if (e->ShoreColor) fModel->SetDefaultShoreColor(e->ShoreColor);
  }
  FullRebuildNeeded();
}

void TfmxLogCarta::LoadChartFile(const TChtFileObject& aEntry) {
  if (!fBuiltInCoastlines) OpenChartFile(aEntry.FileName, true);
  // A damaged entry's view is not taken (the reader checks numbers, not their ranges).
  if (std::fabs(aEntry.LatC) <= 90 && std::fabs(aEntry.LonC) <= 360 && aEntry.NGLon > 0 &&
      aEntry.NGLon <= 360)
    InitEscala({aEntry.LatC, aEntry.LonC}, aEntry.NGLon);  // raises OnChangeScale
}

void TfmxLogCarta::NewDesktop() {
  // The built-in coastlines are the land the boat sails against: they stay.
  if (!fBuiltInCoastlines) fModel->DisposeVectorCharts();
  fModel->ClearMarks();
  fModel->ClearTracks();
  fModel->ClearRoutes();
  TChtDocument& d = fModel->Document();
  d.CHTFiles.clear();
  d.Charts.ClearFiles();
  d.Kept.clear();
  d.NavDesktopFileName.clear();
  FullRebuildNeeded();
}

void TfmxLogCarta::OpenChartFile(const std::string& aFileName, bool bMerge) {
  if (!IsChartLayerFile(aFileName)) return;
  if (bMerge && ChartFileLoaded(aFileName)) return;
  ApplyChartFileLayer(aFileName,
                      ReadChartFileLayer(ChartFilePath(aFileName, fCurrentDir), &fModel->Chart()),
                      bMerge);
}

bool TfmxLogCarta::ChartFileLoaded(const std::string& aFileName) const {
  const std::string name = ChartFilePath(aFileName, fCurrentDir);
  const auto& files = fModel->Document().CHTFiles;
  return std::any_of(files.begin(), files.end(), [&](const std::string& f) {
    return SameNameIgnoringCase(f, aFileName) || SameNameIgnoringCase(f, name);
  });
}

void TfmxLogCarta::ApplyChartFileLayer(const std::string& aFileName, TChartFileLayer aLayer,
                                       bool bMerge) {
  TChtDocument& d = fModel->Document();
  const std::shared_ptr<const TCoastline>& old = fModel->Coastlines().List(crHigh);
  auto result = std::make_shared<TCoastline>();
  if (bMerge && old) *result = *old;
  result->insert(result->end(), std::make_move_iterator(aLayer.land.begin()),
                 std::make_move_iterator(aLayer.land.end()));
  TChtObjectList& objects = fModel->LayerObjects();
  if (!bMerge) {
    d.CHTFiles.clear();
    objects.clear();
  }
  for (auto& o : aLayer.objects) {
    o->fChart = &fModel->Chart();
    objects.push_back(std::move(o));
  }
  // A new list: the views drop what they made of the old one (their polygon caches with it).
  fModel->SetCoastline(crHigh, std::move(result));
  d.AddChartFile(aFileName);
  if (fView.Escala.LatC == 0 && fView.Escala.LonC == 0) {
    fView.Escala.InitEscala({-23.5, 46.5}, 20);
    fView.Escala.ZoomOut(1.5);
    fView.Escala.RecalcEscala();
    ScaleChanged();
  }
  FullRebuildNeeded();
}
