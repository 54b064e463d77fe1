#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "polars/boat_polars_database.h"
#include "polars/polar_helpers.h"
#include "util/errors.h"

namespace {
// Jib: lines at 6 and 10 kn; Spi: one line at 10 kn, faster than the Jib at 90 and beyond.
const char* kTwoSails = R"(<?xml version="1.0"?>
<polars boatname="Tester">
<sails>
<sail name="Jib" id="1" bmpfile="jib.png" iconindex="1" visible="-1">
0;6;10;
38;4.00;5.00;
60;5.00;5.80;
90;5.00;6.00;
150;4.00;5.00;
</sail>
<sail name="Spi" id="2" visible="0">
0;10;
38;2.00;
90;6.50;
150;7.00;
</sail>
</sails>
</polars>
)";

double Rad(double deg) { return deg * M_PI / 180; }

class BoatPolars : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.SetXMLText(std::string(kTwoSails))); }
  TBoatPolarsDatabase db;
  bool zz = false;
  int sail = 0;
};
}  // namespace

TEST_F(BoatPolars, ReadsAttributesWithTheirDefaults) {
  EXPECT_EQ(db.Boatname(), "Tester");
  EXPECT_FALSE(db.Changed());
  ASSERT_EQ(db.SailCount(), 2);
  const TZelSailPolars& jib = *db.SailPolars(0);
  const TZelSailPolars& spi = *db.SailPolars(1);
  EXPECT_EQ(jib.Sailname, "Jib");
  EXPECT_EQ(jib.BMPname, "jib.png");
  EXPECT_EQ(jib.SailIconIndex, 1);
  EXPECT_TRUE(jib.Visible());
  EXPECT_FALSE(spi.Visible());
  EXPECT_EQ(spi.SailIconIndex, -1);
  EXPECT_EQ(jib.Count(), 2);
  EXPECT_EQ(jib.Line(1)->Count(), 4);
  EXPECT_EQ(jib.Line(1)->Points()[2].SailNumber, 1) << "points carry their sail's number";
  EXPECT_EQ(db.SailNumber2SailName(2), "Spi");
  EXPECT_EQ(db.SailNumber2SailName(7), "?");
  EXPECT_EQ(db.SailNumber2IconIndex(1), 1);
  EXPECT_EQ(db.SailNumber2IconIndex(2), 3) << "iconindex absent: the default table";
  EXPECT_EQ(db.IconIndex2SailNumber(1), 1);
  EXPECT_EQ(db.IconIndex2SailNumber(3), 32);
  EXPECT_EQ(db.getMaxBoatspeed(), 7.0);
  EXPECT_EQ(db.getPolarDBDescription(), "");
}

TEST_F(BoatPolars, BoatSpeedIsTheBestSail) {
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeed(90, 10, zz, sail), 6.5);
  EXPECT_EQ(sail, 2);
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeed(60, 10, zz, sail), 5.8);
  EXPECT_EQ(sail, 1);
  // Wind 8 between the Jib's 6 and 10 kn lines: halfway. The Spi has only its 10 kn line, so it
  // gives 0.8 x its speed there.
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeed(60, 8, zz, sail), 5.4);
  // Wind 3 below the lowest line (6 kn): half the 6-kn speed.
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeed(60, 3, zz, sail), 2.5);
  // Zigzag: angle 20 is cos(18) x the speed at 38.
  EXPECT_NEAR(db.CalcBoatSpeed(20, 10, zz, sail), std::cos(Rad(18)) * 5.0, 1e-9);
  EXPECT_TRUE(zz);
  db.SetAutoZigZag(false);
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeed(20, 10, zz, sail), 5.0) << "below the first angle";
  EXPECT_FALSE(zz);
  EXPECT_TRUE(db.MergedSail().fAutoZigZag) << "the merged sail keeps tacking";
  EXPECT_TRUE(db.MergedSail().SailCalcBoatSpeed(20, 10, zz, sail) > 0 && zz);
  bool sub = false;
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeedWithSail(90, 10, 1, zz, sub), 6.0);
  EXPECT_TRUE(sub);
  EXPECT_DOUBLE_EQ(db.CalcBoatSpeedWithSail(90, 10, 2, zz, sub), 6.5);
  EXPECT_FALSE(sub);
  EXPECT_EQ(db.CalcBoatSpeedWithSail(90, 10, 4, zz, sub), 0.0);
}

TEST_F(BoatPolars, EqualSpeedsKeepTheFirstSail) {
  TBoatPolarsDatabase same;
  ASSERT_TRUE(same.SetXMLText(std::string(
      "<polars><sails><sail id=\"1\">0;10;\n90;6;\n120;6;</sail><sail id=\"2\">0;10;\n90;6;\n"
      "120;6;</sail>"
      "</sails></polars>")));
  EXPECT_DOUBLE_EQ(same.CalcBoatSpeed(90, 10, zz, sail), 6.0);
  EXPECT_EQ(sail, 1);
  TBoatPolarsDatabase empty;
  sail = 42;
  EXPECT_EQ(empty.CalcBoatSpeed(90, 10, zz, sail), 0.0);
  EXPECT_EQ(sail, 42) << "no sails: outputs untouched";
  EXPECT_EQ(empty.FindAddLine(10), nullptr);
}

TEST_F(BoatPolars, MergedSailHoldsTheBestOfEverySail) {
  const TZelSailPolars& merged = db.MergedSail();
  EXPECT_EQ(merged.SailNumber, 255);
  EXPECT_EQ(merged.Sailname, "[Merged]");
  EXPECT_TRUE(merged.ReadOnly);
  ASSERT_EQ(merged.Count(), 2) << "the first sail's wind speeds";
  const TPolarLine& ten = *merged.Line(1);
  struct Case {
    int angle;
    double speed;
    int sail;
  } cases[] = {{38, 5.0, 1}, {60, 5.8, 1}, {90, 6.5, 2}, {150, 7.0, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ten[i].WindAngle, cases[i].angle);
    EXPECT_DOUBLE_EQ(ten[i].BoatSpeed, cases[i].speed) << cases[i].angle;
    EXPECT_EQ(ten[i].SailNumber, cases[i].sail) << cases[i].angle;
  }
  // At 6 kn the Spi answers with 0.6 x its 10-kn speed: 3.9 at 90 beats the Jib's 5.0? No.
  EXPECT_DOUBLE_EQ((*merged.Line(0))[2].BoatSpeed, 5.0);
  EXPECT_DOUBLE_EQ((*merged.Line(0))[3].BoatSpeed, 4.2);
  EXPECT_EQ((*merged.Line(0))[3].SailNumber, 2);
  // VMC works on the merged sail: wind from 0 (towards 180), destination 180 (downwind):
  // 90 and 150 examined, 150 being the last point is not: beam reach at 90 gives cos 90 = 0,
  // 60 gives cos(120) < 0, so the best is the 90-degree point ... only when > 0.
  double bs = 0, course = 0, vmc = 0;
  EXPECT_TRUE(db.CalcVMC(180, 10, 120, bs, course, vmc));
  EXPECT_DOUBLE_EQ(bs, 6.5);
  EXPECT_EQ(course, 450);
  EXPECT_NEAR(vmc, 6.5 * std::cos(Rad(30)), 1e-9);
  EXPECT_EQ(db.WindAngleForMaximumSpeed(10), 90);
  int c = 85;
  db.SnapCourseToPolarVertice(180, c);
  EXPECT_EQ(c, 90);
}

TEST_F(BoatPolars, FindAddLineCachesInterpolatedLines) {
  TPolarLine* line = db.FindAddLine(8);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->bInterpolationCache);
  EXPECT_EQ(line->WindSpeed, 8);
  EXPECT_DOUBLE_EQ((*line)[1].BoatSpeed, 5.4);
  EXPECT_EQ(db.FindAddLine(8.01), line) << "found again within 0.02 kn";
  EXPECT_EQ(db.MergedSail().Count(), 3);
  EXPECT_EQ(db.FindAddLine(20), db.MergedSail().Line(2)) << "above every line: the last";
  db.ClearInterpolatedLines();
  EXPECT_EQ(db.MergedSail().Count(), 2);
  EXPECT_EQ(db.FindLine(8, true)->WindSpeed, 6);
  EXPECT_EQ(db.FindLineWithsail(8, 2, true), nullptr);
  EXPECT_EQ(db.FindLineWithsail(8, 2, false)->WindSpeed, 10);
}

TEST_F(BoatPolars, CloneIsIndependent) {
  db.SetAutoZigZag(false);
  auto copy = db.CloneDatabase();
  ASSERT_EQ(copy->SailCount(), 2);
  EXPECT_FALSE(copy->GetAutoZigZag());
  EXPECT_FALSE(copy->SailPolars(1)->Visible());
  for (int angle : {20, 60, 90, 150})
    for (double ws : {3.0, 8.0, 10.0}) {
      bool z1, z2;
      int s1, s2;
      EXPECT_EQ(copy->CalcBoatSpeed(angle, ws, z1, s1), db.CalcBoatSpeed(angle, ws, z2, s2));
      EXPECT_EQ(s1, s2);
    }
  copy->FindAddLine(8);
  EXPECT_EQ(copy->MergedSail().Count(), 3);
  EXPECT_EQ(db.MergedSail().Count(), 2) << "the copy caches its own lines";
  EXPECT_EQ(copy->SailPolars(0)->ParentDB(), copy.get());
}

TEST_F(BoatPolars, XmlRoundTrip) {
  db.SetBoatname("A \"quoted\" <boat> & co");
  EXPECT_TRUE(db.Changed());
  db.SailPolars(1)->Sailname = "Spi & Co";
  std::vector<std::string> lines;
  db.GetXMLText(lines);
  EXPECT_EQ(lines[1], "<!-- edited with Quenta -->");
  EXPECT_EQ(lines[3],
            "<sail name=\"Jib\" id=\"1\" bmpfile=\"jib.png\" iconindex=\"1\" visible=\"-1\">");
  EXPECT_EQ(lines[4], "0;6;10;");
  EXPECT_EQ(lines[5], "38;4.00;5.00;");
  EXPECT_EQ(lines.back(), "</polars>");
  const std::string path =
      (std::filesystem::temp_directory_path() / "boat_polars_roundtrip.xml").string();
  db.SaveToXML(path);
  EXPECT_EQ(db.getPolarDBDescription(), "MSP: " + path);
  TBoatPolarsDatabase back;
  ASSERT_TRUE(back.LoadFromXML(path));
  EXPECT_EQ(back.getPolarDBDescription(), "boat_polars_roundtrip.xml");
  EXPECT_EQ(back.Boatname(), db.Boatname());
  ASSERT_EQ(back.SailCount(), 2);
  EXPECT_EQ(back.SailPolars(1)->Sailname, "Spi & Co");
  EXPECT_FALSE(back.SailPolars(1)->Visible());
  EXPECT_EQ(back.SailPolars(1)->SailIconIndex, -1);
  for (int angle : {20, 45, 90, 120, 170})
    for (double ws : {3.0, 6.0, 8.0, 12.0}) {
      bool z1, z2;
      int s1, s2;
      EXPECT_DOUBLE_EQ(back.CalcBoatSpeed(angle, ws, z1, s1), db.CalcBoatSpeed(angle, ws, z2, s2));
      EXPECT_EQ(s1, s2);
    }
  EXPECT_FALSE(back.LoadFromXML(path + ".missing"));
  EXPECT_EQ(back.SailCount(), 2) << "a missing file changes nothing";
  EXPECT_FALSE(back.SetXMLText(std::string("<polars><sails>")));
  EXPECT_EQ(back.SailCount(), 0);
}

TEST(SailTable, HeaderAndRowRules) {
  TZelSailPolars sail(nullptr);
  sail.SailNumber = 4;
  // Only the field after a trailing ";" is skipped in the header; an empty field ends a row.
  sail.LoadFromSL({"0;6;10;", "", "45;5.0;9.9:2;", "90;6.0;;7"});
  ASSERT_EQ(sail.Count(), 2);
  EXPECT_EQ(sail.Line(1)->WindSpeed, 10);
  EXPECT_EQ(sail.Line(0)->Count(), 2);
  EXPECT_DOUBLE_EQ((*sail.Line(1))[0].BoatSpeed, 9.9);
  EXPECT_EQ((*sail.Line(1))[0].SailNumber, 4);
  EXPECT_EQ(sail.Line(1)->Count(), 1) << "an empty field ends the row";
  EXPECT_EQ(sail.Line(0)->Color, PolarLineColor(6));

  struct Case {
    std::vector<std::string> text;
    std::string message;
  } cases[] = {
      // A header field that is no number shifted every later column onto the wrong wind.
      {{"0;6;x;10;", "45;5.0;9.9;6.0"}, "invalid windspeed: \"x\""},
      {{"0;6;;10;", "45;5.0;9.9"}, "invalid windspeed: \"\""},
      {{"0;6;", "4x;5"}, "invalid windangle: 4x"},
      {{"0;6;", "45;fast"}, "invalid boatspeed: fast"},
      {{"0;6;", "45;5 5:2"}, "invalid boatspeed: 5 5:2"},
  };
  for (const Case& c : cases) {
    try {
      sail.LoadFromSL(c.text);
      ADD_FAILURE() << c.message;
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Rows shorter than the first line end early in the writer too, so nothing shifts.
  TZelSailPolars ragged(nullptr);
  ragged.LoadFromSL({"0;6;10;", "45;5;6;", "90;6;"});
  std::vector<std::string> out;
  ragged.SaveToSL(out, true);
  EXPECT_EQ(out, (std::vector<std::string>{"0;6;10;", "45;5.00;6.00;", "90;6.00;"}));
}

TEST(BoatPolarsXml, BadSailTableKeepsTheSailsReadSoFar) {
  TBoatPolarsDatabase db;
  const std::string bad =
      "<polars><sails><sail id=\"1\">0;10;\n90;6;</sail><sail id=\"2\">0;10;\nninety;6;</sail>"
      "</sails></polars>";
  try {
    db.SetXMLText(bad);
    ADD_FAILURE();
  } catch (const EFormatError& e) {
    EXPECT_EQ(e.Message(), "sail 2 \"\": invalid windangle: ninety");
  }
  EXPECT_EQ(db.SailCount(), 1);
  // Absent or unreadable numbers take their defaults; visible="1"/"true" count as true.
  ASSERT_TRUE(db.SetXMLText(std::string(
      "<polars><sails><sail id=\"x\" iconindex=\"?\" visible=\"true\">0;10;\n90;6;</sail>"
      "<sail visible=\"false\"/></sails></polars>")));
  EXPECT_EQ(db.SailPolars(0)->SailNumber, 0);
  EXPECT_EQ(db.SailPolars(0)->SailIconIndex, -1);
  EXPECT_TRUE(db.SailPolars(0)->Visible());
  EXPECT_FALSE(db.SailPolars(1)->Visible());
  ASSERT_FALSE(db.SetXMLText(std::string("<polars/>")));
  EXPECT_EQ(db.LastError(), "holds no sails");
  EXPECT_EQ(db.MergedSail().Count(), 0) << "no sails leave no merged speeds behind";
}

TEST(PolarHelpers, ColoursAndNames) {
  struct Case {
    double ws;
    uint32_t colour;
  } cases[] = {{0, 0xFFD3D3D3},  {4, 0xFFCD853F},  {4.1, 0xFFFF6347}, {10, 0xFF808000},
               {20, 0xFF808000}, {50, 0xFFFF00FF}, {50.5, 0xFF000000}};
  for (const Case& c : cases) EXPECT_EQ(PolarLineColor(c.ws), c.colour) << c.ws;
  EXPECT_EQ(BoatTypeFromName("trimaran"), 2);
  EXPECT_EQ(BoatTypeFromName("raft"), 0);
  EXPECT_EQ(BoatTypeName(1), "catamaran");
  EXPECT_EQ(BoatTypeName(9), "monohull");
}

TEST(ShippedPolars, TheSimulatedBoatLoadsAndSails) {
  TBoatPolarsDatabase db;
  ASSERT_TRUE(db.LoadFromXML(std::string(SAIL_DATA_DIR) + "/polars.xml"));
  ASSERT_GE(db.SailCount(), 1);
  EXPECT_EQ(db.getPolarDBDescription(), "polars.xml");
  bool zz;
  int32_t sail;
  // Every wind from 4 to 25 knots moves the boat on every point of sail with some sail.
  for (double tws : {4.0, 10.0, 25.0})
    for (int twa : {20, 45, 90, 135, 180}) {
      const double bs = db.CalcBoatSpeed(twa, tws, zz, sail);
      EXPECT_GT(bs, 0.0) << twa << " at " << tws;
      EXPECT_NE(db.SailNumber2SailName(sail), "?") << twa << " at " << tws;
    }
  // The merged sail has the first sail's grid; the file writes back unchanged.
  std::vector<std::string> lines;
  db.GetXMLText(lines);
  std::ifstream in(std::string(SAIL_DATA_DIR) + "/polars.xml");
  std::vector<std::string> file;
  for (std::string line; std::getline(in, line);) file.push_back(line);
  EXPECT_EQ(lines, file);
}

// The tack and gybe costs ride on the root element: absent they are the defaults and stay absent
// on writing; given they are read and written back; a value that is not a sane number of seconds
// refuses the file rather than routing with nonsense.
TEST(BoatPolarsXml, ManoeuvrePenaltyAttributes) {
  auto withRoot = [](const std::string& attributes) {
    std::string text = kTwoSails;
    const std::string root = "<polars boatname=\"Tester\"";
    return text.replace(text.find(root), root.size(), root + attributes);
  };
  TBoatPolarsDatabase db;
  ASSERT_TRUE(db.SetXMLText(std::string(kTwoSails)));
  EXPECT_EQ(db.ManoeuvrePenalty().fTackSeconds, kDefaultTackPenaltySeconds);
  EXPECT_EQ(db.ManoeuvrePenalty().fGybeSeconds, kDefaultGybePenaltySeconds);
  std::vector<std::string> lines;
  db.GetXMLText(lines);
  EXPECT_EQ(lines[0], "<polars boatname=\"Tester\">");

  ASSERT_TRUE(db.SetXMLText(withRoot(" tackpenalty=\"42.5\"")));
  EXPECT_EQ(db.ManoeuvrePenalty().fTackSeconds, 42.5);
  EXPECT_EQ(db.ManoeuvrePenalty().fGybeSeconds, kDefaultGybePenaltySeconds) << "one given alone";
  ASSERT_TRUE(db.SetXMLText(withRoot(" tackpenalty=\"42.5\" gybepenalty=\"0\"")));
  lines.clear();
  db.GetXMLText(lines);
  EXPECT_EQ(lines[0], "<polars boatname=\"Tester\" tackpenalty=\"42.5\" gybepenalty=\"0\">");
  TBoatPolarsDatabase back;
  ASSERT_TRUE(back.SetXMLText(lines));
  EXPECT_EQ(back.ManoeuvrePenalty().fTackSeconds, 42.5);
  EXPECT_EQ(back.ManoeuvrePenalty().fGybeSeconds, 0.0);
  EXPECT_EQ(db.CloneDatabase()->ManoeuvrePenalty().fTackSeconds, 42.5);

  for (const char* bad : {"-5", "abc", "", "1e9", "nan"}) {
    EXPECT_FALSE(db.SetXMLText(withRoot(std::string(" gybepenalty=\"") + bad + "\"")))
        << "gybepenalty=\"" << bad << "\"";
    EXPECT_NE(db.LastError().find("gybepenalty"), std::string::npos) << db.LastError();
  }
  ASSERT_TRUE(db.SetXMLText(std::string(kTwoSails)));
  EXPECT_EQ(db.ManoeuvrePenalty().fTackSeconds, kDefaultTackPenaltySeconds)
      << "a file without them does not keep the last file's";
}
