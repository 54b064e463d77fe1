// The chart control's documents: a saved document carries the chart's view and colours and
// opening one applies them (also with the built-in coastlines, which then stay); chart layers
// open replacing or merged, each file once; a new desktop empties the document.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "chart/cht_document.h"
#include "chart_ui/chart_fixture.h"
#include "util/errors.h"
#include "util/number_format.h"

namespace {

class ChartDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    c.resize(400, 300);
  }
  // A ".cht" layer of one closed square polygon of side 1 degree from (lat, lon).
  std::string Layer(const char* aName, double lat, double lon) {
    const std::string path = fDir.filePath(aName).toStdString();
    std::ofstream f(path);
    f << "O;Polygon;" << aName << "\nA;color=$FFFF0000\n";
    for (auto [la, lo] : {std::pair{lat, lon}, {lat, lon + 1}, {lat + 1, lon + 1}, {lat + 1, lon},
                          {lat, lon}})
      f << "P;" << la << ";" << lo << "\n";
    return path;
  }
  size_t HiPolygons() const {
    const auto& l = c.Model().Coastlines().List(crHigh);
    return l ? l->size() : 0;
  }
  QApplication& fApp = TestApp();  // before the control
  QTemporaryDir fDir;
  TfmxLogCarta c;
};

}  // namespace

TEST_F(ChartDocuments, SavedViewAndColoursComeBackWhenTheDocumentIsOpened) {
  c.fBuiltInCoastlines = false;
  c.OpenChartFile(Layer("isle.cht", -23, 43), false);
  c.InitEscala({-22.5, 43.5}, 3.0);
  c.Model().SetGridColor(0xFF112233);
  c.Model().SetSeaColor(0xFF000040);
  c.StoreViewInDocument();
  std::ostringstream text;
  chart::WriteNavDocument(c.Model().Document(), text, fDir.path().toStdString());
  const std::string nav = text.str();
  EXPECT_NE(nav.find("O;Chart;isle.cht;-22.500000; 43.500000;  3.000000"), std::string::npos)
      << nav;
  EXPECT_NE(nav.find("A;gridcolor=$FF112233"), std::string::npos) << nav;
  EXPECT_NE(nav.find("A;seacolor=$FF000040"), std::string::npos) << nav;

  // Opened in two fresh charts: built-in coastlines (the file is not read, the island stays)
  // and a chart that reads its layers (they replace the island).
  for (bool builtIn : {true, false}) {
    TfmxLogCarta d;
    d.resize(400, 300);
    const auto island = IslandCoast(10, 10, 11, 11);
    d.Model().SetCoastline(crHigh, island);
    d.fBuiltInCoastlines = builtIn;
    d.fCurrentDir = fDir.path().toStdString();
    std::istringstream in(nav);
    d.Model().Document() = chart::ReadNavDocument(in, &d.Model().Chart());
    double changedLat = 0;
    d.OnChangeScale = [&](double lat, double) { changedLat = lat; };
    d.ApplyDocumentCharts();
    EXPECT_DOUBLE_EQ(d.CenterLat(), -22.5) << builtIn;
    EXPECT_DOUBLE_EQ(d.CenterLon(), 43.5) << builtIn;
    EXPECT_DOUBLE_EQ(d.WidthDeg(), 3.0) << builtIn;
    EXPECT_DOUBLE_EQ(changedLat, -22.5) << builtIn;
    EXPECT_EQ(d.Model().Chart().fGridColor, 0xFF112233u) << builtIn;
    EXPECT_EQ(d.Model().Chart().fSeaColor, 0xFF000040u) << builtIn;
    EXPECT_EQ(d.Model().Chart().fDefaultLandColor, chart::kDefaultLandColor) << builtIn;
    const auto& hi = d.Model().Coastlines().List(crHigh);
    ASSERT_TRUE(hi);
    ASSERT_EQ(hi->size(), 1u) << builtIn;
    EXPECT_EQ(hi->front().Name, builtIn ? "P1" : "isle.cht") << "the island, or the layer";
  }
}

TEST_F(ChartDocuments, LayersOpenReplacingOrMergedEachFileOnce) {
  c.fBuiltInCoastlines = false;
  const std::string a = Layer("a.cht", -23, 43), b = Layer("b.cht", -20, 40);
  c.OpenChartFile(a, false);
  EXPECT_EQ(HiPolygons(), 1u);
  // The first layer on a chart still centred at 0, 0 gives it the first view.
  EXPECT_DOUBLE_EQ(c.CenterLat(), -23.5);
  EXPECT_DOUBLE_EQ(c.CenterLon(), 46.5);
  EXPECT_DOUBLE_EQ(c.WidthDeg(), 30.0);
  c.OpenChartFile(a, true);  // already loaded: not read again
  EXPECT_EQ(HiPolygons(), 1u);
  c.fCurrentDir = fDir.path().toStdString();
  c.OpenChartFile("b.cht", true);  // relative to the document's folder
  EXPECT_EQ(HiPolygons(), 2u);
  EXPECT_EQ(c.Model().Document().CHTFiles.size(), 2u);
  c.OpenChartFile(a, false);  // replace
  EXPECT_EQ(HiPolygons(), 1u);
  EXPECT_EQ(c.Model().Document().CHTFiles, std::vector<std::string>{a});
  c.OpenChartFile(fDir.filePath("notes.txt").toStdString(), false);  // not a chart: nothing
  EXPECT_EQ(HiPolygons(), 1u);
  EXPECT_THROW(c.OpenChartFile(fDir.filePath("gone.cht").toStdString(), true), EInOutError);
  EXPECT_EQ(HiPolygons(), 1u);
}

TEST_F(ChartDocuments, ANewDesktopEmptiesTheDocumentAndKeepsTheBuiltInCoastlines) {
  c.Model().SetCoastline(crHigh, IslandCoast(10, 10, 11, 11));
  c.Model().AddPointToTrack("GPS", true, 46000, -23, 43, "", 0xFFFFFFFF);
  c.Model().InsertMark("M1", -23, 43, 0);
  c.Model().Document().NavDesktopFileName = "old.nav";
  c.Model().Document().CHTFiles = {"gshhs_h.b"};
  c.NewDesktop();
  const chart::TChtDocument& d = c.Model().Document();
  EXPECT_TRUE(d.Tracks.empty());
  EXPECT_TRUE(d.Objetos.empty());
  EXPECT_TRUE(d.CHTFiles.empty());
  EXPECT_TRUE(d.NavDesktopFileName.empty());
  EXPECT_EQ(HiPolygons(), 1u);
  c.fBuiltInCoastlines = false;  // a chart of loaded layers drops them too
  c.NewDesktop();
  EXPECT_EQ(HiPolygons(), 0u);
}
