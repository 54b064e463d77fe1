/*
 * Loads polar tables from text and files, asks the calculators for boat speeds, and checks which
 * source the admin makes current. One calculator reads a whole table of angles against wind
 * speeds; the other collects single points and writes them to a file that it can read back. The
 * admin test works on global state: it sets the source files, message handler and change
 * notification before the first GetPolarCalc, which triggers the loading, and has to undo them at
 * the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "polars/boat_polars_database.h"
#include "polars/log_polar_calc.h"
#include "polars/tolvar_polar_admin.h"
#include "util/errors.h"

namespace {
// The header gives one wind speed per column, and each row starts with its wind angle. Three rows
// by three columns make the 9 points on 3 lines expected below, and a field may carry a sail after
// a colon.
const std::vector<std::string> kTable = {
    "twa;6;10;14",      //
    "30;5.0;6.0;6.5",   //
    "90;6.0:4;7.5;8",   //
    "150;4.0;6.0:2;7",  //
};

// The prefix shows up in the description that the admin test expects, so the two must change
// together.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("polars_test_" + name)).string();
}

// Binary mode keeps each line break exactly as written. The temporary stream closes at the end of
// the statement, so the file is complete before a loader opens it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

TEST(DefaultPolarCalculator, ReadsTheTableAndUsesTheLineBelow) {
  TDefaultPolarCalculator calc;
  calc.LoadFromSL(kTable);
  EXPECT_EQ(calc.PolarLines().Count(), 3);
  EXPECT_EQ(calc.PointCount(), 9);
  EXPECT_EQ(calc.getMaxBoatspeed(), 8.0);
  bool zz = true;
  int sail = -1;
  // Between lines the calculator never interpolates: the 10-kn line answers at 12 kn.
  EXPECT_DOUBLE_EQ(calc.CalcBoatSpeed(90, 12, zz, sail), 7.5);
  EXPECT_FALSE(zz);
  // The 7.5 field names no sail, which reads as 0.
  EXPECT_EQ(sail, 0);
  EXPECT_DOUBLE_EQ(calc.CalcBoatSpeed(90, 6, zz, sail), 6.0);
  EXPECT_EQ(sail, 4) << "speed:sail fields carry the sail";
  // Below the lowest line: the lowest line's speed, unscaled.
  EXPECT_DOUBLE_EQ(calc.CalcBoatSpeed(90, 3, zz, sail), 6.0);
  // Zigzag below 30 degrees: cos(20) x the 30-degree speed.
  EXPECT_NEAR(calc.CalcBoatSpeed(10, 6, zz, sail), 5.0 * std::cos(20 * M_PI / 180), 1e-9);
  EXPECT_NEAR(calc.CalcBoatSpeed(10, 6, zz, sail), 4.698, 5e-4);
  EXPECT_TRUE(zz);
  calc.CalcBoatSpeed(30, 6, zz, sail);
  EXPECT_FALSE(zz) << "30 degrees is not zigzag";
  calc.SetInterpolateBetweenLines(true);
  EXPECT_DOUBLE_EQ(calc.CalcBoatSpeed(90, 12, zz, sail), 7.5) << "the switch only stores";
  bool sub = false;
  // Sail 1 is asked for where the table has sail 4, and sub comes back true.
  calc.CalcBoatSpeedWithSail(90, 6, 1, zz, sub);
  EXPECT_TRUE(sub);
}

TEST(DefaultPolarCalculator, BadFieldsGiveTheirMessages) {
  // Numbers take a decimal point only, so 5,5 is refused. In the last case the error names zz, not
  // the earlier 5.5:x: an unreadable sail does not stop the load.
  struct Case {
    std::vector<std::string> text;
    std::string message;
  } cases[] = {
      {{"x;6;ten"}, "invalid windspeed: ten"},
      {{"x;6", "3O;5"}, "invalid windangle: 3O"},
      {{"x;6", "30;5,5"}, "invalid boatspeed: 5,5"},
      {{"x;6;8", "30;5.5:x;zz"}, "invalid boatspeed: zz"},
  };
  for (const Case& c : cases) {
    TDefaultPolarCalculator calc;
    try {
      calc.LoadFromSL(c.text);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // An empty header field ends the header; an empty row field ends the row; fields beyond the
  // header are ignored.
  TDefaultPolarCalculator calc;
  // Only the 6-kn column survives the header. The row for 40 adds its 5 and the row for 90 adds
  // its 6, which makes 2 points on one line; the empty text line is skipped.
  calc.LoadFromSL({"x;6;;10", "", "40;5;;9", "90;6;7;8;9"});
  EXPECT_EQ(calc.PolarLines().Count(), 1);
  EXPECT_EQ(calc.PointCount(), 2);
}

TEST(MyPolarDatabaseCalculator, PointsRoundTripAndFasterPointsWin) {
  TMyPolarDatabaseCalculator calc;
  EXPECT_TRUE(calc.AddPoint(90, 10, 6.0, 1));
  EXPECT_TRUE(calc.AddPoint(45, 10.01, 5.0, 1)) << "same line within 0.02 kn";
  EXPECT_FALSE(calc.AddPoint(90, 10, 5.5, 2)) << "slower point at a known angle is dropped";
  // False means that no point was added, not that nothing changed: the faster 6.5 replaces 6.0 at
  // this angle and brings its sail 2, as the lookup below shows.
  EXPECT_FALSE(calc.AddPoint(90, 10, 6.5, 2));
  EXPECT_TRUE(calc.AddPoint(90, 6, 4.0, 1));
  ASSERT_EQ(calc.PolarLines().Count(), 2);
  EXPECT_EQ(calc.PolarLines().Line(0)->WindSpeed, 6);
  bool zz;
  int sail;
  EXPECT_DOUBLE_EQ(calc.CalcBoatSpeed(90, 10, zz, sail), 6.5);
  EXPECT_EQ(sail, 2);
  // TDefaultPolarCalculator differs here: below its lowest line it answers with that line's speed.
  EXPECT_EQ(calc.CalcBoatSpeed(90, 3, zz, sail), 0.0) << "no line below: 0";
  EXPECT_EQ(sail, 0);

  const std::string path = TempPath("MyPolars.cvs");
  ASSERT_TRUE(calc.SaveToFile(path));
  std::ifstream in(path);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  std::getline(in, third);
  EXPECT_EQ(first, "# MyPolars.cvs - Polar chart points database. Format:");
  // Two heading lines come before the data. The 6-kn line was added last but is written first,
  // because the lines are kept in wind speed order.
  EXPECT_EQ(third, "90;6.000;4.000;1;");
  TMyPolarDatabaseCalculator back;
  // Three of the five data rows are readable: one has a non-numeric wind speed and one too few
  // fields. Rows load with or without the closing semicolon.
  WriteFile(path + "2", "# comment\n90;6;4;1;\nbad;line;x;1\n45;10;5;1\n90;10;6.5;2\nshort;1\n");
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back.PointCount(), 3);
  // Points that come from a file do not count as a change that needs saving.
  EXPECT_FALSE(back.fChanged);
  ASSERT_TRUE(back.LoadFromFile(path + "2"));
  EXPECT_EQ(back.PointCount(), 3) << "bad lines are skipped";
  EXPECT_FALSE(back.LoadFromFile(TempPath("missing.cvs")));
}

TEST(PolarAdmin, LoadsTheSourcesAndReportsFailures) {
  const std::string xml = TempPath("admin_polars.xml");
  const std::string csv = TempPath("admin_table.csv");
  WriteFile(xml,
            "<polars boatname=\"Test\"><sails><sail name=\"Jib\" id=\"1\">0;10;\n90;7;\n180;5;"
            "</sail></sails></polars>");
  WriteFile(csv, "x;6\n30;bad\n");
  std::vector<std::string> messages;
  SetPolarMessageHandler([&](const std::string& m) { messages.push_back(m); });
  ResetPolarSources();
  PolarSourceFiles() = {xml, csv, TempPath("absent.cvs")};
  int notified = 0;
  Tolvar_PolarAdmin().fOnPolarDatabaseChangeNotify = [&](TTolvar_PolarAdmin*) { ++notified; };
  // Setting the file list loads nothing; the first GetPolarCalc does.
  EXPECT_FALSE(IsPolarCalcAssigned());
  std::shared_ptr<IPolarDatabase> db = GetPolarCalc();
  ASSERT_TRUE(db);
  EXPECT_EQ(db.get(), BoatPolarsDatabase().get()) << "index 0 is the boat polars database";
  EXPECT_EQ(db->getPolarDBDescription(), "polars_test_admin_polars.xml");
  EXPECT_EQ(notified, 1);
  // Only the malformed table is reported. The absent point database at index 2 passes without a
  // message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "File " + csv + " not found or error in file");
  // Selecting the (empty) point calculator makes it current.
  Tolvar_PolarAdmin().SetIxPolarDBselecionada(2);
  EXPECT_EQ(GetPolarCalc().get(), MyPolarDatabaseCalculator().get());
  Tolvar_PolarAdmin().SetIxPolarDBselecionada(0);
  // One notification came from the first load and one from each of the two selections.
  EXPECT_EQ(notified, 3);

  WriteFile(xml, "<polars><sails><sail>0;10;\nx;7;</sail></sails></polars>");
  // The file list outlives the reset, so the next GetPolarCalc reads the rewritten xml from the
  // same path.
  ResetPolarSources();
  GetPolarCalc();
  // The message says what is wrong with the file.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Error loading " + xml + ": sail 0 \"\": invalid windangle: x"),
            messages.end());
  // The callbacks refer to this test's local variables, so they must be removed before those go
  // out of scope.
  Tolvar_PolarAdmin().fOnPolarDatabaseChangeNotify = nullptr;
  SetPolarMessageHandler(nullptr);
  ResetPolarSources();
}
