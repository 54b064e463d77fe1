// A routing started from the panel gives the same best track and arrival as the headless router
// (TRoutingJob run directly) on the same cube, polars and coastline, and its results become the
// chart's "WR_best" and "WR_Isochrones", reused by name on the next run.

#include <gtest/gtest.h>

#include <cmath>

#include "chart/cht_isochrone_set.h"
#include "chart/cht_track.h"
#include "routing_ui_fixture.h"

namespace {

// The router tool's run on the inputs the panel gives its thread.
TRoutingJob& HeadlessRun(TRoutingJob& job, THostedPanel& h, int32_t aLastIsochrone) {
  SetPassage(job, h, 15.0, 29.0);
  job.fbLandCollision = true;
  EXPECT_GT(job.BuildPolygonCache(h.chart.Model().Coastlines()), 0);
  job.fLastIsochrone = aLastIsochrone;
  job.fIsoPtDensity = pdMed;
  job.fIsochroneFrequency = IsochroneFrequencyForLength(aLastIsochrone);
  job.fIsoInterval = 0.25f;
  job.fTreeConeAngle = 79;
  job.fBranchCount = 60;
  job.fBaseIsoPointCount = 80;
  job.fSafetyDistanceNm = h.panel.CoastSafetyFromCombo();  // the panel keeps off the island too
  job.Execute();
  return job;
}

}  // namespace

TEST(PanelVsRouterTest, SameBestTrackAndEtaAsTheHeadlessRouter) {
  THostedPanel h;
  h.SetRoute();
  TypeInto(h.panel, "comboLastIsochrone", "48");
  h.panel.show();
  Click(h.panel, "btnGo_Cancel_WRCalc");
  ASSERT_TRUE(h.errors.isEmpty()) << h.errors.join("; ").toStdString();
  EXPECT_EQ(TextOf(h.panel, "btnGo_Cancel_WRCalc"), "Cancel");
  EXPECT_FALSE(h.panel.isVisible());
  ASSERT_TRUE(h.WaitForEnd());
  EXPECT_EQ(h.terminations, 1);
  EXPECT_EQ(TextOf(h.panel, "btnGo_Cancel_WRCalc"), "Go");
  EXPECT_TRUE(h.console.contains("WR calculation started"));
  EXPECT_TRUE(h.console.contains("calculation finished")) << h.console.join("\n").toStdString();

  TRoutingJob job;
  HeadlessRun(job, h, 48);
  ASSERT_EQ(job.fStatus, 1) << job.fErrorMessage;
  const TWRBestTrack headless = job.BestTrack();
  ASSERT_GT(headless.Points.size(), 10u);
  // The route reached the destination, past the island.
  EXPECT_LT(job.FinalTrack().back()->gcDistanceToDestination, 1.0);

  // The same track, point for point, and the same arrival.
  ASSERT_EQ(h.endTrack.Points.size(), headless.Points.size());
  for (size_t i = 0; i < headless.Points.size(); ++i) {
    EXPECT_EQ(h.endTrack.Points[i].Lat, headless.Points[i].Lat) << i;
    EXPECT_EQ(h.endTrack.Points[i].Lon, headless.Points[i].Lon) << i;
    EXPECT_EQ(h.endTrack.Points[i].fTime, headless.Points[i].fTime) << i;
  }
  // The chart track holds it, labelled every 6 hours on a 48-hour run.
  chart::TChtTrack* track = h.chart.Model().FindTrack("WR_best");
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->Count(), static_cast<int>(headless.Points.size()));
  for (int i = 0; i < track->Count(); ++i) {
    EXPECT_DOUBLE_EQ(track->GetLatitude(i), headless.Points[i].Lat) << i;
    EXPECT_DOUBLE_EQ(track->TrackPoint(i)->PosTime, headless.Points[i].fTime) << i;
  }
  EXPECT_DOUBLE_EQ(track->TrackTimeFin(), headless.Points.back().fTime);  // the ETA
  EXPECT_EQ(track->fAlpha, 128);
  EXPECT_TRUE(track->fShowBoat);
  int labels = 0;
  for (const TWRTrackPoint& p : headless.Points)
    if (!p.Text.empty()) {
      ++labels;
      EXPECT_EQ(std::fmod(p.fIsochroneTime, 6.0), 0.0) << p.Text;
    }
  EXPECT_GT(labels, 0);

  chart::TChtIsochroneSet* iso = h.chart.Model().FindIsochroneSet("WR_Isochrones");
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(iso->Count(), static_cast<int>(job.Isochrones().Points.size()));
  EXPECT_EQ(iso->fLineIndex, job.Isochrones().LineIndex);
  EXPECT_FALSE(iso->fDrawLines);  // points
  EXPECT_EQ(iso->fStartText.rfind("best cap=", 0), 0u) << iso->fStartText;
  for (double t : job.Isochrones().IsoTimes) EXPECT_EQ(std::fmod(t, 6.0), 0.0) << t;
}

TEST(PanelVsRouterTest, RunningTwiceReusesTheChartObjectsByName) {
  THostedPanel h;
  h.SetRoute();
  TypeInto(h.panel, "comboLastIsochrone", "24");
  Click(h.panel, "btnGo_Cancel_WRCalc");
  ASSERT_TRUE(h.WaitForEnd());
  chart::TChtTrack* track = h.chart.Model().FindTrack("WR_best");
  chart::TChtIsochroneSet* iso = h.chart.Model().FindIsochroneSet("WR_Isochrones");
  ASSERT_NE(track, nullptr);
  ASSERT_NE(iso, nullptr);
  const size_t tracks = h.chart.Model().Document().Tracks.size();
  const size_t routes = h.chart.Model().Document().Routes.size();
  // A 24-hour run labels every 3 hours.
  for (double t : h.endIsochrones.IsoTimes) EXPECT_EQ(std::fmod(t, 3.0), 0.0) << t;

  TypeInto(h.panel, "comboLastIsochrone", "12");
  Click(h.panel, "btnGo_Cancel_WRCalc");
  ASSERT_TRUE(h.WaitForEnd());
  EXPECT_EQ(h.terminations, 2);
  EXPECT_EQ(h.chart.Model().FindTrack("WR_best"), track);
  EXPECT_EQ(h.chart.Model().FindIsochroneSet("WR_Isochrones"), iso);
  EXPECT_EQ(h.chart.Model().Document().Tracks.size(), tracks);
  EXPECT_EQ(h.chart.Model().Document().Routes.size(), routes);
  // Refilled with the second run's shorter result, not appended to.
  EXPECT_EQ(track->Count(), static_cast<int>(h.endTrack.Points.size()));
  EXPECT_EQ(iso->Count(), static_cast<int>(h.endIsochrones.Points.size()));
  EXPECT_EQ(iso->fLineIndex, h.endIsochrones.LineIndex);
}

TEST(PanelVsRouterTest, TheConsoleSaysPlainlyWhetherTheDestinationWasReached) {
  // A 12-hour run on a passage that takes longer logged "successfull tracks=" and "best time="
  // as if it had arrived, and "shortest=" was the length of a track that stopped short.
  struct TCase {
    const char* hours;
    const char* says;
  } cases[] = {{"12", "Destination NOT reached: the best track stops "},
               {"48", "Destination reached after "}};
  for (const TCase& c : cases) {
    THostedPanel h;
    h.SetRoute();
    TypeInto(h.panel, "comboLastIsochrone", c.hours);
    Click(h.panel, "btnGo_Cancel_WRCalc");
    ASSERT_TRUE(h.WaitForEnd());
    const QString all = h.console.join("\n");
    ASSERT_TRUE(all.contains(c.says)) << c.hours << "\n" << all.toStdString();
    EXPECT_TRUE(all.contains("successfull tracks=")) << "the run's own lines stay";
    if (QString(c.hours) == "12") {
      EXPECT_TRUE(all.contains("(the 12 h calculation length ran out)")) << all.toStdString();
      // How far short: the best track's end to the destination, not the track's length.
      const QString line = h.console.filter("NOT reached").front();
      const double shortNM = line.section("stops ", 1).section(" NM", 0, 0).toDouble();
      const double gcNM =
          h.console.filter("LGC dist=").front().section("=", 1).section("NM", 0, 0).toDouble();
      EXPECT_GT(shortNM, 1.0);
      EXPECT_LT(shortNM, gcNM);
      EXPECT_TRUE(line.contains(QString::asprintf("great-circle distance from start to "
                                                  "destination is %.1f NM", gcNM)));
    }
  }
}
