// Cancelling a routing: the worker stops promptly, also while the user-interface thread is busy,
// and the chart never keeps a half-made "WR_best" or "WR_Isochrones".
// The time bounds below only catch a hang; the cancel latency is measured in bench/routing.

#include <gtest/gtest.h>

#include <QThread>
#include <set>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_track.h"
#include "routing_ui_fixture.h"

namespace {

constexpr int kHangMs = 5000;

int CountNamed(const chart::TChtObjectList& aList, const std::string& aName) {
  int n = 0;
  for (const auto& o : aList) n += o->Name == aName;
  return n;
}

// Every isochrone's run of the line index (up to its -1) names each of its points once, in
// range: the set is whole.
void ExpectWholeIsochroneSet(const chart::TChtIsochroneSet& s, size_t aIsochrones) {
  ASSERT_FALSE(s.fLineIndex.empty());
  EXPECT_EQ(s.fLineIndex.back(), -1);
  std::set<int32_t> seen;
  size_t runs = 0;
  for (int32_t ix : s.fLineIndex) {
    if (ix == -1) {
      ++runs;
      continue;
    }
    EXPECT_GE(ix, 0);
    EXPECT_LT(ix, s.Count());
    EXPECT_TRUE(seen.insert(ix).second) << "index " << ix << " twice";
  }
  EXPECT_EQ(runs, aIsochrones);
  EXPECT_EQ(seen.size(), static_cast<size_t>(s.Count()));
}

// A thread on the ocean forecast for a long passage, not started.
std::unique_ptr<TThreadCalcWeatherRouting> LongPassage(THostedPanel& h) {
  auto t = std::make_unique<TThreadCalcWeatherRouting>();
  t->fFreeOnTerminate = false;
  t->fModel = &h.chart.Model();
  SetPassage(t->Job(), h, 12.0, 60.0);
  t->Job().fLastIsochrone = 144;
  return t;
}

}  // namespace

TEST(RoutingCancelTest, GoWhileRunningCancelsAndLeavesWholeObjects) {
  THostedPanel h;
  h.panel.setParent(&h.chart);  // shown over the chart, as the chart tool window does
  h.panel.SetStartPos(16.0, 25.0);
  h.panel.SetDestPos(12.0, 60.0);  // about 2,000 nm
  TypeInto(h.panel, "comboLastIsochrone", "144");
  int notices = 0;
  h.panel.OnProgressHour = [&](float) { ++notices; };
  Click(h.panel, "btnGo_Cancel_WRCalc");
  ASSERT_TRUE(h.panel.IsCalculatingWR()) << h.console.join("\n").toStdString();
  QElapsedTimer wait;
  wait.start();
  while (notices < 2 && wait.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_GE(notices, 2) << "no progress notices";
  ASSERT_NE(h.chart.Model().FindTrack("WR_best"), nullptr);
  // The hidden panel's progress bar shows on the chart meanwhile.
  EXPECT_EQ(h.panel.ProgressBar()->parentWidget(), &h.chart);
  EXPECT_FALSE(h.panel.ProgressBar()->isHidden());
  EXPECT_GT(h.panel.ProgressBar()->value(), 0);

  // Go again: cancel. The worker ends without further events from this thread.
  TThreadCalcWeatherRouting* thread = h.panel.ThreadWR();
  QElapsedTimer stop;
  stop.start();
  Click(h.panel, "btnGo_Cancel_WRCalc");
  EXPECT_EQ(TextOf(h.panel, "btnGo_Cancel_WRCalc"), "Go");
  EXPECT_TRUE(thread->wait(kHangMs));
  EXPECT_LT(stop.elapsed(), kHangMs);
  ASSERT_TRUE(h.WaitForEnd(kHangMs));
  EXPECT_TRUE(h.panel.ProgressBar()->isHidden());

  ASSERT_FALSE(h.endLog.empty());
  EXPECT_EQ(h.endLog.back(), "** WR calc cancelled **");
  EXPECT_EQ(h.console.back(), "** WR calc cancelled **");  // the error message after the log
  EXPECT_EQ(CountNamed(h.chart.Model().Document().Tracks, "WR_best"), 1);
  EXPECT_EQ(CountNamed(h.chart.Model().Document().Routes, "WR_Isochrones"), 1);
  // The objects hold the last completed isochrone's results in full.
  chart::TChtTrack* track = h.chart.Model().FindTrack("WR_best");
  ASSERT_EQ(track->Count(), static_cast<int>(h.endTrack.Points.size()));
  for (int i = 0; i < track->Count(); ++i)
    EXPECT_EQ(track->GetLongitude(i), h.endTrack.Points[i].Lon) << i;
  chart::TChtIsochroneSet* iso = h.chart.Model().FindIsochroneSet("WR_Isochrones");
  EXPECT_EQ(iso->Count(), static_cast<int>(h.endIsochrones.Points.size()));
  ExpectWholeIsochroneSet(*iso, h.endIsochrones.IsoTimes.size());
}

TEST(RoutingCancelTest, CancelBeforeTheWorkerStartsMakesNoChartObjects) {
  THostedPanel h;
  auto t = LongPassage(h);
  int terminated = 0;
  t->OnTerminate = [&](TThreadCalcWeatherRouting* s) {
    ++terminated;
    s->ActionAddBestTrackToTolvarClick();
    s->ActionAddIsochronousLines();
  };
  t->Cancel();
  t->start();
  ASSERT_TRUE(t->wait(kHangMs));
  QApplication::processEvents();
  EXPECT_EQ(terminated, 1);
  EXPECT_EQ(t->Status(), 2);
  EXPECT_EQ(t->ErrorMessage(), "** WR calc cancelled **");
  EXPECT_EQ(h.chart.Model().FindTrack("WR_best"), nullptr);
  EXPECT_EQ(h.chart.Model().FindIsochroneSet("WR_Isochrones"), nullptr);
}

TEST(RoutingCancelTest, CancelReleasesAWorkerWaitingOnABusyUserInterface) {
  THostedPanel h;
  auto t = LongPassage(h);
  t->Job().fProgressIsoFrequency = 1;
  int handled = 0;
  t->OnProgress = [&](TThreadCalcWeatherRouting*) { ++handled; };
  t->start();
  // This thread handles no events: the worker's first notice waits for it.
  QElapsedTimer posted;
  posted.start();
  while (!t->NoticeWaiting() && !t->isFinished() && posted.elapsed() < kHangMs) QThread::msleep(1);
  ASSERT_TRUE(t->NoticeWaiting());
  EXPECT_FALSE(t->isFinished());
  QElapsedTimer stop;
  stop.start();
  t->Cancel();
  EXPECT_TRUE(t->wait(kHangMs));
  EXPECT_LT(stop.elapsed(), kHangMs);
  // The dropped notice is not handled later, while the results may already change.
  QApplication::processEvents();
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(t->ErrorMessage(), "** WR calc cancelled **");
}

TEST(RoutingCancelTest, DestroyingThePanelDuringARunStopsTheThread) {
  THostedPanel h;
  auto panel = std::make_unique<TFrameWeatherRouting>(nullptr, false);
  panel->SetChart(&h.chart);
  panel->GetWindCube = [&] { return h.cube.get(); };
  panel->GetPolars = [&] { return h.polars; };
  panel->SetStartPos(16.0, 25.0);
  panel->SetDestPos(12.0, 60.0);
  TypeInto(*panel, "comboLastIsochrone", "144");
  Click(*panel, "btnGo_Cancel_WRCalc");
  ASSERT_TRUE(panel->IsCalculatingWR());
  QApplication::processEvents(QEventLoop::AllEvents, 50);
  QElapsedTimer stop;
  stop.start();
  panel.reset();
  EXPECT_LT(stop.elapsed(), kHangMs);
  QApplication::processEvents();  // no queued notice may reach the deleted panel
}

TEST(RoutingJobCancelTest, ACancelBeforeTheRunStopsItAndTheNextRunStartsAfresh) {
  THostedPanel h;
  TRoutingJob job;
  SetPassage(job, h, 15.0, 29.0);
  job.fLastIsochrone = 6;
  job.Cancel();
  job.Execute();
  EXPECT_EQ(job.fStatus, 2);
  EXPECT_EQ(job.fErrorMessage, "** WR calc cancelled **");
  EXPECT_TRUE(job.fWRCalc.fIsochronesList.empty());
  job.Execute();
  EXPECT_EQ(job.fStatus, 1) << job.fErrorMessage;
  EXPECT_FALSE(job.fWRCalc.fIsochronesList.empty());
}
