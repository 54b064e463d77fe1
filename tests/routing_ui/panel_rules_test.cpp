// The routing panel's rules: the preconditions of a start and their messages, the combos, the
// position labels and marks, picking on the chart, the location sensor and the remembered
// positions.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <functional>

#include "routing_ui_fixture.h"
#include "util/state_box.h"
#include "util/text_forms.h"

namespace {

struct TStartCase {
  const char* what;
  std::function<void(THostedPanel&)> setUp;
  bool started;
  const char* error;    // shown by the application, or empty
  const char* console;  // the start of a console line the start (or the run) leaves, or empty
};

}  // namespace

TEST(PanelRulesTest, PreconditionsOfAStart) {
  const TStartCase cases[] = {
      {"start at 0, 0", [](THostedPanel& h) { h.panel.SetStartPos(0, 0); }, false,
       "invalid start pos", ""},
      {"destination at 0, 0", [](THostedPanel& h) { h.panel.SetDestPos(0, 0); }, false,
       "invalid dest pos", ""},
      {"destination 0 N 10 W is a position", [](THostedPanel& h) { h.panel.SetDestPos(0, 10); },
       true, "", "WR calculation started"},
      {"no wind cube", [](THostedPanel& h) { h.cube.reset(); }, false, "",
       "Downloading wind forecasts first"},
      {"cube 10.5 days old", [](THostedPanel& h) { h.clock.SetNowUTC(h.cube->fTimestamp + 10.5); },
       false, "", "Wind forecast too old: 10.5"},
      {"coastlines not loaded", [](THostedPanel& h) { h.chart.Model().DisposeVectorCharts(); },
       false, "", "Wait for chart loading"},
      {"land collision off",
       [](THostedPanel& h) { Click(h.panel, "cbLandCollisionDetection"); }, true, "",
       "no terrain nearby"},
      {"land collision on", [](THostedPanel&) {}, true, "", "polys:"},
      {"no polar data", [](THostedPanel& h) { h.polars = std::make_shared<TBoatPolarsDatabase>(); },
       true, "", "No polar data"},
      {"zero grid resolution", [](THostedPanel& h) { h.cube->fGridRes = 0; }, true, "",
       "grid resolution invalid"},
  };
  for (const TStartCase& c : cases) {
    THostedPanel h;
    h.SetRoute();
    TypeInto(h.panel, "comboLastIsochrone", "12");
    c.setUp(h);
    Click(h.panel, "btnGo_Cancel_WRCalc");
    EXPECT_EQ(h.panel.IsCalculatingWR(), c.started) << c.what;
    EXPECT_EQ(TextOf(h.panel, "btnGo_Cancel_WRCalc"), c.started ? "Cancel" : "Go") << c.what;
    EXPECT_EQ(h.errors, *c.error ? QStringList{c.error} : QStringList{}) << c.what;
    EXPECT_TRUE(h.WaitForEnd()) << c.what;
    if (*c.console)
      EXPECT_FALSE(h.console.filter(QRegularExpression("^" + QRegularExpression::escape(c.console)))
                       .isEmpty())
          << c.what << ": " << h.console.join(" | ").toStdString();
    EXPECT_EQ(h.downloads, c.console == std::string("Downloading wind forecasts first")) << c.what;
    if (std::string(c.what) == "cube 10.5 days old")  // the figure's unit, said plainly
      EXPECT_TRUE(h.console.contains("The wind forecast is 10.5 days old; a routing uses one at "
                                     "most 10 days old: download or open a newer one."))
          << h.console.join(" | ").toStdString();
  }
}

TEST(PanelRulesTest, ALandBoxIsMarkedAndOnlyOneRunAtATime) {
  THostedPanel h;
  h.SetRoute();
  h.simRunning = true;
  h.marks.clear();
  const TWRPointF start{25.0, 16.0}, dest{29.0, 15.0};
  ASSERT_TRUE(h.panel.calcWeatherRouting(12, true, pdLow, dest, start));
  EXPECT_FALSE(h.panel.calcWeatherRouting(12, true, pdLow, dest, start));
  EXPECT_EQ(h.pauses, std::vector<bool>{true});
  // The box: a third of the route beyond each end, at least 2 degrees each way.
  ASSERT_EQ(h.marks.size(), 2u);
  EXPECT_EQ(h.marks[0].kind, 4);
  EXPECT_EQ(h.marks[1].kind, 8);
  EXPECT_NEAR(h.marks[0].lat, 14.5, 1e-5);
  EXPECT_NEAR(h.marks[1].lat, 16.5, 1e-5);
  EXPECT_NEAR(h.marks[0].lon, 25.0 - 4.0 / 3.0, 1e-5);
  EXPECT_NEAR(h.marks[1].lon, 29.0 + 4.0 / 3.0, 1e-5);
  ASSERT_TRUE(h.WaitForEnd());
  EXPECT_EQ(h.pauses, (std::vector<bool>{true, false}));  // resumed at the end
}

TEST(PanelRulesTest, CombosGiveLengthAndDensity) {
  THostedPanel h;
  QComboBox* length = Part<QComboBox>(h.panel, "comboLastIsochrone");
  QComboBox* density = Part<QComboBox>(h.panel, "comboPointDensity");
  ASSERT_TRUE(length && density);
  QStringList items;
  for (int i = 0; i < length->count(); ++i) items << length->itemText(i);
  EXPECT_EQ(items, (QStringList{"12", "24", "36", "48", "60", "72", "96", "120", "144"}));
  EXPECT_EQ(length->currentText(), "72");
  EXPECT_EQ(density->currentText(), "Medium");
  const struct {
    const char* text;
    int32_t hours;
  } lengths[] = {{"96", 96}, {"abc", 72}, {"", 72}, {"30", 30}};
  for (auto c : lengths) {
    TypeInto(h.panel, "comboLastIsochrone", c.text);
    EXPECT_EQ(h.panel.LastIsochroneFromCombo(), c.hours) << c.text;
  }
  const struct {
    int index;
    TWRPointDensityType density;
  } densities[] = {{0, pdLow}, {1, pdMed}, {2, pdHi}, {-1, pdMed}};
  for (auto c : densities) {
    if (c.index >= 0)
      ChooseEntry(h.panel, "comboPointDensity", c.index);
    else  // no entry chosen: no input leads there, the panel must still give a density
      density->setCurrentIndex(-1);
    EXPECT_EQ(h.panel.DensityFromCombo(), c.density) << c.index;
  }
}

TEST(PanelRulesTest, PositionLabelsAndMarks) {
  THostedPanel h;
  EXPECT_EQ(TextOf(h.panel, "labWRStartPoint"), "0°00.0 N 0°00.0 E");
  EXPECT_EQ(TextOf(h.panel, "labWindcubeHeader"), "no winds");
  h.marks.clear();
  h.panel.SetStartPos(23.5, 45.25);
  EXPECT_EQ(TextOf(h.panel, "labWRStartPoint"), "23°30.00'N  45°15.00'W");
  h.panel.SetDestPos(-5.25, -8.5);
  EXPECT_EQ(TextOf(h.panel, "labWRDestPoint"), " 5°15.00'S   8°30.00'E");
  // Both refreshed together: the destination with one blank.
  h.panel.RefreshPositions();
  EXPECT_EQ(TextOf(h.panel, "labWRDestPoint"), " 5°15.00'S  8°30.00'E");
  // From the location sensor (east-positive): negated, one blank.
  h.panel.LocationSensorLocationChanged(10.0, -20.0);
  EXPECT_EQ(h.panel.StartPos().x, 20.0);
  EXPECT_EQ(TextOf(h.panel, "labWRStartPoint"), "10°00.00'N 20°00.00'W");
  ASSERT_EQ(h.marks.size(), 5u);
  const int kinds[] = {5, 0, 5, 0, 5};
  for (size_t i = 0; i < h.marks.size(); ++i) EXPECT_EQ(h.marks[i].kind, kinds[i]) << i;
  EXPECT_EQ(h.marks[1].lat, -5.25);
  EXPECT_EQ(h.marks[1].lon, -8.5);
}

TEST(PanelRulesTest, PickingOnTheChartAndThePointEditor) {
  THostedPanel h;
  int tools = 0, windowHandler = 0;
  h.panel.SelectPointLocationTool = [&] { ++tools; };
  h.chart.OnLocationPointed = [&](double, double) { ++windowHandler; };
  const struct {
    const char* button;
    bool start;
  } picks[] = {{"btnPointWRStart", true}, {"btnPointWRDest", false}};
  double lat = 30.0;
  for (auto p : picks) {
    h.panel.show();
    Click(h.panel, p.button);
    EXPECT_FALSE(h.panel.isVisible());
    EXPECT_TRUE(h.panel.PickingPoint());
    h.chart.OnLocationPointed(lat, 40.0);
    EXPECT_TRUE(h.panel.isVisible());
    EXPECT_EQ((p.start ? h.panel.StartPos() : h.panel.DestPos()).y, lat);
    EXPECT_FALSE(h.panel.PickingPoint());
    // The window's own handler is back after the pick.
    h.chart.OnLocationPointed(1.0, 1.0);
    EXPECT_EQ(h.panel.StartPos().y, 30.0);
    lat += 1.0;
  }
  EXPECT_EQ(tools, 2);
  EXPECT_EQ(windowHandler, 2);
  EXPECT_EQ(h.panel.DestPos().y, 31.0);
  // Not picking: a pointed position changes nothing.
  h.panel.ChartLocationPointed(50.0, 50.0);
  EXPECT_EQ(h.panel.StartPos().y, 30.0);

  h.panel.GetPointEditorPos = [](double& la, double& lo) {
    la = -12.0;
    lo = 3.0;
    return true;
  };
  Click(h.panel, "btnLastPoint");
  EXPECT_EQ(h.panel.StartPos().y, -12.0);
  EXPECT_EQ(h.panel.StartPos().x, 3.0);
}

TEST(PanelRulesTest, PositionsAreRememberedInSectionWR) {
  TestApp();
  TTestDataDir data;
  {
    TFrameWeatherRouting panel;
    panel.SetStartPos(38.5, 9.25);
    panel.SetDestPos(32.75, 16.5);
  }
  QSettings ini(data.dir.filePath("state.ini"), QSettings::IniFormat);
  EXPECT_DOUBLE_EQ(ini.value("WR/StartLat").toDouble(), 38.5);
  EXPECT_DOUBLE_EQ(ini.value("WR/StartLon").toDouble(), 9.25);
  EXPECT_DOUBLE_EQ(ini.value("WR/DestLat").toDouble(), 32.75);
  EXPECT_DOUBLE_EQ(ini.value("WR/DestLon").toDouble(), 16.5);

  TFrameWeatherRouting again;
  EXPECT_EQ(again.DestPos().x, 16.5);
  EXPECT_EQ(TextOf(again, "labWRStartPoint"), WRPositionText(38.5, 9.25, "  "));
  EXPECT_EQ(TextOf(again, "labWRDestPoint"), WRPositionText(32.75, 16.5, " "));
}

TEST(PanelRulesTest, TheLengthTheDensityAndTheLandSwitchComeBack) {
  TestApp();
  TTestDataDir data;
  {
    TFrameWeatherRouting a;
    TypeInto(a, "comboLastIsochrone", "24");
    ChooseEntry(a, "comboPointDensity", 2);
    Click(a, "cbLandCollisionDetection");
    EXPECT_DOUBLE_EQ(a.CoastSafetyFromCombo(), TFrameWeatherRouting::kDefaultCoastSafetyNm);
    TypeInto(a, "comboCoastSafety", "1.25");
    a.SetStartPos(16, 25);
  }  // the panel writes its state when it goes
  TFrameWeatherRouting b;
  EXPECT_DOUBLE_EQ(b.CoastSafetyFromCombo(), 1.25);
  // Typed nonsense or a negative distance is the default.
  for (const char* bad : {"abc", "-1", "nan"}) {
    TypeInto(b, "comboCoastSafety", bad);
    EXPECT_DOUBLE_EQ(b.CoastSafetyFromCombo(), TFrameWeatherRouting::kDefaultCoastSafetyNm) << bad;
  }
  EXPECT_EQ(Part<QComboBox>(b, "comboLastIsochrone")->currentText(), "24");
  EXPECT_EQ(Part<QComboBox>(b, "comboPointDensity")->currentIndex(), 2);
  EXPECT_FALSE(Part<QAbstractButton>(b, "cbLandCollisionDetection")->isChecked());
  EXPECT_DOUBLE_EQ(b.StartPos().y, 16);
}
