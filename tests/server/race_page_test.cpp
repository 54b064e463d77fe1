// The live race page: its data answers (public fields only, throttled per address, the ranking
// the ranking answer gives) and the page itself driven in headless Chromium while boats sail.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "chart/chart_clipping.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "server/race_coast.h"
#include "server/race_page.h"
#include "server_fixture.h"

namespace {

// ---- the coastline the page gets ----

TEST(RaceCoast, SimplifyKeepsWhatAZoomCanShow) {
  struct TCase {
    const char* what;
    std::vector<TPointF> points;
    double tolerance;
    size_t kept;
  } cases[] = {
      {"points on a straight line", {{0, 0}, {1, 0.001f}, {2, 0}, {3, -0.001f}, {4, 0}}, 0.01, 2},
      {"a headland above the tolerance", {{0, 0}, {1, 0.25f}, {2, 0.5f}, {3, 0.25f}, {4, 0}}, 0.01, 3},
      {"a headland below it", {{0, 0}, {1, 0}, {2, 0.005f}, {3, 0}, {4, 0}}, 0.01, 2},
      {"two points", {{0, 0}, {1, 1}}, 10, 2},
  };
  for (const TCase& c : cases) {
    const std::vector<TPointF> out = SimplifyOutline(c.points, c.tolerance);
    EXPECT_EQ(out.size(), c.kept) << c.what;
    EXPECT_EQ(out.front().x, c.points.front().x) << c.what;
    EXPECT_EQ(out.back().x, c.points.back().x) << c.what;
  }
}

// A square island of `side` degrees, its points `step` degrees apart, west-positive longitudes.
TGSHHSPolygon Island(double lat, double lon, double side, double step) {
  TGSHHSPolygon p;
  p.Id = 7;
  p.Level = gshhsLand;
  const int n = static_cast<int>(side / step);
  for (int i = 0; i < n; ++i) p.InsertPoint(lat, lon + i * step);
  for (int i = 0; i < n; ++i) p.InsertPoint(lat + i * step, lon + side);
  for (int i = 0; i < n; ++i) p.InsertPoint(lat + side, lon + side - i * step);
  for (int i = 0; i < n; ++i) p.InsertPoint(lat + side - i * step, lon);
  return p;
}

std::vector<std::pair<double, double>> Coordinates(const std::string& geo) {
  std::vector<std::pair<double, double>> out;
  static const std::regex kPair("\\[(-?[0-9.]+),(-?[0-9.]+)\\]");
  for (std::sregex_iterator it(geo.begin(), geo.end(), kPair), end; it != end; ++it) {
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  return out;
}

TEST(RaceCoast, GeoJsonIsClippedThinnedAndEastPositive) {
  // An island 43-44 W, 23-22 S, sampled every 0.01 degree; the box cuts off its eastern half.
  const TCoastline coast = {Island(-23, 43, 1, 0.01)};
  const TAreaBox box{-23.5, 43.5, -21.5, 45};
  const auto coarse = Coordinates(CoastGeoJson(&coast, box, 5));
  const auto fine = Coordinates(CoastGeoJson(&coast, box, 12));
  ASSERT_GE(coarse.size(), 4u);
  EXPECT_LT(coarse.size(), 12u);  // straight sides: little more than the corners
  EXPECT_GT(fine.size(), coarse.size() - 1);
  for (const auto& [lonEast, lat] : fine) {
    EXPECT_LE(lonEast, -43.5 + 1e-4);  // east of 43.5 W is cut away
    EXPECT_GE(lonEast, -44 - 1e-4);
    EXPECT_GE(lat, -23 - 1e-4);
  }
  EXPECT_EQ(fine.front(), fine.back());  // a closed ring
  // Outside the box, or no coastline at all: an empty collection.
  EXPECT_TRUE(Coordinates(CoastGeoJson(&coast, {10, 10, 11, 11}, 8)).empty());
  EXPECT_EQ(CoastGeoJson(nullptr, box, 8), "{\"type\":\"FeatureCollection\",\"features\":[]}");
}

// ---- the server side ----

// A GSHHS file with one island north of the Guanabara course (-22.98..-22.92, 43.25..43.10 W).
void WriteIslandFile(const std::filesystem::path& file) {
  const std::vector<std::pair<double, double>> points = {
      {-22.98, -43.25}, {-22.98, -43.10}, {-22.92, -43.10}, {-22.92, -43.25}};
  std::vector<int32_t> words = {1, static_cast<int32_t>(points.size()), 1, -43250000, -43100000,
                                -22980000, -22920000, 50, 50, -1, -1};
  for (const auto& [lat, lonEast] : points) {
    words.push_back(static_cast<int32_t>(std::lround(lonEast * 1e6)));
    words.push_back(static_cast<int32_t>(std::lround(lat * 1e6)));
  }
  std::ofstream out(file, std::ios::binary);
  for (int32_t w : words) {
    const uint32_t u = static_cast<uint32_t>(w);
    const char be[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16),
                        static_cast<char>(u >> 8), static_cast<char>(u)};
    out.write(be, 4);
  }
}

struct TSailor {
  std::string fName;
  TTARVSession fSession;
};

class RacePageTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    WriteIslandFile(fDir.fPath / "gshhs_l.b");
    StopServer();
    StartServer(fDir.fPath.string());
  }
  void TearDown() override {
    if (fPageFront) fPageFront->Stop();
    fPageFront.reset();
    fPage.reset();
    ServerTest::TearDown();
  }

  // The page on a listener of its own; `onLog` sees each of its log lines before the answer
  // goes out.
  void StartPage(TRacePageConfig config = {},
                 std::function<void(const std::string&)> onLog = nullptr) {
    config.fWebDir = std::string(SAIL_SOURCE_DIR) + "/server/web";
    fPage = std::make_unique<TRacePage>(*fService, *fStore, fWind, fLand.get(), config);
    TFrontConfig front;
    front.fThreads = 8;
    front.fRacePage = fPage.get();
    front.fLog = onLog;
    fPageFront = std::make_unique<THttpFront>(*fService, front);
    fPagePort = fPageFront->StartHttp("127.0.0.1", 0);
    ASSERT_GT(fPagePort, 0);
  }
  THttpResult PageGet(const std::string& path) { return Get(path, fPagePort); }

  // Three boats enrolled at Guanabara, the race started, each a few reports out from the start.
  std::string SailRace() {
    const char* names[] = {"Boreas", "Zephyr", "Notus"};
    std::string race;
    for (const char* n : names) {
      TSailor s{n, NewBoat(n, "Rio de Janeiro")};
      TNameValueAnswer enrol(Send(BuildEnrollRequest(sSettings, n, "Guanabara")).fBody);
      EXPECT_TRUE(enrol.IsOk()) << enrol.Value("emsg");
      race = enrol.Value("race");
      fSailors.push_back(s);
    }
    fClock.AdvanceSeconds(11 * 60);  // past the start at the next ten minutes
    // Out towards the first mark (23.12 S 43.05 W), each boat a little further on.
    for (int step = 1; step <= 3; ++step) {
      fClock.AdvanceSeconds(60);
      for (size_t i = 0; i < fSailors.size(); ++i) {
        const double f = 0.05 * step * (i + 1);
        EXPECT_TRUE(PutPoint(fSailors[i].fSession, fSailors[i].fName, -23.07 - 0.05 * f,
                             43.15 - 0.10 * f, 7, 120)
                        .IsOk());
      }
    }
    fClock.AdvanceSeconds(2);  // the cached rankings are out of date
    return race;
  }

  // The boat names of the ranking answer, best first.
  std::vector<std::string> RankingAnswer(const std::string& race) {
    std::vector<std::string> names;
    std::istringstream lines(Send(BuildGetRankingRequest(sSettings, race)).fBody);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      TBoatLine b;
      if (ReadBoatLine(line, b)) names.push_back(b.fName);
    }
    return names;
  }

  std::vector<TSailor> fSailors;
  std::unique_ptr<TRacePage> fPage;
  std::unique_ptr<THttpFront> fPageFront;
  int fPagePort = 0;
};

TEST_F(RacePageTest, DataIsPublicRankedAsTheServerRanksAndThrottled) {
  TRacePageConfig config;
  config.fDataPerAddress = {12, 60};
  StartPage(config);
  const std::string race = SailRace();

  const THttpResult list = PageGet("/races");
  EXPECT_EQ(list.fStatus, 200);
  EXPECT_NE(list.fBody.find("href=\"/race/" + race + "\""), std::string::npos);
  EXPECT_NE(list.fBody.find("racing"), std::string::npos);

  const THttpResult page = PageGet("/race/" + race);
  EXPECT_EQ(page.fStatus, 200);
  EXPECT_NE(page.fBody.find("/web/race.js"), std::string::npos);
  EXPECT_EQ(PageGet("/race/NoSuchRace-20000101-0000").fStatus, 404);

  const THttpResult course = PageGet("/race/" + race + "/course.json");
  EXPECT_EQ(course.fStatus, 200);
  for (const char* gate : {"\"Gate 1\"", "\"Gate 2\"", "\"Gate 3\"", "\"Finish\""})
    EXPECT_NE(course.fBody.find(gate), std::string::npos) << gate;
  const THttpResult coast = PageGet("/race/" + race + "/coast.json?z=9");
  EXPECT_EQ(coast.fContentType, "application/json; charset=utf-8");
  EXPECT_GE(Coordinates(coast.fBody).size(), 5u);  // the island, closed

  const THttpResult live = PageGet("/race/" + race + "/live.json");
  ASSERT_EQ(live.fStatus, 200);
  // The order of the ranking answer, and nothing private: no e-mail, home port or token.
  std::vector<std::string> order;
  static const std::regex kName("\"name\":\"([A-Za-z]+)\"");
  for (std::sregex_iterator it(live.fBody.begin(), live.fBody.end(), kName), end; it != end; ++it)
    order.push_back((*it)[1]);
  EXPECT_EQ(order, RankingAnswer(race));
  EXPECT_EQ(order.size(), 3u);
  for (const TSailor& s : fSailors) {
    EXPECT_EQ(live.fBody.find(s.fSession.fSrvToken), std::string::npos);
    EXPECT_EQ(live.fBody.find(s.fSession.fClientToken), std::string::npos);
  }
  for (const char* secret : {"example.org", "Rio de Janeiro", "Lima", "email", "port"})
    EXPECT_EQ(live.fBody.find(secret), std::string::npos) << secret;
  EXPECT_NE(live.fBody.find("\"wind\":[{"), std::string::npos);
  // Each boat's accepted track: the three reports (one point per 20 s at most) and where it is.
  const THttpResult tracks = PageGet("/race/" + race + "/tracks.json");
  EXPECT_EQ(tracks.fStatus, 200);
  for (const TSailor& s : fSailors)
    EXPECT_NE(tracks.fBody.find("\"name\":\"" + s.fName + "\",\"track\":[["), std::string::npos);
  EXPECT_EQ(Coordinates(tracks.fBody).size(), 3u * 4u);
  for (const char* secret : {"example.org", "Rio de Janeiro", "Lima"})
    EXPECT_EQ(tracks.fBody.find(secret), std::string::npos) << secret;

  // Files come from the page's folders only, whatever the path says.
  for (const char* path : {"/web/../race_page.cpp", "/web/%2e%2e/race_page.cpp", "/web/race.html",
                           "/leaflet/../../../etc/passwd", "/race/../web/race.js",
                           "/race/a%00b/live.json", "/race/x/live.json/more"})
    EXPECT_EQ(PageGet(path).fStatus, 404) << path;
  const THttpResult js = PageGet("/web/race.js");
  EXPECT_EQ(js.fContentType, "text/javascript; charset=utf-8");
  EXPECT_EQ(js.fHeaders.find("Cache-Control")->second, "max-age=3600");

  // One address polling far faster than a page does runs out of requests; files still load.
  int throttled = 0;
  for (int i = 0; i < 20 && !throttled; ++i) {
    const THttpResult r = PageGet("/race/" + race + "/live.json");
    if (r.fStatus == 429) {
      ++throttled;
      EXPECT_GE(std::stoi(r.fHeaders.find("Retry-After")->second), 1);
    }
  }
  EXPECT_EQ(throttled, 1);
  EXPECT_EQ(PageGet("/web/race.js").fStatus, 200);
}

// ---- the page in a browser ----

std::string ChromiumPath() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return "";
}

// The DOM of the page after `budgetMs` of virtual time in headless Chromium.
std::string DumpDom(const std::string& url, const std::filesystem::path& dir, int budgetMs) {
  const std::filesystem::path profile = dir / "chromium-profile", dom = dir / "dom.html";
  std::string cmd = "timeout 120 '" + ChromiumPath() + "' --headless --disable-gpu --no-first-run "
                    "--disable-background-networking --disable-component-update --disable-sync "
                    "--user-data-dir='" + profile.string() + "' --window-size=1280,800 "
                    "--virtual-time-budget=" + std::to_string(budgetMs) + " ";
  if (geteuid() == 0) cmd += "--no-sandbox ";  // Chromium refuses to run as root with its sandbox
  cmd += "--dump-dom '" + url + "' >'" + dom.string() + "' 2>'" + (dir / "chromium.log").string() +
         "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dom);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of an attribute of the first element whose opening tag holds `marker`.
std::string Attribute(const std::string& dom, const std::string& marker, const std::string& name) {
  const size_t at = dom.find(marker);
  if (at == std::string::npos) return "";
  const size_t open = dom.rfind('<', at), close = dom.find('>', at);
  const std::string tag = dom.substr(open, close - open);
  const std::regex value(" " + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(tag, m, value) ? m[1].str() : "";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(RacePageTest, BrowserDrawsTheRaceAndFollowsTheNextReport) {
  if (ChromiumPath().empty()) GTEST_SKIP() << "chromium is not installed";
  // The boat's next report arrives while the page watches: after its second poll has been
  // answered, and before its third can be (each poll waits for the one before it).
  constexpr double kNextLat = -23.1, kNextLon = 43.12;
  std::atomic<int> polls{0};
  StartPage({}, [&](const std::string& line) {
    if (line.find("/live.json 200") == std::string::npos || ++polls != 2) return;
    fClock.AdvanceSeconds(300);
    const TNameValueAnswer a =
        PutPoint(fSailors[0].fSession, fSailors[0].fName, kNextLat, kNextLon, 8, 200);
    EXPECT_TRUE(a.IsOk() && a.Value("hitland") == "0") << a.Value("emsg");
    fClock.AdvanceSeconds(2);
  });
  const std::string race = SailRace();
  const std::string dom = DumpDom("http://127.0.0.1:" + std::to_string(fPagePort) + "/race/" + race,
                                  fDir.fPath, 8000);
  ASSERT_NE(dom.find("id=\"map\""), std::string::npos) << dom.substr(0, 2000);

  // The coast: the island as one filled path.
  EXPECT_EQ(Attribute(dom, "id=\"map\"", "data-coast-features"), "1");
  EXPECT_GE(Count(dom, "class=\"coast"), 1u);
  // The gates: four lines, labelled with their order and names.
  EXPECT_EQ(Attribute(dom, "id=\"map\"", "data-gates"), "4");
  EXPECT_EQ(Count(dom, "class=\"gate-line"), 4u);
  for (const char* label : {"1 · Gate 1", "2 · Gate 2", "3 · Gate 3", "4 · Finish"})
    EXPECT_NE(dom.find(label), std::string::npos) << label;
  // Every boat, with its name beside it and its track.
  for (const TSailor& s : fSailors) {
    EXPECT_NE(dom.find("data-boat=\"" + s.fName + "\""), std::string::npos) << s.fName;
    EXPECT_NE(dom.find(">" + s.fName + "</div>"), std::string::npos) << s.fName;
  }
  EXPECT_EQ(Count(dom, "class=\"track"), 3u);
  EXPECT_GE(std::stoi("0" + Attribute(dom, "id=\"map\"", "data-wind-arrows")), 1);
  EXPECT_GE(std::stoi("0" + Attribute(dom, "id=\"map\"", "data-polls")), 3);

  // The first boat's marker moved to where its next report put it, on the map too.
  const std::string boat = "data-boat=\"" + fSailors[0].fName + "\"";
  EXPECT_EQ(Attribute(dom, boat, "data-moves"), "1");
  EXPECT_EQ(Attribute(dom, boat, "data-pos"), "-23.1,-43.12");
  EXPECT_NE(Attribute(dom, boat, "data-first-pos"), Attribute(dom, boat, "data-pos"));
  EXPECT_NE(Attribute(dom, boat, "data-first-xy"), Attribute(dom, boat, "data-xy"));
  EXPECT_EQ(Attribute(dom, boat, "data-cog"), "200");
  for (size_t i = 1; i < fSailors.size(); ++i)
    EXPECT_EQ(Attribute(dom, "data-boat=\"" + fSailors[i].fName + "\"", "data-moves"), "0");

  // The ranking table is the ranking answer's order.
  std::vector<std::string> rows;
  static const std::regex kRow("<tr data-name=\"([A-Za-z]+)\" data-rank=\"([0-9]+)\"");
  for (std::sregex_iterator it(dom.begin(), dom.end(), kRow), end; it != end; ++it)
    rows.push_back((*it)[1]);
  EXPECT_EQ(rows, RankingAnswer(race));
  EXPECT_EQ(rows.size(), 3u);
  // The clock runs.
  EXPECT_NE(dom.find("Racing 00:"), std::string::npos);
}

}  // namespace
