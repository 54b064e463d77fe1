// The routing's safety distance from the coast: a route round a headland keeps it on every leg,
// without it the route grazes the headland's tip, and a start or destination that lies nearer
// the shore than the distance is still left and reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "routing/coast_clearance.h"
#include "routing/routing_job.h"
#include "routing_fixture.h"

namespace {

// A coast block 9°-10°N, 19°-21°W, with a headland 0.2° wide reaching north to 10.5°N.
const TGSHHSPolygon& Headland() {
  static const TGSHHSPolygon p = LandPolygon({{9.0, 21.0},
                                              {10.0, 21.0},
                                              {10.0, 20.1},
                                              {10.5, 20.1},
                                              {10.5, 19.9},
                                              {10.0, 19.9},
                                              {10.0, 19.0},
                                              {9.0, 19.0}});
  return p;
}

// The least distance (nautical miles) from the track's legs to the coast, measured by points
// every 20 m along each leg against every edge of the polygons, in a plane about the point's
// latitude.
double TrackClearanceNm(const std::vector<TwrPoint*>& track,
                        const std::vector<const TGSHHSPolygon*>& coast) {
  double best = 1e9;
  for (size_t i = 1; i < track.size(); ++i) {
    const TwrPoint& a = *track[i - 1];
    const TwrPoint& b = *track[i];
    const double legNm =
        std::hypot(b.Lat - a.Lat, (b.Lon - a.Lon) * std::cos(a.Lat * M_PI / 180)) * 60;
    const int steps = std::max(1, int(std::ceil(legNm / 0.01)));
    for (int s = 0; s <= steps; ++s) {
      const double t = double(s) / steps;
      const double lat = a.Lat + t * (b.Lat - a.Lat), lon = a.Lon + t * (b.Lon - a.Lon);
      const double k = std::cos(lat * M_PI / 180);
      for (const TGSHHSPolygon* poly : coast) {
        const auto& pts = poly->Points;
        for (size_t j = 0; j + 1 < pts.size(); ++j) {
          const double ax = pts[j].Lon * k, ay = pts[j].Lat;
          const double bx = pts[j + 1].Lon * k, by = pts[j + 1].Lat;
          const double px = lon * k, py = lat, dx = bx - ax, dy = by - ay;
          const double len2 = dx * dx + dy * dy;
          const double u =
              len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
          best = std::min(best, std::hypot(ax + u * dx - px, ay + u * dy - py) * 60);
        }
      }
    }
  }
  return best;
}
double TrackClearanceNm(const std::vector<TwrPoint*>& track) {
  return TrackClearanceNm(track, {&Headland()});
}

// A run from (lat1, lon1) to (lat2, lon2) past the headland on a beam reach (the wind blows
// north), with the given safety distance.
struct TRun {
  std::vector<TwrPoint*> track;
  double reachedNm = 1e9;  // the track's end from the destination
  std::unique_ptr<TRoutingJob> job = std::make_unique<TRoutingJob>();
};
TRun Route(double aSafetyNm, double lat1, double lon1, double lat2, double lon2,
          const TCoastlineSet& aCoast = CoastlineOf({Headland()})) {
  TRun r;
  TRoutingJob& job = *r.job;
  job.fPolars = TestPolars();
  // 15 kn blowing north over the route's box and a few degrees round it.
  job.SetOwnedWindCube(UniformCube(0, 15.0f, float(std::floor(std::min(lat1, lat2)) - 4),
                                   float(std::floor(std::min(lon1, lon2)) - 4), 10, 10));
  job.fStartTime = kCubeTime;
  SetChartWindowRun(job, lat1, lon1, lat2, lon2, 24);
  job.fSafetyDistanceNm = aSafetyNm;
  EXPECT_GE(job.BuildPolygonCache(aCoast), 0);
  job.Execute();
  EXPECT_EQ(job.fStatus, 1) << job.fErrorMessage;
  r.track = job.FinalTrack();
  if (!r.track.empty()) r.reachedNm = r.track.back()->gcDistanceToDestination;
  return r;
}

TEST(CoastSafety, ARouteRoundAHeadlandKeepsTheDistanceOnEveryLeg) {
  // Without a distance the route cuts close round the headland's tip (within a mile: legs turn
  // on the hour, so the turn need not lie on the tip itself); with one every leg keeps it, and
  // the route still arrives.
  const TRun touching = Route(0, 10.3, 20.5, 10.3, 19.5);
  ASSERT_LT(touching.reachedNm, 1.0);
  EXPECT_LT(TrackClearanceNm(touching.track), 1.0);
  for (double nm : {0.5, 1.5}) {
    const TRun kept = Route(nm, 10.3, 20.5, 10.3, 19.5);
    ASSERT_GE(kept.track.size(), 2u) << nm;
    EXPECT_LT(kept.reachedNm, 1.0) << nm;
    EXPECT_GE(TrackClearanceNm(kept.track), nm - 0.01) << nm;
  }
}

TEST(CoastSafety, AStartAndADestinationNearTheShoreAreLeftAndReached) {
  // Both 0.2 NM off the block's north shore, either side of the headland, with 1 NM asked.
  const double nearShore = 10.0 + 0.2 / 60;
  const TRun r = Route(1.0, nearShore, 20.6, nearShore, 19.4);
  ASSERT_GE(r.track.size(), 2u);
  EXPECT_LT(r.reachedNm, 1.0);
}

TEST(CoastSafety, RoundCaboFrioOnTheRealCoastEveryLegKeepsTheDistance) {
  // West of Arraial do Cabo to north-east of Cabo Frio, on the high-resolution coast.
  const char* real = std::getenv("SAIL_REAL_DATA_DIR");
  const std::string file = real && *real ? std::string(real) + "/gshhs_h.b" : "";
  if (file.empty() || !std::filesystem::exists(file))
    GTEST_SKIP() << "SAIL_REAL_DATA_DIR holds no gshhs_h.b (scripts/prepare-data builds it)";
  auto high = std::make_shared<TCoastline>();
  ASSERT_TRUE(LoadCoastlineFile(file, *high).fParseOk);
  TCoastlineSet coast;
  coast.fCHTVectorChart_Hi = high;
  std::vector<const TGSHHSPolygon*> near;
  for (const TGSHHSPolygon& p : *high)
    if (p.LatMax > -23.6 && p.LatMin < -22.4 && p.LonMax > 41.4 && p.LonMin < 42.6)
      near.push_back(&p);
  ASSERT_FALSE(near.empty());
  const TRun touching = Route(0, -23.05, 42.25, -22.85, 41.85, coast);
  const TRun kept = Route(0.5, -23.05, 42.25, -22.85, 41.85, coast);
  ASSERT_LT(kept.reachedNm, 1.0);
  ASSERT_LT(touching.reachedNm, 1.0);
  const double without = TrackClearanceNm(touching.track, near);
  const double with = TrackClearanceNm(kept.track, near);
  EXPECT_GE(with, 0.5 - 0.01);
  EXPECT_LT(without, 0.5) << "the route without a distance should pass nearer the cape";
}

TEST(CoastSafety, TheClearanceOfPointsAndLegs) {
  TChtPolygonCache cache;
  cache.PolyCacheRect = {18.0f, 8.0f, 22.0f, 12.0f};
  TChtSlimPolygon poly;
  std::vector<TPointF> pts;
  for (const auto& p : Headland().Points) pts.push_back({float(p.Lon), float(p.Lat)});
  poly.SetPoints(pts);
  cache.Add(std::move(poly));
  const TCoastClearance c(cache, 2.0);
  const double k = std::cos(10.5 * M_PI / 180);
  struct Case {
    double lat1, lon1, lat2, lon2, nm;
  };
  const Case cases[] = {
      {10.5 + 1.0 / 60, 20.0, 10.5 + 1.0 / 60, 20.0, 1.0},  // a point 1 NM north of the tip
      {10.55, 20.0, 10.55, 20.0, 2.0},                       // 3 NM off: beyond the reach
      {10.52, 20.5, 10.52, 19.5, 1.2},                       // a leg passing 1.2 NM north
      {10.4, 20.5, 10.4, 19.5, 0.0},                         // a leg through the headland
      {10.3, 20.1 + 0.5 / 60 / k, 10.3, 20.1 + 0.5 / 60 / k, 0.5},  // 0.5 NM west of it
  };
  for (const Case& t : cases)
    EXPECT_NEAR(c.LegNm(t.lat1, t.lon1, t.lat2, t.lon2), t.nm, 0.01)
        << t.lat1 << "," << t.lon1 << " - " << t.lat2 << "," << t.lon2;
}

// The time to sail the taut string from the start round the corners to the destination, each
// straight at the polar speed of its wind angle (15 kn blowing north), hours. Round a headland
// on a reach nothing is quicker by more than the polar's curve between those angles.
double StringHours(const std::vector<std::pair<double, double>>& corners) {
  double hours = 0;
  for (size_t i = 1; i < corners.size(); ++i) {
    const auto [lat1, lon1] = corners[i - 1];
    const auto [lat2, lon2] = corners[i];
    const double k = std::cos((lat1 + lat2) / 2 * M_PI / 180);
    const double north = (lat2 - lat1) * 60, east = -(lon2 - lon1) * 60 * k;
    // The wind comes from the south: the wind angle is 180 less the course.
    const double twa = 180 - std::atan2(east, north) * 180 / M_PI;
    double factor = 0;
    const auto& shape = PolarShape();
    for (size_t j = 1; j < shape.size(); ++j)
      if (twa <= shape[j].first) {
        const double t = (twa - shape[j - 1].first) / (shape[j].first - shape[j - 1].first);
        factor = shape[j - 1].second + t * (shape[j].second - shape[j - 1].second);
        break;
      }
    hours += std::hypot(north, east) / (factor * 15.0);
  }
  return hours;
}

TEST(CoastSafety, QuarterHourIsochronesHugTheHeadlandRoundItsTip) {
  // Legs that carried on between hourly turns could not follow the coast round the tip, and
  // came in 2.6% over the taut string; a leg that runs onto land now stops short of it and
  // turns there (1.5% over the string, most of it the polar's curve between the angles).
  const TRun r = Route(0, 10.3, 20.5, 10.3, 19.5);
  ASSERT_LT(r.reachedNm, 1.0);
  const double eta = (r.track.back()->fTrackTime - r.track.front()->fTrackTime) * 24;
  EXPECT_LT(eta, 1.02 * StringHours({{10.3, 20.5}, {10.5, 20.1}, {10.5, 19.9}, {10.3, 19.5}}));
}

}  // namespace
