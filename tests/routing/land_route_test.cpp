// Routes and land: every leg is checked wherever it goes, the best track is held to the
// high-resolution coast, a real route round western Brittany crosses no land, and a
// destination the land shuts off says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "routing/routing_job.h"
#include "routing/routing_land.h"
#include "routing_fixture.h"
#include "synthetic_ocean.h"
#include "util/great_circle.h"
#include "wind/grib_wind_reader.h"

namespace {

// Legs of the track that touch a polygon of the list, by the fixture's own plane test on the
// full polygons (no clipping, no index).
int LegsOnLand(const std::vector<TwrPoint*>& track, const TCoastline& coast) {
  int count = 0;
  for (size_t i = 1; i < track.size(); ++i) {
    const TwrPoint& a = *track[i - 1];
    const TwrPoint& b = *track[i];
    for (const TGSHHSPolygon& poly : coast) {
      if (poly.Level != 1 && poly.Level != 3) continue;
      if (poly.LatMax < std::min(a.Lat, b.Lat) || poly.LatMin > std::max(a.Lat, b.Lat) ||
          poly.LonMax < std::min(a.Lon, b.Lon) || poly.LonMin > std::max(a.Lon, b.Lon))
        continue;
      if (LegTouchesLand(a.Lat, a.Lon, b.Lat, b.Lon, poly)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

TEST(RoutingLandTest, ALegOutsideTheCacheIsCheckedAllTheSame) {
  // An island a degree north of the cache's box: a leg that runs over it is on land, and the
  // cache has grown to answer.
  const TCoastline coast = {LandPolygon({{12.0, 20.0}, {12.0, 19.0}, {12.5, 19.0}, {12.5, 20.0}})};
  TRoutingLand land(std::make_shared<TCoastline>(coast), TRectF{19.0f, 9.0f, 21.0f, 11.0f});
  EXPECT_EQ(land.Cache().Count(), 0);
  float lastLat = 0, lastLon = 0;
  EXPECT_TRUE(land.LegHitsLand(10.5, 19.5, 13.0, 19.5, lastLat, lastLon));
  EXPECT_EQ(land.Growths(), 1);
  EXPECT_NEAR(lastLat, 10.5 + 0.9 * 1.5, 1e-4);  // short of the south shore
  // Open water beyond the old box, west of the island.
  EXPECT_FALSE(land.LegHitsLand(10.5, 20.5, 13.0, 20.5, lastLat, lastLon));
}

TEST(RoutingLandTest, TheBestTrackIsHeldToTheHighResolutionCoast) {
  // 720 nm due east on a beam reach: a box this size takes the low resolution, which has no
  // islet; the high resolution has one across the direct line. The search goes straight
  // through; the check of the best track sails round the islet, and the ETA barely moves.
  const TGSHHSPolygon islet =
      LandPolygon({{29.95, 34.05}, {29.95, 33.95}, {30.05, 33.95}, {30.05, 34.05}});
  const TGSHHSPolygon far = LandPolygon({{0.0, 0.0}, {0.0, -1.0}, {1.0, -1.0}});
  TCoastlineSet coast;
  coast.fCHTVectorChart_Lo = std::make_shared<TCoastline>(TCoastline{far});
  coast.fCHTVectorChart_Md = coast.fCHTVectorChart_Lo;
  coast.fCHTVectorChart_Hi = std::make_shared<TCoastline>(TCoastline{islet, far});
  TRoutingJob job;
  job.fPolars = TestPolars();
  job.SetOwnedWindCube(UniformCube(0, 15.0f, 20.0f, 20.0f, 30, 20));
  job.fStartTime = kCubeTime;
  SetChartWindowRun(job, 30.0, 40.0, 30.0, 28.0, 150);
  ASSERT_GE(job.BuildPolygonCache(coast), 0);
  job.Execute();
  ASSERT_EQ(job.fStatus, 1) << job.fErrorMessage;
  const std::vector<TwrPoint*> searched = job.fWRCalc.GetBestTrack();
  ASSERT_GT(LegsOnLand(searched, TCoastline{islet}), 0) << "the search should not see the islet";
  const std::vector<TwrPoint*> track = job.FinalTrack();
  ASSERT_GE(track.size(), 2u);
  EXPECT_EQ(LegsOnLand(track, TCoastline{islet}), 0);
  EXPECT_GE(job.fRepair.Rerouted, 1);
  EXPECT_EQ(job.fRepair.Unrepaired, 0);
  EXPECT_LT(track.back()->gcDistanceToDestination, 1.0);
  // Times grow along the repaired track and the detour costs little.
  for (size_t i = 1; i < track.size(); ++i)
    EXPECT_GT(track[i]->fTrackTime, track[i - 1]->fTrackTime) << "point " << i;
  const double before = (searched.back()->fTrackTime - searched.front()->fTrackTime) * 24.0;
  const double after = (track.back()->fTrackTime - track.front()->fTrackTime) * 24.0;
  EXPECT_GE(after, before - 1e-6);
  EXPECT_LT(after, before + 1.0);
  // The chart's track is the repaired one.
  EXPECT_EQ(job.BestTrack().Points.size(), track.size());
}

TEST(RoutingLandTest, LandThatShutsOffTheDestinationSaysSo) {
  // A wall of land 600 nm long between the start and a destination 120 nm north of it: the way
  // round leads too far from the course to the destination.
  TRoutingJob job;
  job.fPolars = TestPolars();
  job.SetOwnedWindCube(UniformCube(0, 15.0f, 0.0f, 5.0f, 30, 30));
  job.fStartTime = kCubeTime;
  SetChartWindowRun(job, 10.0, 20.0, 12.0, 20.0, 72);
  const TCoastlineSet coast =
      CoastlineOf({LandPolygon({{10.5, 25.0}, {10.5, 15.0}, {10.6, 15.0}, {10.6, 25.0}})});
  ASSERT_GE(job.BuildPolygonCache(coast), 1);
  job.Execute();
  ASSERT_EQ(job.fStatus, 1) << job.fErrorMessage;
  EXPECT_EQ(job.fWRCalc.fStopReason, "no way round the land from here");
  bool logged = false;
  for (const std::string& line : job.fLog)
    logged = logged || line.ends_with("\r\nno way round the land from here");
  EXPECT_TRUE(logged);
  // It stopped where the land stopped it, well before the 72 h asked for.
  const std::vector<TwrPoint*> track = job.FinalTrack();
  ASSERT_FALSE(track.empty());
  EXPECT_GT(track.back()->gcDistanceToDestination, 1.0);
  EXPECT_LT((track.back()->fTrackTime - track.front()->fTrackTime) * 24.0, 72.0);
}

// A real forecast: the 10 m wind of a GFS analysis on its 2.5-degree grid (the GRIB examples
// Debian ships), cut to the Channel and the Bay of Biscay and held steady for three days.
const char* kGfsSample = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

std::unique_ptr<TWindCube> SteadyRealWind() {
  TGribWindReader reader;
  reader.AddFile(kGfsSample);
  const std::unique_ptr<TWindCube> once = reader.BuildCube({44.0, 52.0, 0.0, 8.0, 0.5});
  const int nf = 13;
  auto cube = std::make_unique<TWindCube>(once->NumCols(), once->NumRows(), nf);
  cube->fLatMin = once->fLatMin;
  cube->fLonMin = once->fLonMin;
  cube->fGridRes = once->fGridRes;
  cube->fForecastInterval = 0.25;
  cube->fTimestamp = once->fTimestamp;
  for (int c = 0; c < once->NumCols(); ++c)
    for (int r = 0; r < once->NumRows(); ++r)
      for (int k = 0; k < nf; ++k) *cube->getCubeNode(c, r, k) = *once->getCubeNode(c, r, 0);
  return cube;
}

// The test command builds the real coastlines into the folder SAIL_REAL_DATA_DIR names; by hand,
// the user's data folder that scripts/prepare-data fills.
std::string HighCoastFile() {
  if (const char* real = std::getenv("SAIL_REAL_DATA_DIR"); real && *real)
    return std::string(real) + "/gshhs_h.b";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/Documents/TARV/gshhs_h.b";
}

// Positions every 100 m along the track that GMT's full-resolution shoreline puts on land, or
// -1 when GMT is not there to ask.
int GmtPointsOnLand(const std::vector<TwrPoint*>& track) {
  if (std::system("command -v gmt >/dev/null 2>&1") != 0) return -1;
  const std::string dir = std::filesystem::temp_directory_path() /
                          ("route_gmt_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir + "/track.txt");
    for (size_t i = 1; i < track.size(); ++i) {
      const TwrPoint& a = *track[i - 1];
      const TwrPoint& b = *track[i];
      double course, distance;
      bool undefined;
      GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, course, distance, undefined);
      const int steps = std::max(1, static_cast<int>(std::ceil(distance * 1852.0 / 100.0)));
      for (int s = 0; s <= steps; ++s) {
        const double f = static_cast<double>(s) / steps;
        char line[64];
        // GMT takes longitude east-positive, then latitude.
        std::snprintf(line, sizeof line, "%.6f %.6f\n", -(a.Lon + f * (b.Lon - a.Lon)),
                      a.Lat + f * (b.Lat - a.Lat));
        out << line;
      }
    }
  }
  const std::string command = "cd '" + dir + "' && GMT_TMPDIR='" + dir +
                              "' gmt select track.txt -Df -Ns/k -A0 -fg > land.txt 2>/dev/null";
  const int status = std::system(command.c_str());
  int count = -1;
  if (status == 0) {
    count = 0;
    std::ifstream in(dir + "/land.txt");
    std::string line;
    while (std::getline(in, line))
      if (!line.empty()) ++count;
  }
  std::filesystem::remove_all(dir);
  return count;
}

TEST(RoutingLandTest, RoundWesternBrittanyOnARealWindCrossesNoLand) {
  // From the Channel west of the Cotentin to the south coast of Brittany: the way leads round
  // Ushant, past the islands off the west coast.
  if (!std::filesystem::exists(kGfsSample)) GTEST_SKIP() << "no " << kGfsSample;
  if (!std::filesystem::exists(HighCoastFile()))
    GTEST_SKIP() << "no " << HighCoastFile() << " (scripts/prepare-data builds it)";
  auto high = std::make_shared<TCoastline>();
  ASSERT_TRUE(LoadCoastlineFile(HighCoastFile(), *high).fParseOk);
  TCoastlineSet coast;
  coast.fCHTVectorChart_Hi = high;

  TRoutingJob job;
  auto polars = std::make_shared<TBoatPolarsDatabase>();
  ASSERT_TRUE(polars->SetXMLText(CruiserPolarsXml()));
  job.fPolars = polars;
  job.SetOwnedWindCube(SteadyRealWind());
  job.fStartTime = job.fWindsTimestamp;
  SetChartWindowRun(job, 49.386, 2.002, 47.314, 4.015, 72);
  ASSERT_GT(job.BuildPolygonCache(coast), 0);
  job.Execute();
  ASSERT_EQ(job.fStatus, 1) << job.fErrorMessage;
  const std::vector<TwrPoint*> track = job.FinalTrack();
  ASSERT_GE(track.size(), 2u);
  EXPECT_LT(track.back()->gcDistanceToDestination, 1.0) << job.fWRCalc.fStopReason;
  // Round Ushant: the track goes west of 4.8 W.
  double west = 0;
  for (const TwrPoint* p : track) west = std::max(west, p->Lon);
  EXPECT_GT(west, 4.8);
  EXPECT_EQ(LegsOnLand(track, *high), 0);
  const int gmt = GmtPointsOnLand(track);
  if (gmt >= 0) {
    EXPECT_EQ(gmt, 0) << "positions on GMT's full-resolution land";
  }
}

}  // namespace
