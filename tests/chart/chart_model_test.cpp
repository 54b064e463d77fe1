// The chart model without any window: its coastline loader, what its listeners hear, and the
// document operations the views and the routing panel call.
#include "chart/chart_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "chart/cht_marks.h"
#include "gshhs_fixture.h"

namespace {

using namespace chart;

TEST(ChartModel, LoadsCoastlinesOffTheCallingThreadAndTellsTheListeners) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "chart_core_tests" / "model";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto bytes = GSHHSBytes({SquareRing(1, 10, 50, 1), SquareRing(2, 12, 50, 1)});
  for (const char* name : {"gshhs_h.b", "gshhs_i.b"})
    std::ofstream((dir / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  TChartModel m;
  std::vector<TChartModelChange> heard;
  const int id = m.AddListener([&](TChartModelChange c) { heard.push_back(c); });
  std::vector<std::string> messages;
  m.OnDebugMessage = [&](const std::string& s) { messages.push_back(s); };
  int hiLoaded = 0;
  m.OnHighResChartLoaded = [&] { ++hiLoaded; };

  m.StartCoastlineLoad(dir.string());  // no trailing slash: the model adds it
  EXPECT_TRUE(m.CoastlineLoading());
  m.WaitForChartLoad();  // nobody posts: the results are delivered here
  EXPECT_FALSE(m.CoastlineLoading());
  ASSERT_TRUE(m.HiChartLoaded());
  EXPECT_EQ(m.Coastlines().fCHTVectorChart_Hi->size(), 2u);
  EXPECT_NE(m.Coastlines().fCHTVectorChart_Md, nullptr);
  EXPECT_EQ(m.Coastlines().fCHTVectorChart_Lo, nullptr);
  EXPECT_EQ(hiLoaded, 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), cmCoastline), 2);
  // The missing low resolution is reported, the two others counted.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& s) { return s.starts_with("gshhs_l.b: "); }),
            1);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "gshhs_h.b: 2 polygons"), 1);
  // A second start leaves the loaded ones alone and tries the missing one again.
  m.StartCoastlineLoad(dir.string());
  m.WaitForChartLoad();
  EXPECT_EQ(messages.size(), 4u);
  EXPECT_EQ(hiLoaded, 1);
  // The terrain's clip comes from the high resolution.
  TChtPolygonCache cache;
  m.MakeClippedMap(49, -13, 52, -9, cache);
  EXPECT_GT(cache.Count(), 0);

  m.RemoveListener(id);
  heard.clear();
  m.DisposeVectorCharts();
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(m.HiChartLoaded());
}

TEST(ChartModel, ResultsPostedToAnOwnerThatOutlivesTheModelAreDropped) {
  // The owner's queue, as an event loop's is: the loader threads post to it at once.
  std::mutex queueLock;
  std::vector<std::function<void()>> queue;
  {
    TChartModel m;
    m.PostToOwner = [&](std::function<void()> f) {
      std::lock_guard<std::mutex> lock(queueLock);
      queue.push_back(std::move(f));
    };
    m.StartCoastlineLoad("/nonexistent-folder-for-the-model-test");
    m.WaitForChartLoad();  // joins; the results wait in the owner's queue
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_TRUE(m.CoastlineLoading());
  }
  for (auto& f : queue) f();  // the model is gone: nothing happens, nothing crashes
}

TEST(ChartModel, DocumentChangesReachEveryListener) {
  TChartModel m;
  int a = 0, b = 0;
  m.AddListener([&](TChartModelChange c) { a += c == cmRebuild; });
  m.AddListener([&](TChartModelChange c) { b += c == cmRebuild; });
  m.AddPointToTrack("Boat", true, 1.0, -23, 46, "", 0xFFFF0000);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(m.TracksChanged);
  EXPECT_FLOAT_EQ(m.GPSLat(), -23);
  // A point no later than the last one is refused and changes nothing.
  EXPECT_FALSE(m.AddPointToTrack("boat", true, 1.0, -23.5, 46, "", 0));
  EXPECT_EQ(m.Document().Tracks.size(), 1u);
  EXPECT_EQ(a, 1);
  // A colour that is already the chart's is no change.
  m.SetSeaColor(m.Chart().fSeaColor);
  EXPECT_EQ(a, 1);
  m.SetSeaColor(0xFF102030);
  EXPECT_EQ(a, 2);
  // An object appended without an event.
  m.InsertNamedMarkAt("gate", -23, 46, 0);
  EXPECT_EQ(a, 2);
  ASSERT_NE(m.FindMark("GATE"), nullptr);
  m.DeleteMarks("ga");
  EXPECT_EQ(m.FindMark("gate"), nullptr);
}

TEST(ChartModel, TheToolClockFallsBackToTheProgramClockAndTheCubeBase) {
  TChartModel m;
  EXPECT_GT(m.ToolNow(), 40000);        // the program's clock: some day after 2009
  EXPECT_EQ(m.ToolDaysSinceBase(), 0);  // no cube, no grid
  m.SetToolClock(46000.5, 0.25);
  EXPECT_EQ(m.ToolNow(), 46000.5);
  EXPECT_EQ(m.ToolDaysSinceBase(), 0.25);
}

}  // namespace
