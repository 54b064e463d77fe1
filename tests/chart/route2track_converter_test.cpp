// Sailing a drawn route through the forecast wind: arrival time, design marks at the forecast
// intervals, the short last step, zero-length legs, missing wind, the fixed-TWA last leg.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "chart/cht_chart.h"
#include "chart/route2track_converter.h"
#include "polars/log_polar_calc.h"
#include "util/great_circle.h"

using namespace chart;

namespace {

// A boat that makes a fixed speed at every wind angle; sail 2 above 100 degrees TWA.
class TConstantPolars : public TLogPolarCalc {
 public:
  double fSpeed = 6;
  double CalcBoatSpeed(int32_t aWindAngle, double, bool& bZigZag, int32_t& aSail) const override {
    bZigZag = false;
    aSail = aWindAngle > 100 ? 2 : 1;
    return fSpeed;
  }
};

// The same wind everywhere (or nowhere), optionally veering with the forecast hour.
class TUniformWind : public IRouteWindSource {
 public:
  double fInterval = 6, fDir = 0, fSpeed = 12, fVeerPerHour = 0;
  int32_t fCount = 10;
  bool fHasWind = true;
  double ForecastIntervalHours() const override { return fInterval; }
  int32_t ForecastCount() const override { return fCount; }
  bool WindAt(double, double, double h, double& aDir, double& aSpeed,
              const void*& aPt) const override {
    aPt = nullptr;
    if (!fHasWind) return false;
    aDir = std::fmod(fDir + fVeerPerHour * h + 360, 360);
    aSpeed = fSpeed;
    return true;
  }
};

struct TFixture {
  TChtChart chart;
  TConstantPolars polars;
  TUniformWind wind;
  TRoute2TrackConverter conv;
  TChtRoute route{&chart};
  static constexpr TDateTime kNow = 46000.0;
  std::unique_ptr<TChtTrack> Run(TChtTrack* fixed = nullptr, TChtTrackDesignMarks* marks = nullptr) {
    return conv.calcDesignedTrack(route, &chart, wind, polars, kNow, 0, fixed, marks);
  }
};

double RouteMiles(const TChtRoute& r) {
  double s = 0;
  for (int i = 0; i + 1 < r.Count(); ++i) {
    double c, d;
    bool u;
    GreatCircleCourseDistance(r.GetLatitude(i), r.GetLongitude(i), r.GetLatitude(i + 1),
                              r.GetLongitude(i + 1), c, d, u);
    s += d;
  }
  return s;
}

TDateTime LastTime(const TChtTrack& t) {
  return static_cast<TChtTrackPoint*>(t.GetLast())->PosTime;
}

}  // namespace

TEST(Route2Track, ArrivalMatchesDistanceOverSpeedAndEndsOnTheLastPoint) {
  TFixture f;
  f.route.InsertPoint(10, 30, 0, "");
  f.route.InsertPoint(10.5, 30.2, 0, "");
  f.route.InsertPoint(11.0, 29.7, 0, "");
  auto trk = f.Run();
  ASSERT_GE(trk->Count(), 2);
  const double hours = (LastTime(*trk) - TFixture::kNow) * 24;
  const double expected = RouteMiles(f.route) / f.polars.fSpeed;
  EXPECT_NEAR(hours, expected, expected * 0.01);
  EXPECT_DOUBLE_EQ(trk->GetLast()->Lat, 11.0);
  EXPECT_DOUBLE_EQ(trk->GetLast()->Lon, 29.7);
}

TEST(Route2Track, ThirteenHourPassageDropsMarksAtSixAndTwelveHours) {
  TFixture f;
  // 13 h at 6 kn due north: 78 nm.
  f.route.InsertPoint(0, 0, 0, "");
  f.route.InsertPoint(78.0 / 60.0, 0, 0, "");
  TChtTrackDesignMarks marks(&f.chart);
  auto trk = f.Run(nullptr, &marks);
  std::vector<std::pair<double, std::string>> texted;
  for (int i = 0; i < trk->Count(); ++i) {
    auto* p = static_cast<TChtTrackPoint*>(trk->GetItem(i));
    if (!p->Text().empty()) texted.push_back({(p->PosTime - TFixture::kNow) * 24, p->Text()});
  }
  ASSERT_EQ(texted.size(), 2u);
  EXPECT_EQ(texted[0].second, "6h ");
  EXPECT_NEAR(texted[0].first, 6, 1.0 / 60);
  EXPECT_EQ(texted[1].second, "12h ");
  EXPECT_NEAR(texted[1].first, 12, 1.0 / 60);
  EXPECT_TRUE(marks.GetMark(0)->fVisible);
  EXPECT_TRUE(marks.GetMark(1)->fVisible);
  EXPECT_FALSE(marks.GetMark(2)->fVisible);
  EXPECT_NEAR(marks.GetMark(0)->Lat, 36.0 / 60, 0.2 / 60);
}

TEST(Route2Track, DegenerateRoutesAndMissingWind) {
  {
    TFixture f;  // one point: that point at the current time
    f.route.InsertPoint(5, 5, 0, "");
    auto trk = f.Run();
    ASSERT_EQ(trk->Count(), 1);
    EXPECT_DOUBLE_EQ(static_cast<TChtTrackPoint*>(trk->GetItem(0))->PosTime, TFixture::kNow);
  }
  {
    TFixture f;  // a leg shorter than a minute: one partial step onto its end
    f.route.InsertPoint(5, 5, 0, "");
    f.route.InsertPoint(5.0005, 5, 0, "");
    auto trk = f.Run();
    ASSERT_EQ(trk->Count(), 2);
    EXPECT_DOUBLE_EQ(trk->GetLast()->Lat, 5.0005);
    EXPECT_LT((LastTime(*trk) - TFixture::kNow) * 1440, 1.0);
  }
  {
    TFixture f;  // two identical points: a leg of length 0 ends at once
    f.route.InsertPoint(5, 5, 0, "");
    f.route.InsertPoint(5, 5, 0, "");
    f.route.InsertPoint(5.1, 5, 0, "");
    auto trk = f.Run();
    EXPECT_DOUBLE_EQ(trk->GetLast()->Lat, 5.1);
  }
  {
    TFixture f;  // no wind at the start: only the first point
    f.wind.fHasWind = false;
    f.route.InsertPoint(5, 5, 0, "");
    f.route.InsertPoint(6, 5, 0, "");
    auto trk = f.Run();
    EXPECT_EQ(trk->Count(), 1);
  }
  {
    TFixture f;  // no forecast at all
    f.wind.fCount = 0;
    f.route.InsertPoint(5, 5, 0, "");
    try {
      f.Run();
      FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "no wind forecast");
    }
  }
}

TEST(Route2Track, FixedTWALastLegKeepsItsWindAngleAsTheWindVeers) {
  TFixture f;
  f.conv.fFixedTWALastSegment = true;
  f.conv.fAddCourseChangesToTrackAsText = true;
  int courseEvents = 0;
  f.conv.OnCourseChange = [&](TDateTime, int32_t, int32_t) { ++courseEvents; };
  f.wind.fVeerPerHour = 2;  // 2 degrees an hour
  f.route.InsertPoint(0, 0, 0, "");
  f.route.InsertPoint(1, 0, 0, "");  // 60 nm: 10 h at 6 kn
  TChtTrack fixed(&f.chart);
  auto trk = f.Run(&fixed);
  const double hours = (LastTime(*trk) - TFixture::kNow) * 24;
  EXPECT_NEAR(hours, 10, 0.1);
  // The wind veered 20 degrees, so the course did too and every change made a track point.
  EXPECT_GE(courseEvents, 15);
  EXPECT_GE(fixed.Count(), courseEvents);
  EXPECT_GT(std::fabs(trk->GetLast()->Lon), 0.05);  // it did not aim at the end point
}
