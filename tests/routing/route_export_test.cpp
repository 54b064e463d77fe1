/*
 * Checks the text the exporters produce from small hand-made tracks and isochrones, writing to
 * string streams so that no files are needed. Times are day numbers with the time of day as the
 * fraction, and longitudes go in west-positive and come out east-positive. The CSV, GPX and
 * GeoJSON writers share one track, so its two times and positions recur in the expected strings.
 */
#include "routing/route_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(RouteExportTest, TimesRoundToTheSecondInUtc) {
  const TDateTime noon = 46000.5;
  EXPECT_EQ(IsoUtcText(noon), "2025-12-09T12:00:00Z");
  // This is 0.4 ms before noon; cutting off the fraction would give 11:59:59.
  EXPECT_EQ(IsoUtcText(noon - 0.0004 / 86400.0), "2025-12-09T12:00:00Z");
  // 90.6 s rounds to 91 s, which is 1 min 31 s past noon.
  EXPECT_EQ(IsoUtcText(noon + 90.6 / 86400.0), "2025-12-09T12:01:31Z");
}

TEST(RouteExportTest, FilesCarryEastPositiveLongitudes) {
  TWRBestTrack track;
  track.Points.resize(2);
  track.Points[0].fTime = 46000.5;
  track.Points[0].Lat = 10.0;
  track.Points[0].Lon = 20.5;  // 20.5 W
  track.Points[1].fTime = 46000.5 + 1.0 / 24.0;
  track.Points[1].Lat = 10.5;
  track.Points[1].Lon = -181.0;  // a turn past the date line: 179 W
  track.Points[1].Text = "1h";
  track.Points[1].fCourseTo = 45.0f;
  track.Points[1].fLengthTo = 6.5f;
  track.Points[1].fBoatSpeed = 6.5f;
  track.Points[1].fWindAngle = 90;
  track.Points[1].fWindSpeed = 12.0f;

  std::ostringstream csv;
  WriteTrackCsv(csv, track);
  // The first point has no leg leading to it, so its course, speed and wind cells stay empty
  // rather than zero.
  EXPECT_EQ(csv.str(),
            "time_utc,lat,lon,course_deg,leg_nm,boat_speed_kn,twa_deg,tws_kn,isochrone\n"
            "2025-12-09T12:00:00Z,10.00000,-20.50000,,,,,,\n"
            "2025-12-09T13:00:00Z,10.50000,-179.00000,45.0,6.50,6.50,90,12.0,1h\n");

  std::ostringstream gpx;
  WriteTrackGpx(gpx, track, "R<1>");
  EXPECT_NE(gpx.str().find("<name>R&lt;1&gt;</name>"), std::string::npos);
  EXPECT_NE(
      gpx.str().find("<trkpt lat=\"10.000000\" lon=\"-20.500000\"><time>2025-12-09T12:00:00Z"),
      std::string::npos);

  // Isochrones: one of two points (a line), one of one point, one empty (left out).
  TWRIsochroneSet set;
  set.Points = {{10.0, 20.0, "1h"}, {11.0, 21.0, ""}, {12.0, 22.0, "2h"}};
  // Each -1 ends one isochrone: points 1 and 0, then point 2, then none. The line's coordinates
  // must follow this index order, so point 1 comes first in the output.
  set.LineIndex = {1, 0, -1, 2, -1, -1};
  // Hours after the start passed below, so 1.0 becomes 13:00.
  set.IsoTimes = {1.0f, 2.0f, 3.0f};
  std::ostringstream json;
  WriteIsochronesGeoJson(json, set, track, 46000.5);
  const std::string j = json.str();
  EXPECT_NE(
      j.find(
          "\"hours\":1.00,\"time\":\"2025-12-09T13:00:00Z\",\"label\":\"1h\"},\"geometry\":"
          "{\"type\":\"LineString\",\"coordinates\":[[-21.00000,11.00000],[-20.00000,10.00000]]"),
      std::string::npos)
      << j;
  EXPECT_NE(j.find("\"label\":\"2h\"},\"geometry\":{\"type\":\"MultiPoint\""), std::string::npos);
  EXPECT_EQ(j.find("\"label\":\"3h\""), std::string::npos);
  EXPECT_NE(j.find("\"name\":\"WR_best\",\"start\":\"2025-12-09T12:00:00Z\",\"eta\":\"2025-12-"
                   "09T13:00:00Z\""),
            std::string::npos);
}

}  // namespace
