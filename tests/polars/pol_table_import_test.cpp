/*
 * Reads plain-text polar tables, a header of wind speeds followed by one row per wind angle, into
 * a sail and checks the resulting points and speeds. ImportPolTable fills one sail from one table
 * and throws EFormatError on bad input. SplitPolTables cuts a text with several tables into named
 * blocks of lines, each of which can go to ImportPolTable.
 */
#include "polars/pol_table_import.h"

#include <gtest/gtest.h>

#include "polars/boat_polars_database.h"
#include "util/errors.h"

TEST(PolTableImport, TabsAndBlanksIntoOneSail) {
  // Both texts hold the same table. The second adds a comment, empty lines, outer blanks, a
  // lower-case header and a carriage return, none of which may change the result.
  for (const std::vector<std::string>& text : {
           std::vector<std::string>{"TWA\\TWS\t6\t10", "0\t0\t0", "52\t5.1\t6.2", "90\t6\t7.5",
                                    "180\t4.2\t6.1"},
           std::vector<std::string>{"# a comment", "twa/tws  6   10", "", "0 0 0", "52  5.1 6.2",
                                    "  90 6 7.5  ", "180 4.2 6.1\r"},
       }) {
    TBoatPolarsDatabase db;
    TZelSailPolars* sail = db.NewSail();
    // Set before the import, as the imported points are expected to carry this number.
    sail->SailNumber = 8;
    ImportPolTable(text, *sail);
    ASSERT_EQ(sail->Count(), 2);
    EXPECT_EQ(sail->Line(1)->WindSpeed, 10);
    // The row of zeros at angle 0 counts as a point, so 52 degrees is point 1.
    ASSERT_EQ(sail->Line(1)->Count(), 4);
    EXPECT_EQ((*sail->Line(1))[1].WindAngle, 52);
    EXPECT_EQ((*sail->Line(1))[1].BoatSpeed, 6.2);
    EXPECT_EQ((*sail->Line(1))[1].SailNumber, 8);
    db.UpdateMergedSail();
    bool zz;
    int32_t s;
    // Halfway between 6 at 6 knots and 7.5 at 10 knots.
    EXPECT_DOUBLE_EQ(db.CalcBoatSpeed(90, 8, zz, s), 6.75);
    // The imported sail survives the XML writer and reader.
    std::vector<std::string> xml;
    db.GetXMLText(xml);
    TBoatPolarsDatabase back;
    ASSERT_TRUE(back.SetXMLText(xml));
    EXPECT_DOUBLE_EQ(back.CalcBoatSpeed(90, 8, zz, s), 6.75);
    EXPECT_DOUBLE_EQ(back.CalcBoatSpeed(52, 10, zz, s), 6.2);
  }
}

// Line numbers in the messages start at 1 and include the header. Two tabs in a row enclose an
// empty field, which is an error, whereas a run of blanks is a single separator.
TEST(PolTableImport, BadTablesSayWhereAndLeaveTheSail) {
  struct Case {
    std::vector<std::string> text;
    std::string message;
  } cases[] = {
      {{"x\t6\tten"}, "line 1: not a wind speed in 0..100: \"ten\""},
      {{"x\t10\t6"}, "line 1: wind speeds must increase"},
      {{"x\t6", "45\tfast"}, "line 2: not a boat speed in 0..100: \"fast\""},
      {{"x\t6\t8", "45\t5"}, "line 2: 1 boat speeds for 2 wind speeds"},
      {{"x\t6\t8", "45\t\t5"}, "line 2: not a boat speed in 0..100: \"\""},
      {{"x\t6", "200\t5"}, "line 2: not a wind angle in 0..180: \"200\""},
      {{"x\t6", "90\t5", "60\t4"}, "line 3: wind angles must increase"},
      {{"x\t6"}, "no wind angles in the polar table"},
      {{}, "no polar table"},
  };
  for (const Case& c : cases) {
    TZelSailPolars sail(nullptr);
    // An old table with a single line; a two-speed table imported halfway would leave a different
    // count.
    sail.LoadFromSL({"0;4;", "90;3;", "120;3;"});
    try {
      ImportPolTable(c.text, sail);
      ADD_FAILURE() << c.message;
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(sail.Count(), 1) << "a failed import keeps the old table";
  }
}

TEST(PolTableImport, SeveralNamedTablesInOneFile) {
  const std::vector<std::string> text = {"# polars of the simulated boat",
                                         "# jib",
                                         "TWA\\TWS\t6\t10",
                                         "30\t3.1\t4.0",
                                         "90\t5.0\t6.1",
                                         "",
                                         "# spi",
                                         "TWA\\TWS\t6\t10",
                                         "30\t0.00\t0.00",
                                         "90\t5.5\t6.9",
                                         "",
                                         "# best",
                                         "TWA\\TWS\t6\t10",
                                         "30\t3.1\t4.0",
                                         "90\t5.5\t6.9",
                                         ""};
  const std::vector<TNamedPolTable> tables = SplitPolTables(text);
  ASSERT_EQ(tables.size(), 3u);
  // The name comes from the comment directly above the header, so the file's opening comment names
  // nothing.
  EXPECT_EQ(tables[0].name, "jib");
  EXPECT_EQ(tables[2].name, "best");
  TZelSailPolars spi(nullptr);
  ImportPolTable(tables[1].lines, spi);
  // The 30-degree row with speed 0.00 is kept as point 0, which makes the 90-degree row point 1.
  EXPECT_EQ(spi.Line(1)->Points()[1].BoatSpeed, 6.9);
  // Without a comment above it, a table is still found and its name stays empty.
  const auto single = SplitPolTables({"x 6", "90 5"});
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].name, "");
}
