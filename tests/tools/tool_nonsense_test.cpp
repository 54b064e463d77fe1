// The tools against nonsense as a user would type it: every case must end (no hang), exit
// non-zero and say what is wrong, never answer with a made-up value; and what the tools write
// over is replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

// Under a time limit: a hang is a failure (exit 124), not a stuck test.
TRun RunLimited(const std::string& command) {
  // The offscreen platform lets Qt tools start without a display. The assignment stands before
  // timeout, which passes its environment on to the tool. No case expects 124, so a timeout fails
  // the exit code check.
  return RunTool(command, "QT_QPA_PLATFORM=offscreen timeout 60 ");
}

// A file that cannot be opened gives an empty string, so the comparisons with expected text then
// fail instead of passing by accident.
std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The process id in the folder name keeps test processes running side by side apart. Tests within
// one process run in turn, and each gets the folder emptied by SetUp.
class ToolNonsense : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tool_nonsense_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Returns the full path, ready to be put into a command line.
  std::string File(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(ToolNonsense, ArgumentsAndFilesThatMeanNothingAreRefusedByName) {
  const std::string polars = std::string(SAIL_DATA_DIR) + "/polars.xml";
  // The bad wind speed stands between good ones. Skipping it would leave two wind speeds for rows
  // of three boat speeds and shift the columns, so the reader has to refuse the file.
  const std::string shortHeader = File("short.xml",
      "<polars boatname=\"b\"><sails><sail id=\"1\">0;6;x;10;\n45;4;5;6;\n90;5;6;7;</sail></sails></polars>");
  // The bad point is on the third line, which is the line number the message must give.
  const std::string offGlobe = File("off.nav", "O;Route;r\nP;1;1\nP;91;400\n");
  const std::string badCircle = File("circle.nav", "O;Circle;c;10;20;-5;-3\n");
  const std::string far = File("far.nav", "O;Route;r\nP;1e308;1\nP;1;1\n");
  const std::string route = File("route.nav", "O;Route;r\nP;1;1\nP;2;2\n");
  const std::string png = (dir / "out.png").string();
  // Only the start of a command: each coast case appends its own latitude and longitude.
  const std::string coast = std::string(COASTBUILD_EXE) + " check " + dir.string();
  // The exit code is compared exactly. Bad files give 1 and bad options 2, but a position refused
  // by the coastline check gives 1 although it was typed as an argument. The message need only be
  // a part of the output; for --tws it shows the parsed number, so 1e9 comes back as 1e+09.
  struct Case {
    std::string command;
    int exitCode;
    const char* message;
  } cases[] = {
      {std::string(SAILSIM_EXE) + " --tws -5", 2, "--tws out of range 0..100: -5"},
      {std::string(SAILSIM_EXE) + " --tws 1e9", 2, "--tws out of range 0..100: 1e+09"},
      {std::string(SAILSIM_EXE) + " --main-sheet 2", 2, "--main-sheet out of range 0..1: 2"},
      {std::string(SAILSIM_EXE) + " --bow-sheet -0.5", 2, "--bow-sheet out of range 0..1"},
      {std::string(SAILSIM_EXE) + " --rudder 1.5", 2, "--rudder out of range 0..1"},
      {std::string(SAILSIM_EXE) + " --polar --twa-range 90:30:10", 2, "--twa-range LAST"},
      {std::string(SAILSIM_EXE) + " --polar --tws-list 6,500", 2, "--tws-list out of range"},
      {std::string(POLARTOOL_EXE) + " speed " + polars + " 90 8 --sail 99", 2, "no sail with id 99"},
      {std::string(POLARTOOL_EXE) + " list " + shortHeader, 1, "invalid windspeed: \"x\""},
      {std::string(POLARTOOL_EXE) + " speed " + shortHeader + " 90 8", 1, "invalid windspeed"},
      {coast + " 91 0", 1, "91 0: not a position"},
      {coast + " nan 0", 1, "nan 0: not a position"},
      {coast + " 0 1e300", 1, "not a position"},
      {std::string(CHARTTOOL_EXE) + " list " + offGlobe, 1, "line 3: position outside the globe (91, 400)"},
      {std::string(CHARTTOOL_EXE) + " convert " + offGlobe + " " + (dir / "off.gpx").string(), 1,
       "position outside the globe"},
      {std::string(CHARTTOOL_EXE) + " list " + badCircle, 1, "a circle needs a radius above 0"},
      {std::string(CHARTTOOL_EXE) + " draw " + far + " " + png, 1, "position outside the globe"},
      {std::string(CHARTTOOL_EXE) + " draw " + route + " " + png + " --span 1e300", 2, "--span out of range"},
      {std::string(CHARTTOOL_EXE) + " draw " + route + " " + png + " --center 1e308,0", 2, "--center out of range"},
      {std::string(CHARTSHOT_EXE) + " " + png + " 0 0 1e300 --data " + dir.string(), 2, "WIDTH_DEG out of range"},
      {std::string(CHARTSHOT_EXE) + " " + png + " 1e308 0 10 --data " + dir.string(), 2, "LON_WEST out of range"},
  };
  // The coastline check reads its files before it looks at a position: three small ones.
  for (const char* name : {"gshhs_h.b", "gshhs_i.b", "gshhs_l.b"})
    fs::copy_file(fs::path(SAIL_SOURCE_DIR) / "fuzz/seeds/fuzz_gshhs_reader" / "four_polygons.b", dir / name);
  for (const Case& c : cases) {
    // Adds the command to every failure reported in this pass, so the checks themselves need only
    // print the output.
    SCOPED_TRACE(c.command);
    const TRun r = RunLimited(c.command);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // The leading space picks out a unit after a number and lets words such as "unknown" through.
    // The next check does the same for the coastline verdict, which is printed after a space.
    EXPECT_EQ(r.output.find(" kn"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" sea"), std::string::npos) << r.output;
  }
  // The refused convert must not have created its output, not even as an empty file.
  EXPECT_FALSE(fs::exists(dir / "off.gpx"));
}

TEST_F(ToolNonsense, ConvertReplacesItsOutputWholeOrNotAtAll) {
  // A disk that takes 4 KB more: the new GPX does not fit, the old one must stay as it was.
  std::string big = "O;Track;a long day\n";
  // Each line is 36 bytes, so the input is about 72 KB, and the GPX made from its 2000 points is
  // far above the 4 KB limit. The test writes this input itself, outside the limit.
  for (int i = 0; i < 2000; ++i) big += "P;" + std::to_string(10 + i * 1e-3) + ";20;;19/12/2026 10:00:00\n";
  const std::string in = File("big.nav", big);
  const std::string old = "<?xml version=\"1.0\"?><gpx version=\"1.1\"><trk><name>old</name></trk></gpx>\n";
  const std::string out = File("routes.gpx", old);
  // bash is named because its ulimit -f counts in blocks of 1024 bytes, so 4 means 4 KB. Going
  // over the limit normally kills the process with SIGXFSZ; with the signal ignored, which exec
  // preserves, the write fails with an error the tool can report. exec also makes the exit code
  // the tool's own.
  const TRun r = RunLimited("bash -c \"trap '' XFSZ; ulimit -f 4; exec " + std::string(CHARTTOOL_EXE) +
                     " convert " + in + " " + out + "\"");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("Error creating file " + out), std::string::npos) << r.output;
  EXPECT_EQ(ReadAll(out), old);
  size_t files = 0;
  // rfind with position 0 matches only at the start of the name, so this counts routes.gpx and any
  // temporary named after it, while big.nav is not counted.
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string().rfind("routes.gpx", 0) == 0;
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

TEST_F(ToolNonsense, ConvertSaysWhatGpxLeavesOutAndANavKeepsWhatItCannotShow) {
  // One object of each kind, to be counted below: the route fits into GPX and is not reported, the
  // circle and the point collection are named, and the polygon and the unknown Weather object make
  // up the "2 polygons or objects of other kinds".
  const std::string in = File("all.nav",
      "O;Route;r\nP;1;1\nP;2;2\n\nO;PtColl;dots\nP;1;1\n\nO;Circle;c;10;20;2;3\n\n"
      "O;Polygon;reef\nP;1;1\nP;2;2\nP;1;3\n\nO;Weather;front\nA;strength=gale\nP;3;3\n");
  const TRun gpx = RunLimited(std::string(CHARTTOOL_EXE) + " convert " + in + " " + (dir / "all.gpx").string());
  // Leaving objects out is reported but is no failure: the GPX is written and the exit code stays
  // 0.
  EXPECT_EQ(gpx.exitCode, 0) << gpx.output;
  EXPECT_NE(gpx.output.find("leaves out (GPX has no place for them): 1 circle, 1 point collection, "
                            "2 polygons or objects of other kinds"),
            std::string::npos)
      << gpx.output;
  const TRun nav = RunLimited(std::string(CHARTTOOL_EXE) + " convert " + in + " " + (dir / "copy.nav").string());
  EXPECT_EQ(nav.exitCode, 0) << nav.output;
  const std::string copy = ReadAll(dir / "copy.nav");
  EXPECT_NE(copy.find("O;Polygon;reef\nP;1;1\nP;2;2\nP;1;3\n"), std::string::npos) << copy;
  // The kind, the attribute line and the point must come back unchanged, although the tool has no
  // own meaning for "Weather".
  EXPECT_NE(copy.find("O;Weather;front\nA;strength=gale\nP;3;3\n"), std::string::npos) << copy;
}

}  // namespace
