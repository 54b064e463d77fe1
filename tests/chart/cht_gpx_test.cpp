// GPX: files of the router and of other programs read cleanly, a document's routes and tracks
// go out and come back with their positions and times, hostile files end in a clear error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chart/cht_gpx.h"
#include "chart/cht_track.h"
#include "util/date_time.h"
#include "util/errors.h"

using namespace chart;

namespace {
// Parses from memory with no chart attached, so only the size and missing-file checks at the end
// need the disk.
TChtDocument Gpx(const std::string& text) { return ReadGpxText(text.data(), text.size(), nullptr); }
// Using at() makes a missing track throw instead of reading past the list. The reference points
// into the document, so the document has to outlive it.
const TChtTrack& Track(const TChtDocument& d, size_t i = 0) {
  return static_cast<const TChtTrack&>(*d.Tracks.at(i));
}
// The cast is unchecked, so this is only for entries that really are TChtRoute; the Routes list
// can hold other kinds too.
const TChtRoute& Route(const TChtDocument& d, size_t i = 0) {
  return static_cast<const TChtRoute&>(*d.Routes.at(i));
}
}  // namespace

TEST(ChtGpx, RouterTrackOpensWithItsTimes) {
  // The form the headless router writes.
  const TChtDocument d = Gpx(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Tarv router\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "  <metadata><time>2026-12-19T00:00:00Z</time></metadata>\n"
      "  <trk>\n    <name>WR_best</name>\n    <trkseg>\n"
      "      <trkpt lat=\"-23.900000\" lon=\"-46.300000\"><time>2026-12-19T00:00:00Z</time><name>start</name></trkpt>\n"
      "      <trkpt lat=\"-24.100000\" lon=\"-45.100000\"><time>2026-12-19T06:30:00Z</time></trkpt>\n"
      "    </trkseg>\n  </trk>\n</gpx>\n");
  ASSERT_EQ(d.Tracks.size(), 1u);
  const TChtTrack& t = Track(d);
  EXPECT_EQ(t.Name, "WR_best");
  ASSERT_EQ(t.Count(), 2);
  // GPX longitudes are positive to the east, so the sign is turned on reading: -46.3 in the file
  // becomes 46.3.
  EXPECT_DOUBLE_EQ(t.GetLongitude(0), 46.3);  // west-positive inside
  EXPECT_EQ(t.GetItem(0)->fpText, "start");
  EXPECT_NEAR(t.TrackTimeFin(), EncodeDateTime(2026, 12, 19, 6, 30, 0), 1e-9);
}

TEST(ChtGpx, DocumentRoutesAndTracksGoOutAndComeBack) {
  TChtDocument d;
  auto r = std::make_unique<TChtRoute>(nullptr);
  // The angle brackets, ampersand and quotes all have a meaning in XML, so the name returns intact
  // only if the writer escapes them and the reader undoes it.
  r->Name = "Leg <1> & \"2\"";
  // The two longitudes lie on either side of the 180 degree meridian. The first is a millionth of
  // a degree from it, so coarser rounding would move the point onto the meridian itself.
  r->InsertPoint(-23.123456, 179.999999, 0, "a");
  r->InsertPoint(-23.654321, -179.5, 0, "");
  d.Routes.push_back(std::move(r));
  auto t = std::make_unique<TChtTrack>(nullptr);
  t->Name = "log";
  // Positions get more decimals than the tolerance asks for, and the times step by seven minutes
  // and one second, from 12:00:00 to 12:28:04, so swapped or shifted points are noticed.
  for (int i = 0; i < 5; ++i)
    t->InsertPoint(60 + i * 0.0123457, -5.5 - i * 0.001, EncodeDateTime(2026, 6, 1, 12, i * 7, i), "");
  d.Tracks.push_back(std::move(t));
  d.Objetos.push_back(std::make_unique<TChtURLObject>(nullptr, 1.5, -2.5, 0.01, "", "buoy", "MARK1"));

  std::ostringstream out;
  WriteGpx(d, out);
  const TChtDocument back = Gpx(out.str());
  ASSERT_EQ(back.Routes.size(), 1u);
  ASSERT_EQ(back.Tracks.size(), 1u);
  ASSERT_EQ(back.Objetos.size(), 1u);
  EXPECT_EQ(Route(back).Name, "Leg <1> & \"2\"");
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(Route(back).GetLatitude(i), Route(d).GetLatitude(i), 1e-6);
    EXPECT_NEAR(Route(back).GetLongitude(i), Route(d).GetLongitude(i), 1e-6);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(Track(back).GetLatitude(i), Track(d).GetLatitude(i), 1e-6);
    EXPECT_NEAR(Track(back).GetLongitude(i), Track(d).GetLongitude(i), 1e-6);
    // Half a second, expressed in days: rounding noise passes, but a time that is one whole second
    // off fails.
    EXPECT_NEAR(Track(back).TrackPoint(i)->PosTime, Track(d).TrackPoint(i)->PosTime, 0.5 / 86400);
  }
  EXPECT_EQ(back.Objetos[0]->Name, "buoy");
}

TEST(ChtGpx, FilesOfOtherProgramsReadCleanly) {
  // Each row gives the number of routes, tracks and marks expected, so an extension element taken
  // for a real object shows up as a wrong count.
  struct Case {
    const char* what;
    std::string text;
    size_t routes, tracks, marks;
  } cases[] = {
      {"no times, route only",
       "<gpx version=\"1.1\"><rte><name>r</name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte></gpx>",
       1, 0, 0},
      {"namespaces and extensions",
       "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
       "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" version=\"1.1\">"
       "<extensions><gpxx:Whatever><gpxx:Deep a=\"1\"/></gpxx:Whatever></extensions>"
       "<wpt lat=\"10\" lon=\"-20\"><name>W</name><extensions><gpxx:WaypointExtension/></extensions></wpt>"
       "<trk><name>t</name><extensions><gpxx:TrackExtension><gpxx:DisplayColor>Red</gpxx:DisplayColor>"
       "</gpxx:TrackExtension></extensions><trkseg><trkpt lat=\"1\" lon=\"1\"><ele>3</ele>"
       "<time>2026-01-01T10:00:00.250+02:00</time></trkpt></trkseg></trk></gpx>",
       0, 1, 1},
      {"CRLF line ends",
       "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n<trk>\r\n<trkseg>\r\n"
       "<trkpt lat=\"1\" lon=\"1\">\r\n<time>2026-01-01T00:00:00Z</time>\r\n</trkpt>\r\n"
       "</trkseg>\r\n</trk>\r\n</gpx>\r\n",
       0, 1, 0},
      {"prefixed GPX elements",
       "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:rte><g:rtept lat=\"1\" lon=\"1\"/></g:rte></g:gpx>",
       1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared outside the assertion because the counts below need it after the statement inside
    // the macro has finished.
    TChtDocument d;
    ASSERT_NO_THROW(d = Gpx(c.text));
    EXPECT_EQ(d.Routes.size(), c.routes);
    EXPECT_EQ(d.Tracks.size(), c.tracks);
    EXPECT_EQ(d.Objetos.size(), c.marks);
  }
  // Picks the namespaces row by position, so a row inserted before it would change what is checked
  // here.
  const TChtDocument ns = Gpx(cases[1].text);
  // 10:00:00.25 at +02:00 is 08:00:00.25 UTC.
  EXPECT_NEAR(Track(ns).TrackTimeIni(), EncodeDateTime(2026, 1, 1, 8, 0, 0) + 0.25 / 86400, 1e-9);
  EXPECT_DOUBLE_EQ(ns.Objetos[0]->getLonC(), 20);
}

TEST(ChtGpx, HostileFilesEndInAClearErrorWithNothingLoaded) {
  // A parser that recursed once per level could exhaust the stack on 100000 open elements; the
  // expected outcome is the ordinary format error.
  std::string deep = "<gpx>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"huge coordinate", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"1\"/><trkpt lat=\"1e300\" lon=\"1\"/></trkseg></trk></gpx>",
       "outside the globe"},
      {"missing lon", "<gpx><wpt lat=\"1\"/></gpx>", "without lat or lon"},
      {"unreadable lat", "<gpx><rte><rtept lat=\"north\" lon=\"1\"/></rte></gpx>", "unreadable"},
      {"not GPX", "<kml></kml>", "Not a GPX file"},
      {"not XML", "\x01\x02garbage", "Not a GPX file"},
      {"deep nesting, never closed", deep, "Not a GPX file"},
  };
  // In the first row a valid point comes before the bad one. The exception leaves no document at
  // all, so that point is not handed over either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Gpx(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EFormatError& e) {
      // Only a part of the message is compared, and the full text is printed when it does not
      // match.
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
  }
  // A file claiming a gigabyte is refused before it is read (a sparse file: no disk used).
  const std::string big = "gpx_gigabyte_claim.gpx";
  {
    // The inner block closes the stream, so the five bytes are on disk before the file is resized.
    std::ofstream f(big, std::ios::binary);
    f << "<gpx>";
  }
  std::filesystem::resize_file(big, 1ull << 30);
  // The error type differs from the malformed texts above: this is a refusal of the file, not a
  // complaint about its content.
  EXPECT_THROW(ReadGpxFile(big, nullptr), EInOutError);
  // EXPECT_THROW does not end the test when it fails, so the large file is removed in that case
  // too.
  std::filesystem::remove(big);
  EXPECT_THROW(ReadGpxFile("no_such_file.gpx", nullptr), EInOutError);
}
