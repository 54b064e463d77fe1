// The command-line router end to end: files in, exit status, files out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "routing_fixture.h"

namespace fs = std::filesystem;

namespace {

void PutBigEndian(std::string& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(u >> shift));
}

// A GSHHS file with one land polygon given by (lat, lon EAST) corners.
std::string GshhsIsland(const std::vector<std::pair<double, double>>& corners) {
  std::string out;
  const int32_t n = static_cast<int32_t>(corners.size() + 1);
  for (int32_t w : {1, n, 1, 0, 0, 0, 0, 5000, 5000, -1, -1}) PutBigEndian(out, w);
  auto put = [&](std::pair<double, double> c) {
    PutBigEndian(out, static_cast<int32_t>(std::lround(c.second * 1e6)));
    PutBigEndian(out, static_cast<int32_t>(std::lround(c.first * 1e6)));
  };
  for (auto c : corners) put(c);
  put(corners.front());
  return out;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RouterTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("router_tool_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "coast");
    // Wind from the north at 10 kn over 10..30 N, 15..35 W (west-positive), 10 days.
    auto cube = UniformCube(180, 10.0f, 10.0f, 15.0f, 21, 21);
    std::vector<std::string> lines;
    cube->SaveToStringList(lines);
    std::ofstream text(dir / "wind.txt");
    for (const std::string& l : lines) text << l << "\n";
    cube->SaveAsFWF((dir / "wind.fwf").string());
    std::ofstream(dir / "polars.xml") << PolarsXml();
    // An island on the direct line from 20 N 30 W to 20 N 25 W (longitudes east: -28 .. -27).
    std::ofstream(dir / "coast" / "gshhs_i.b", std::ios::binary)
        << GshhsIsland({{19.7, -28.0}, {19.7, -27.0}, {20.3, -27.0}, {20.3, -28.0}});
    std::ofstream(dir / "coast" / "gshhs_l.b", std::ios::binary)
        << GshhsIsland({{19.7, -28.0}, {19.7, -27.0}, {20.3, -27.0}, {20.3, -28.0}});
    std::ofstream(dir / "coast" / "gshhs_h.b", std::ios::binary)
        << GshhsIsland({{19.7, -28.0}, {19.7, -27.0}, {20.3, -27.0}, {20.3, -28.0}});
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the router with the arguments; returns its exit status and keeps its error output.
  int Run(const std::string& args) {
    const std::string cmd = std::string(ROUTER_EXE) + " " + args + " --out " +
                            (dir / "out").string() + " >" + (dir / "stdout").string() + " 2>" +
                            (dir / "stderr").string();
    const int status = std::system(cmd.c_str());
    out = Slurp(dir / "stdout");
    err = Slurp(dir / "stderr");
    return WEXITSTATUS(status);
  }
  std::string Files(const std::string& wind = "wind.fwf") const {
    return "--wind " + (dir / wind).string() + " --polars " + (dir / "polars.xml").string();
  }

  fs::path dir;
  std::string out, err;
};

TEST_F(RouterTool, RoutesRoundTheIslandAndWritesTheThreeFiles) {
  ASSERT_EQ(Run("--start 20N,30W --dest 20,25 --coast " + (dir / "coast").string() + " " + Files()),
            0)
      << err;
  EXPECT_EQ(out.rfind("ETA ", 0), 0u) << out;
  EXPECT_NE(out.find("great circle 281."), std::string::npos) << out;
  EXPECT_NE(err.find("gshhs_i.b read in"), std::string::npos) << err;
  EXPECT_NE(err.find("calculation finished"), std::string::npos) << err;

  // The GPX: a 1.1 track of timed points, east-positive longitudes, never on the island.
  pugi::xml_document gpx;
  ASSERT_TRUE(gpx.load_file((dir / "out.gpx").c_str()));
  pugi::xml_node root = gpx.child("gpx");
  EXPECT_STREQ(root.attribute("version").value(), "1.1");
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.topografix.com/GPX/1/1");
  std::vector<std::pair<double, double>> pts;
  for (pugi::xml_node p : root.child("trk").child("trkseg").children("trkpt")) {
    pts.emplace_back(p.attribute("lat").as_double(), p.attribute("lon").as_double());
    EXPECT_EQ(std::string(p.child_value("time")).size(), 20u);
  }
  ASSERT_GT(pts.size(), 10u);
  EXPECT_NEAR(pts.front().second, -30.0, 1e-5);
  EXPECT_NEAR(pts.back().second, -25.0, 0.02);  // within a mile
  const TGSHHSPolygon island =
      LandPolygon({{19.7, 28.0}, {19.7, 27.0}, {20.3, 27.0}, {20.3, 28.0}});
  for (size_t i = 1; i < pts.size(); ++i)
    EXPECT_FALSE(
        LegTouchesLand(pts[i - 1].first, -pts[i - 1].second, pts[i].first, -pts[i].second, island))
        << "leg " << i;

  // The CSV has a row per track point; the GeoJSON holds isochrones and the track.
  const std::string csv = Slurp(dir / "out.csv");
  EXPECT_EQ(
      csv.rfind("time_utc,lat,lon,course_deg,leg_nm,boat_speed_kn,twa_deg,tws_kn,isochrone\n", 0),
      0u);
  EXPECT_EQ(static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n')), pts.size() + 1);
  const std::string json = Slurp(dir / "out_isochrones.geojson");
  EXPECT_EQ(json.rfind("{\"type\":\"FeatureCollection\"", 0), 0u);
  EXPECT_NE(json.find("\"label\":\"12h\""), std::string::npos);
  EXPECT_NE(json.find("\"name\":\"WR_best\""), std::string::npos);
}

TEST_F(RouterTool, CoastResolutionCanBeForcedToHigh) {
  // The intermediate file misses the island that the high-resolution file has: the route's box
  // (8 degrees) takes the intermediate one unless high is asked for.
  fs::create_directories(dir / "coast2");
  std::ofstream(dir / "coast2" / "gshhs_i.b", std::ios::binary)
      << GshhsIsland({{10.0, -20.0}, {10.0, -19.0}, {11.0, -19.0}});
  fs::copy_file(dir / "coast" / "gshhs_h.b", dir / "coast2" / "gshhs_h.b");
  const TGSHHSPolygon island =
      LandPolygon({{19.7, 28.0}, {19.7, 27.0}, {20.3, 27.0}, {20.3, 28.0}});
  auto crosses = [&]() {
    pugi::xml_document gpx;
    EXPECT_TRUE(gpx.load_file((dir / "out.gpx").c_str()));
    double lat0 = 0, lon0 = 0;
    bool first = true, crossed = false;
    for (pugi::xml_node p : gpx.child("gpx").child("trk").child("trkseg").children("trkpt")) {
      const double lat = p.attribute("lat").as_double(), lon = -p.attribute("lon").as_double();
      if (!first) crossed = crossed || LegTouchesLand(lat0, lon0, lat, lon, island);
      first = false;
      lat0 = lat;
      lon0 = lon;
    }
    return crossed;
  };
  const std::string route = "--start 20N,30W --dest 20N,25W --coast " + (dir / "coast2").string();
  ASSERT_EQ(Run(route + " " + Files()), 0) << err;
  EXPECT_NE(err.find("gshhs_i.b read in"), std::string::npos) << err;
  EXPECT_TRUE(crosses());
  ASSERT_EQ(Run(route + " --coast-resolution high " + Files()), 0) << err;
  EXPECT_NE(err.find("gshhs_h.b read in"), std::string::npos) << err;
  EXPECT_FALSE(crosses());
}

TEST_F(RouterTool, EastFlagAndLettersGiveTheSameRoute) {
  ASSERT_EQ(Run("--start 20,30 --dest 20,25 " + Files("wind.txt")), 0) << err;
  const std::string west = Slurp(dir / "out.csv");
  ASSERT_EQ(Run("--east --start 20,-30 --dest 20,-25 " + Files("wind.txt")), 0) << err;
  EXPECT_EQ(Slurp(dir / "out.csv"), west);
  ASSERT_EQ(Run("--start 20N,30W --dest 20N,25W " + Files("wind.txt")), 0) << err;
  EXPECT_EQ(Slurp(dir / "out.csv"), west);
  EXPECT_NE(err.find("no terrain nearby"), std::string::npos);
}

TEST_F(RouterTool, TheCoastDistanceKeepsEveryTrackPointOffTheIsland) {
  // The island 19.7-20.3 N, 27-28 W lies on the direct line; 3 nm asked.
  ASSERT_EQ(Run("--start 20N,30W --dest 20,25 --coast-distance 3 --coast " +
                (dir / "coast").string() + " " + Files()),
            0)
      << err;
  pugi::xml_document gpx;
  ASSERT_TRUE(gpx.load_file((dir / "out.gpx").c_str()));
  double nearest = 1e9;
  for (pugi::xml_node p : gpx.child("gpx").child("trk").child("trkseg").children("trkpt")) {
    const double lat = p.attribute("lat").as_double(), lon = -p.attribute("lon").as_double();
    const double dLat = std::max({19.7 - lat, lat - 20.3, 0.0}) * 60;
    const double dLon = std::max({27.0 - lon, lon - 28.0, 0.0}) * 60 * std::cos(lat * M_PI / 180);
    nearest = std::min(nearest, std::hypot(dLat, dLon));
  }
  EXPECT_GE(nearest, 3.0 - 0.01);
  EXPECT_LT(nearest, 4.0);  // it does go round close by
}

TEST_F(RouterTool, FailuresExitWithAClearMessage) {
  std::ofstream(dir / "bad.xml")
      << "<polars><sails><sail name=\"x\">0;6;\n40;zz;\n</sail></sails></polars>";
  std::ofstream(dir / "bad.txt") << "grib>\nts=2026-01-01 00:00:00\n";
  const std::string coast = " --coast " + (dir / "coast").string();
  struct Case {
    const char* what;
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"missing destination", "--start 20,30 " + Files(), 1, "--start and --dest are required"},
      {"bad position", "--start '20;30' --dest 20,25 " + Files(), 1, "is not LAT,LON"},
      {"interval off the quarter hours", "--start 20,30 --dest 20,25 --interval 0.1 " + Files(), 1,
       "--interval takes hours in quarter-hour steps"},
      {"bad density", "--start 20,30 --dest 20,25 --density max " + Files(), 1,
       "--density takes low, medium or high"},
      {"bad polars",
       "--start 20,30 --dest 20,25 --wind " + (dir / "wind.fwf").string() + " --polars " +
           (dir / "bad.xml").string(),
       1, "bad polars file"},
      {"missing polars",
       "--start 20,30 --dest 20,25 --wind " + (dir / "wind.fwf").string() + " --polars " +
           (dir / "none.xml").string(),
       1, "not found"},
      {"bad wind cube", "--start 20,30 --dest 20,25 " + Files("bad.txt"), 1,
       "is neither GRIB2, FWF nor a valid wind cube text"},
      {"destination outside the cube", "--start 20,30 --dest 40,25 " + Files(), 3,
       "the wind cube does not cover the destination"},
      {"start before the forecast",
       "--start 20,30 --dest 20,25 --time 2020-01-01T00:00Z " + Files(), 3,
       "does not cover the start time"},
      {"start on the island", "--start 20,27.5 --dest 20,25" + coast + " " + Files(), 1,
       "is on land"},
      {"too short a run", "--start 20,30 --dest 20,25 --last 12 " + Files(), 2,
       "destination not reached within 12 h"},
      {"bad coast distance", "--start 20,30 --dest 20,25 --coast-distance -1" + coast + " " + Files(),
       1, "--coast-distance takes nautical miles from 0 to 20"},
      {"coast distance without a coast", "--start 20,30 --dest 20,25 --coast-distance 1 " + Files(),
       1, "--coast-distance needs --coast FOLDER"},
      {"route leaving the cube's time",
       "--start 20,30 --dest 20,25 --time 2025-12-18T06:00 " + Files(), 3,
       "the wind cube does not cover the route"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.what << "\n" << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << "\n" << err;
  }
}

}  // namespace

// Several cubes make an ensemble: one row per forecast, the spread and the track best in the
// median, written as the route. A north wind of 10 kn and one of 20 kn (the same direction text
// and binary): on this polar, whose speeds grow with the wind, the strong one takes half the time.
TEST_F(RouterTool, SeveralCubesPrintTheEnsembleTable) {
  auto strong = UniformCube(180, 20.0f, 10.0f, 15.0f, 21, 21);
  strong->SaveAsFWF((dir / "strong.fwf").string());
  ASSERT_EQ(Run("--start 20N,30W --dest 20N,25W --quiet --wind " + (dir / "wind.fwf").string() +
                " --wind " + (dir / "strong.fwf").string() + " --wind " +
                (dir / "wind.txt").string() + " --polars " + (dir / "polars.xml").string()),
            0)
      << err << out;
  EXPECT_EQ(out.rfind("forecast", 0), 0u) << out;
  for (const char* name : {"\nwind.fwf ", "\nstrong.fwf ", "\nwind.txt ", "\nspread: earliest ",
                           "\nbest in the median: "})
    EXPECT_NE(out.find(name), std::string::npos) << name << " in\n" << out;
  double earliest = 0, median = 0, latest = 0;
  const size_t at = out.find("spread: ");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(std::sscanf(out.c_str() + at, "spread: earliest %lf h, median %lf h, latest %lf h",
                        &earliest, &median, &latest),
            3)
      << out;
  EXPECT_NEAR(earliest, latest / 2, 0.02 * latest);
  EXPECT_DOUBLE_EQ(median, latest) << "two of the three are the same 10 kn wind";
  EXPECT_TRUE(fs::exists(dir / "out.gpx"));
  EXPECT_TRUE(fs::exists(dir / "out.csv"));
  EXPECT_EQ(Run("--start 20N,30W --dest 20N,25W --quiet --wind " + (dir / "wind.fwf").string() +
                " --wind " + (dir / "strong.fwf").string() + " --coast " +
                (dir / "coast").string() + " --polars " + (dir / "polars.xml").string()),
            1);
  EXPECT_NE(err.find("an ensemble routes without land checks"), std::string::npos) << err;
}
