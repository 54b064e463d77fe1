// Each tool is run on bad files as a user would run it: it must exit non-zero and say which
// file is wrong and why, never answer from a file it could not read whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / "tool_bad_file_tests" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string BigEndian(std::vector<int32_t> words) {
  std::string out;
  for (int32_t w : words)
    for (int shift : {24, 16, 8, 0}) out += char(uint32_t(w) >> shift);
  return out;
}

// One land polygon: header then n (x, y) points, micro-degrees.
std::string Polygon(int32_t id, int32_t n, int level, const std::vector<int32_t>& xy) {
  std::vector<int32_t> words = {id, n, level, 0, 0, 0, 0, 5000, 5000, -1, -1};
  words.insert(words.end(), xy.begin(), xy.end());
  return BigEndian(words);
}

TEST(CoastbuildCheck, BadCoastlineFilesExitNonZeroWithTheirFault) {
  const std::vector<int32_t> square = {10000000, 40000000, 11000000, 40000000, 11000000,
                                       41000000, 10000000, 41000000, 10000000, 40000000};
  const std::string good = Polygon(1, 5, 1, square);
  struct Case {
    const char* what;
    std::string bytes;  // empty with directory: gshhs_h.b is a folder
    bool directory;
    const char* message;
  } cases[] = {
      {"a directory", "", true, "is not a regular file"},
      {"empty", "", false, "holds no polygon"},
      {"truncated, huge count", Polygon(1, 0x7FFFFFFF, 1, square), false,
       "has 2147483647 points but the file ends after 5"},
      {"cut inside a point", good.substr(0, good.size() - 3), false,
       "has 5 points but the file ends after 4"},
      {"cut inside a header", good + good.substr(0, 20), false, "ends inside the header"},
      {"no points", Polygon(1, 0, 1, {}), false, "has a point count of 0"},
      {"negative count", Polygon(1, -1, 1, square), false, "has a point count of -1"},
      {"level 9", Polygon(1, 5, 9, square), false, "has level 9, not 1 to 6"},
      {"point at 95 N", Polygon(1, 1, 1, {0, 95000000}), false, "lies outside the globe"},
      {"point at 500 E", Polygon(1, 1, 1, {500000000, 0}), false, "lies outside the globe"},
      {"text", std::string(300, 'a'), false, "points but the file ends after"},
  };
  for (const Case& c : cases) {
    const fs::path dir = Scratch("coast");
    for (const char* other : {"gshhs_i.b", "gshhs_l.b"}) Write(dir / other, good);
    if (c.directory)
      fs::create_directory(dir / "gshhs_h.b");
    else
      Write(dir / "gshhs_h.b", c.bytes);
    // A point of the open Atlantic: no answer at all is right, "land" would be wrong.
    const TRun r = RunTool(std::string(COASTBUILD_EXE) + " check " + dir.string() + " 40 30");
    EXPECT_NE(r.exitCode, 0) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find((dir / "gshhs_h.b").string()), std::string::npos)
        << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
    EXPECT_EQ(r.output.find("land"), std::string::npos) << c.what << ": " << r.output;
  }
  // The same folder with a whole file answers.
  const fs::path dir = Scratch("coast");
  for (const char* name : {"gshhs_h.b", "gshhs_i.b", "gshhs_l.b"}) Write(dir / name, good);
  const TRun r = RunTool(std::string(COASTBUILD_EXE) + " check " + dir.string() + " 40.5 -10.5");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "40.5 -10.5 land land land\n");
}

TEST(Polartool, NonsensePolarFilesExitNonZeroWithTheirFault) {
  const std::string sail = "<sail id=\"1\" name=\"Jib\">0;6;10;\n45;4;5;\n90;5;6;\n</sail>";
  auto polars = [](const std::string& sails) {
    return "<polars boatname=\"b\"><sails>" + sails + "</sails></polars>";
  };
  std::string wide = "<sail id=\"1\">0;";
  for (int i = 1; i <= 100000; ++i) wide += std::to_string(i * 0.0009) + ";";  // all in 0..90
  wide += "\n90;5;</sail>";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"not XML", "polars", "not valid XML"},
      {"empty file", "", "not valid XML"},
      {"wrong root", "<boat><sails>" + sail + "</sails></boat>",
       "root element is <boat>, not <polars>"},
      {"no sails element", "<polars boatname=\"b\"/>", "holds no sails"},
      {"no sail", polars(""), "holds no sails"},
      {"sails without tables", polars("<sail id=\"1\"/><sail id=\"2\"></sail>"),
       "no sail has a polar table"},
      {"negative wind speed", polars("<sail id=\"1\">0;-6;10;\n90;5;6;</sail>"),
       "wind speed out of range 0..100: -6"},
      {"wind speeds not increasing", polars("<sail id=\"1\">0;10;6;\n90;5;6;</sail>"),
       "wind speeds must increase: 6"},
      {"huge wind speed", polars("<sail id=\"1\">0;1e300;\n90;5;</sail>"),
       "wind speed out of range 0..100: 1e300"},
      {"100,000 columns", polars(wide), "more than 100 wind speeds"},
      {"angle 400", polars("<sail id=\"1\">0;6;\n400;5;</sail>"),
       "windangle out of range 0..180: 400"},
      {"negative boat speed", polars("<sail id=\"1\">0;6;\n90;-5;</sail>"),
       "boatspeed out of range 0..100: -5"},
      {"unreadable boat speed", polars("<sail id=\"1\">0;6;\n90;fast;</sail>"),
       "invalid boatspeed: fast"},
      {"unreadable angle", polars("<sail id=\"1\">0;6;\nninety;5;</sail>"),
       "invalid windangle: ninety"},
  };
  const fs::path dir = Scratch("polars");
  for (const Case& c : cases) {
    const fs::path file = dir / "polars.xml";
    Write(file, c.text);
    for (const char* args : {" list ", " speed ", " table "}) {
      std::string command = std::string(POLARTOOL_EXE) + args + file.string();
      if (std::string(args) == " speed ") command += " 90 8";
      const TRun r = RunTool(command);
      EXPECT_EQ(r.exitCode, 1) << c.what << args << r.output;
      EXPECT_NE(r.output.find(file.string() + ": "), std::string::npos) << c.what << r.output;
      EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << args << r.output;
      EXPECT_EQ(r.output.find("kn"), std::string::npos) << c.what << args << r.output;
    }
  }
  // A directory and a missing file.
  for (const fs::path& bad : {dir, dir / "missing.xml"}) {
    const TRun r = RunTool(std::string(POLARTOOL_EXE) + " list " + bad.string());
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("not a readable file"), std::string::npos) << r.output;
  }
  // Arguments out of range are refused with exit 2, as other usage faults are.
  Write(dir / "good.xml", polars(sail));
  for (const char* args : {" 90 -1", " 90 1e300", " 400 8", " -5 8"}) {
    const TRun r = RunTool(std::string(POLARTOOL_EXE) + " speed " + (dir / "good.xml").string() + args);
    EXPECT_EQ(r.exitCode, 2) << args << r.output;
    EXPECT_NE(r.output.find("out of range"), std::string::npos) << args << r.output;
  }
  const TRun ok = RunTool(std::string(POLARTOOL_EXE) + " speed " + (dir / "good.xml").string() + " 90 8");
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_NE(ok.output.find("speed 5.500 kn"), std::string::npos) << ok.output;
}

}  // namespace
