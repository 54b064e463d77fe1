// Chart documents: byte-identical round trips of every object kind, the reader's errors and
// edge cases, and the clipboard forms.

#include <gtest/gtest.h>

#include <sstream>

#include "chart/cht_document.h"
#include "chart/cht_isochrone_set.h"
#include "chart/cht_track.h"
#include "util/date_time.h"
#include "util/errors.h"

using namespace chart;

namespace {
std::string Write(const TChtDocument& d) {
  std::ostringstream s;
  WriteNavDocument(d, s);
  return s.str();
}

TChtDocument Read(const std::string& text) {
  std::istringstream s(text);
  return ReadNavDocument(s, nullptr);
}

TChtDocument EveryKind() {
  TChtDocument d;
  d.CHTFiles = {"coast.cht"};
  d.LatC = -23.5;
  d.LonC = 46.5;
  d.NGLon = 20;
  d.fSeaColor = 0xFF102030;
  auto route = std::make_unique<TChtRoute>(nullptr);
  route->Name = "to Ilhabela";
  route->fShowBoat = true;
  route->fBoatShape = bsCatamaran;
  route->InsertPoint(-23.9, 46.3, 0, "start");
  route->InsertPoint(-23.75, 45.35, 0, "");
  d.Routes.push_back(std::move(route));
  auto coll = std::make_unique<TChtPointCollection>(nullptr);
  coll->InsertPoint(5.5, -0.25, 0, "dot");
  d.Routes.push_back(std::move(coll));
  auto iso = std::make_unique<TChtIsochroneSet>(nullptr);
  iso->fLineIndex = {0, 1, -1, 2};
  iso->fMulticolor = false;
  for (int i = 0; i < 3; ++i) iso->InsertPoint(i, -i, 0, "");
  d.Routes.push_back(std::move(iso));
  auto track = std::make_unique<TChtTrack>(nullptr);
  track->IsGPSTrack = true;
  track->InsertPoint(-24, 46, EncodeDateTime(2026, 12, 19, 0, 0, 0), "midnight");
  track->InsertPoint(-24.1, 46.2, EncodeDateTime(2026, 12, 19, 13, 45, 7), "");
  d.Tracks.push_back(std::move(track));
  d.Objetos.push_back(std::make_unique<TChtURLObject>(nullptr, -23.8, 45.4, 0.05,
                                                      "https://example.org/a", "anchorage", "ANCOR"));
  auto circle = std::make_unique<TChtCircle>(nullptr, 10, 170, 2.5, 4);
  circle->fEmphasizeEach = 2;
  circle->Color = 0x80FF0000;
  d.Objetos.push_back(std::move(circle));
  return d;
}
}  // namespace

TEST(ChtDocument, WriteReadWriteGivesIdenticalBytesForEveryKind) {
  const std::string first = Write(EveryKind());
  const TChtDocument back = Read(first);
  EXPECT_EQ(back.Routes.size(), 3u);
  EXPECT_EQ(back.Tracks.size(), 1u);
  EXPECT_EQ(back.Objetos.size(), 2u);
  EXPECT_EQ(back.CHTFiles, std::vector<std::string>{"coast.cht"});
  EXPECT_EQ(back.fSeaColor, 0xFF102030u);
  EXPECT_EQ(Write(back), first);

  const auto& tr = static_cast<const TChtTrack&>(*back.Tracks[0]);
  EXPECT_TRUE(tr.IsGPSTrack);
  EXPECT_EQ(tr.TrackTimeFin(), EncodeDateTime(2026, 12, 19, 13, 45, 7));
  EXPECT_EQ(tr.TrackTimeIni(), EncodeDate(2026, 12, 19));
  const auto& iso = static_cast<const TChtIsochroneSet&>(*back.Routes[2]);
  EXPECT_EQ(iso.fLineIndex, (std::vector<int32_t>{0, 1, -1, 2}));
  const auto& circle = static_cast<const TChtCircle&>(*back.Objetos[1]);
  EXPECT_EQ(circle.fNumCircles, 4);
  EXPECT_EQ(circle.Color, 0x80FF0000u);
  EXPECT_NE(first.find("P;  5.500000; -0.250000;dot"), std::string::npos);
  EXPECT_NE(first.find(";19/12/2026\n"), std::string::npos);  // midnight: no time of day
  EXPECT_NE(first.find(";19/12/2026 13:45:07\n"), std::string::npos);
}

TEST(ChtDocument, ReaderErrorsNameTheLine) {
  const char* kBadCircle =
      "Error in line 1: a circle needs a radius above 0 and up to 21600 nm and 1 to 1000 rings.";
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"O;Circle;c;10;20\n", "Error in line 1: invalid number format."},
      {"O;Circle;c;10\n", "Missing parameters in Circle object. Line: 1"},
      {"\nO;URL;m;1;2;3;link\n", "Missing parameters in URL object. Line: 2"},
      {"O;URL;m;1;x;3;link;DEST\n", "Error in line 1: invalid number format."},
      {"O;Chart;f.cht;1;2\n", "Missing parameters in Chart object. Line: 1"},
      {"O;Route;r\nP;1;\n", "Error in line 2: invalid point format."},
      {"O;Route;r\nP;1;1e999\n", "Error in line 2: invalid point format."},
      // Nonsense that reads as numbers: places off the globe, circles of no size or rings.
      {"O;Route;r\nP;1;1\nP;91;1\n", "Error in line 3: position outside the globe (91, 1)."},
      {"O;Track;t\nP;1;400\n", "Error in line 2: position outside the globe (1, 400)."},
      {"O;Polygon;p\nP;-90.5;0\n", "Error in line 2: position outside the globe (-90.5, 0)."},
      {"O;URL;m;1;1e308;3;link;DEST\n", "Error in line 1: position outside the globe (1, 1e+308)."},
      {"O;Chart;f.cht;95;2;3\n", "Error in line 1: position outside the globe (95, 2)."},
      {"O;Circle;c;10;20;-5;2\n", kBadCircle},
      {"O;Circle;c;10;20;0\n", kBadCircle},
      {"O;Circle;c;10;20;5;-3\n", kBadCircle},
      {"O;Circle;c;10;20;5;1000000\n", kBadCircle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Read(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EFormatError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ChtDocument, ReaderEdgeCases) {
  const TChtDocument d = Read(
      "o;Route;lower\nP;1;1\n"                                 // lower-case o: ignored
      "O; ROUTE ;upper\nP;1;1\n"                               // class trimmed and lower-cased
      "O;Route;empty\n"                                        // no points: dropped
      "O;Polygon;land\nA;color=$FF00FF00\nP;1;1\nP;2;2\nP;1;3\n"  // kept as read, not shown
      "O;Circle;ring;10;20;1.5\n"                              // 6 tokens: one ring
      "O;Track;t\nP;1;1;text\nP;2;2;text;not a date\n"         // times 0
      "O;Chart;Coast.cht;1;2;3\nA;seacolor=$FF000001\n"
      "O;Chart;COAST.CHT;4;5;6\nA;seacolor=$FF000002\n");      // same file: ignored
  ASSERT_EQ(d.Routes.size(), 1u);
  EXPECT_EQ(d.Routes[0]->Name, "upper");
  ASSERT_EQ(d.Objetos.size(), 1u);
  EXPECT_EQ(static_cast<const TChtCircle&>(*d.Objetos[0]).fNumCircles, 1);
  ASSERT_EQ(d.Tracks.size(), 1u);
  const auto& t = static_cast<const TChtTrack&>(*d.Tracks[0]);
  EXPECT_EQ(t.TrackTimeIni(), 0);
  EXPECT_EQ(t.TrackTimeFin(), 0);
  ASSERT_EQ(d.Charts.Items.size(), 1u);
  EXPECT_EQ(d.fSeaColor, 0xFF000001u);
  EXPECT_EQ(d.LatC, 1);
}

TEST(ChtDocument, CrlfLinesReadLikeLfLines) {
  const TChtDocument d = Read("O;Route;r\r\nP;1;2;a\r\nP;3;4;b\r\n");
  ASSERT_EQ(d.Routes.size(), 1u);
  EXPECT_EQ(static_cast<const TChtRoute&>(*d.Routes[0]).GetItem(1)->fpText, "b");
}

TEST(ChtDocument, ClipboardFormsReadBack) {
  TChtTrack t(nullptr);
  t.Name = "log";
  TChtPoint* tp = t.InsertPoint(-23.5, 46.25, EncodeDateTime(2026, 1, 2, 3, 4, 5), "note");
  TChtRoute r(nullptr);
  TChtPoint* rp = r.InsertPoint(10.125, -170.5, 0, "wp");
  EXPECT_EQ(rp->GetClipboardHeader(), "Lat\tLon\tText");
  EXPECT_EQ(tp->GetClipboardHeader(), "Lat\tLon\tTime\tText");
  EXPECT_EQ(rp->GetClipboardText(), " 10.125000\t170.500000\twp");  // east-positive
  EXPECT_EQ(t.GetClipboardText(), "Track\tlog");
  EXPECT_EQ(r.GetClipboardText(), "Route\tRoute1");

  auto rb = PointFromClipboardText(rp->GetClipboardText());
  ASSERT_TRUE(rb);
  EXPECT_DOUBLE_EQ(rb->Lon, -170.5);
  EXPECT_EQ(rb->fpText, "wp");
  auto tb = PointFromClipboardText(tp->GetClipboardText());
  auto* tbt = dynamic_cast<TChtTrackPoint*>(tb.get());
  ASSERT_TRUE(tbt);
  EXPECT_DOUBLE_EQ(tbt->Lat, -23.5);
  EXPECT_DOUBLE_EQ(tbt->Lon, 46.25);
  EXPECT_NEAR(tbt->PosTime, EncodeDateTime(2026, 1, 2, 3, 4, 5), 1e-9);
  EXPECT_EQ(tbt->fpText, "note");
  EXPECT_FALSE(PointFromClipboardText("Lat\tLon\tText"));
}

TEST(ChtDocument, NamesWithLineBreaksCannotAddRecords) {
  // A name from another program's file carrying a line break and a record of its own.
  TChtDocument d;
  auto r = std::make_unique<TChtRoute>(nullptr);
  r->Name = "leg\nO;URL;evil;1;2;3;x;DEST";
  r->InsertPoint(1, 2, 0, "text\r\nP;9;9");
  d.Routes.push_back(std::move(r));
  const std::string text = Write(d);
  const TChtDocument back = Read(text);
  EXPECT_EQ(back.Objetos.size(), 0u);
  ASSERT_EQ(back.Routes.size(), 1u);
  EXPECT_EQ(static_cast<const TChtRoute&>(*back.Routes[0]).Count(), 1);
  EXPECT_EQ(back.Routes[0]->Name, "leg O,URL,evil,1,2,3,x,DEST");
}

TEST(ChtDocument, SemicolonsInNamesAndTextsKeepTheFieldsInPlace) {
  // A GPX import may bring a ';' in any name or point text; written as it came, it shifted the
  // fields after it and the whole document no longer opened.
  TChtDocument d;
  d.Objetos.push_back(std::make_unique<TChtURLObject>(nullptr, -23.8, 45.4, 0.05,
                                                      "https://example.org/?a=1;b=2", "bay; north", "ANC;OR"));
  d.Objetos.push_back(std::make_unique<TChtCircle>(nullptr, 10, 170, 2.5, 4));
  d.Objetos.back()->Name = "ring;1";
  auto track = std::make_unique<TChtTrack>(nullptr);
  track->Name = "log;day 1";
  track->InsertPoint(-24, 46, EncodeDateTime(2026, 12, 19, 6, 0, 0), "tack; port");
  d.Tracks.push_back(std::move(track));
  const TChtDocument back = Read(Write(d));
  ASSERT_EQ(back.Objetos.size(), 2u);
  const auto& mark = dynamic_cast<const TChtURLObject&>(*back.Objetos[0]);
  EXPECT_EQ(mark.Name, "bay, north");
  EXPECT_EQ(mark.URL, "https://example.org/?a=1%3Bb=2");
  EXPECT_EQ(mark.BMPName, "ANC,OR");
  EXPECT_DOUBLE_EQ(mark.NGLon, 0.05);
  const auto& circle = dynamic_cast<const TChtCircle&>(*back.Objetos[1]);
  EXPECT_EQ(circle.Name, "ring,1");
  EXPECT_DOUBLE_EQ(circle.fRadius, 2.5);
  ASSERT_EQ(back.Tracks.size(), 1u);
  EXPECT_EQ(back.Tracks[0]->Name, "log,day 1");
  const auto& tp = dynamic_cast<const TChtTrackPoint&>(*static_cast<const TChtTrack&>(*back.Tracks[0]).GetItem(0));
  EXPECT_EQ(tp.fpText, "tack, port");
  EXPECT_NEAR(tp.PosTime, EncodeDateTime(2026, 12, 19, 6, 0, 0), 1e-9);
}

TEST(ChtDocument, AChartFileLoadedAgainIsWrittenOnce) {
  // The window reads the desktop, then the chart loads its coastlines and notes each file: every
  // start wrote the chart entries once more.
  TChtDocument d = Read("O;Chart;gshhs_l.b;1;2;3\n\nO;Chart;gshhs_h.b;1;2;3\n");
  ASSERT_EQ(d.CHTFiles.size(), 2u);
  d.AddChartFile("gshhs_l.b");
  d.AddChartFile("GSHHS_H.B");
  d.AddChartFile("gshhs_i.b");
  const std::string text = Write(d);
  EXPECT_EQ(Read(text).CHTFiles, (std::vector<std::string>{"gshhs_l.b", "gshhs_h.b", "gshhs_i.b"}))
      << text;
}

TEST(ChtDocument, WhatTheChartCannotShowIsWrittenBackAsRead) {
  // Polygons and kinds of objects this program does not know (a newer one's, a hand-made one)
  // were read and left out of the next save.
  const std::string polygon = "O;Polygon;reef\nA;color=$FF00FF00\nP;1;1\nP;2;2\nP;1;3";
  const std::string future = "O;Weather;front;1;2\nA;strength=gale\nP;10;20;north end\nP;11;21";
  const std::string text = "\xEF\xBB\xBFO;Route;r\nP;1;1\nP;2;2\n\n" + polygon + "\n; a comment\n\n" +
                           future + "\nO;Circle;c;10;20;2;3\n";
  const TChtDocument d = Read(text);
  ASSERT_EQ(d.Routes.size(), 1u);  // the byte-order mark did not hide the first object
  ASSERT_EQ(d.Objetos.size(), 1u);
  EXPECT_EQ(d.Kept, (std::vector<std::string>{polygon, future}));
  const std::string first = Write(d);
  EXPECT_NE(first.find(polygon + "\n\n"), std::string::npos) << first;
  EXPECT_NE(first.find(future + "\n\n"), std::string::npos) << first;
  EXPECT_EQ(Write(Read(first)), first);
}

TEST(ChtDocument, ATimestampThatIsNoTimeReadsTheSameOnEverySave) {
  // A bad or non-positive time was dropped on save, read back as "now" and written: the
  // document changed between two saves.
  for (const char* value : {"junk", "-5", "0", "", "1e999"}) {
    SCOPED_TRACE(value);
    const std::string text = std::string("O;Route;r\nA;timestamp=") + value + "\nP;1;1\n" +
                             "O;URL;m;1;2;0.05;;BOAT\nA;Timestamp=" + value + "\n";
    const std::string first = Write(Read(text));
    EXPECT_EQ(Write(Read(first)), first);
  }
}
