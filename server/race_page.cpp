#include "server/race_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "chart/coastline_set.h"
#include "regatta/gate.h"
#include "regatta/tarv_answers.h"
#include "regatta/tarv_requests.h"
#include "server/land_checker.h"
#include "server/venue_catalog.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/markup_escape.h"
#include "util/number_format.h"

namespace {
constexpr double kLiveMaxAgeMs = 1000.0;
constexpr size_t kMaxCachedCoasts = 256;
constexpr size_t kMaxLiveRaces = 64;
constexpr size_t kMaxListedRaces = 200;
// Race names are the venue's letters and digits, "_" and "-" and the start time.
const std::regex kRacePath("/race/([A-Za-z0-9_-]{1,100})(/(course|coast|live)\\.json)?");

std::string Num(double v, int decimals) { return FormatFloat(v, decimals); }
// A point as the page wants it: [latitude, longitude east-positive].
std::string LatLon(double lat, double lonWest) {
  return "[" + Num(lat, 5) + "," + Num(-lonWest, 5) + "]";
}
std::string IsoTime(TDateTime t) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"Z\"", t); }

THttpAnswer Json(std::string body, const std::string& log) {
  THttpAnswer a;
  a.fContentType = "application/json; charset=utf-8";
  a.fBody = std::move(body);
  a.fLog = log;
  return a;
}
THttpAnswer Html(int status, const std::string& title, const std::string& body,
                 const std::string& log) {
  THttpAnswer a;
  a.fStatus = status;
  a.fContentType = "text/html; charset=utf-8";
  a.fBody = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>" + title + "</title><link rel=\"stylesheet\" href=\"/web/race.css\"></head>\n"
            "<body class=\"list\"><h1>" + title + "</h1>\n" + body + "\n</body></html>\n";
  a.fLog = log;
  return a;
}
THttpAnswer NotFound(const std::string& what) {
  return Html(404, "Not found", "<p>" + XmlEscape(what) + "</p><p><a href=\"/races\">Races</a></p>",
              what);
}
const char* RaceState(const TRaceRecord& r, TDateTime now) {
  return now < r.fStart ? "scheduled" : now < r.fClose ? "racing" : "closed";
}
std::string ContentType(const std::string& name) {
  const std::string ext = std::filesystem::path(name).extension().string();
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "";
}
}  // namespace

TRacePage::TRacePage(TRegattaService& service, IRegattaStore& store, const IWindSource& wind,
                     TLandChecker* land, const TRacePageConfig& config)
    : fService(service),
      fStore(store),
      fWind(wind),
      fLand(land),
      fConfig(config),
      fDataRequests(config.fDataPerAddress) {
  ReadFiles(config.fWebDir, "/web/");
  ReadFiles(config.fLeafletDir, "/leaflet/");
  ReadFiles(config.fLeafletDir + "/images", "/leaflet/images/");
}

const std::vector<std::string>& TRacePage::Routes() {
  static const std::vector<std::string> routes = {"/races", "/race/.+", "/web/.+", "/leaflet/.+"};
  return routes;
}

void TRacePage::ReadFiles(const std::string& folder, const std::string& prefix) {
  // Only the files of the folder itself, of the kinds a page uses: a request names a key of
  // this map, never a path on disk.
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string type = ContentType(name);
    if (type.empty() || !entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    if (in) fFiles[prefix + name] = TFile{type, body.str()};
  }
}

THttpAnswer TRacePage::Handle(const std::string& path, const std::string& rawQuery,
                              const std::string& clientAddress) {
  auto file = fFiles.find(path);
  if (file != fFiles.end() && path != "/web/race.html") {
    THttpAnswer a;
    a.fContentType = file->second.fType;
    a.fBody = file->second.fBody;
    a.fCacheSeconds = 3600;
    a.fLog = "file";
    return a;
  }
  std::smatch m;
  const bool racePath = std::regex_match(path, m, kRacePath);
  if (path != "/races" && !racePath) return NotFound("no such page");
  int retry = 0;
  if (!fDataRequests.Take(clientAddress, retry)) {
    THttpAnswer a;
    a.fStatus = 429;
    a.fRetryAfterSeconds = retry;
    a.fBody = "too many requests, try again in " + std::to_string(retry) + " s\n";
    a.fLog = "page requests throttled";
    return a;
  }
  if (path == "/races") return RacesPage();
  const std::string name = m[1], part = m[3];
  const auto race = fStore.FindRaceByName(name);
  if (!race) return NotFound("unknown race " + name);
  if (part == "course") return CourseJson(*race);
  if (part == "coast") return CoastJson(*race, rawQuery);
  if (part == "live") return Json(LiveJson(*race), "live " + race->fName);
  auto page = fFiles.find("/web/race.html");
  if (page == fFiles.end()) return NotFound("the race page is not installed");
  THttpAnswer a;
  a.fContentType = page->second.fType;
  a.fBody = page->second.fBody;
  a.fLog = "page " + race->fName;
  return a;
}

THttpAnswer TRacePage::RacesPage() {
  const TDateTime now = NowUTC();
  std::vector<TRaceRecord> races = fStore.CurrentRaces(now - fConfig.fRecentHours / 24.0);
  // Newest first: current races above those that ended.
  std::sort(races.begin(), races.end(),
            [](const TRaceRecord& a, const TRaceRecord& b) { return a.fStart > b.fStart; });
  if (races.size() > kMaxListedRaces) races.resize(kMaxListedRaces);
  std::string body;
  if (races.empty()) {
    body = "<p>No race in the last " + Num(fConfig.fRecentHours, 0) + " hours.</p>";
  } else {
    body = "<table class=\"races\"><thead><tr><th>Race</th><th>Venue</th><th>Start (UTC)</th>"
           "<th>Boats</th><th>State</th></tr></thead><tbody>\n";
    for (const TRaceRecord& r : races) {
      body += "<tr><td><a href=\"/race/" + XmlEscape(r.fName) + "\">" + XmlEscape(r.fName) +
              "</a></td><td>" + XmlEscape(r.fVenue) + "</td><td>" +
              FormatDateTime("yyyy-mm-dd hh:nn", r.fStart) + "</td><td>" +
              std::to_string(r.fBoatCount) + "</td><td>" + RaceState(r, now) + "</td></tr>\n";
    }
    body += "</tbody></table>";
  }
  return Html(200, "TARV races", body, "races");
}

TAreaBox TRacePage::RaceArea(const TRaceRecord& race) {
  // Room for the land around the course: half a degree, or the course's own size.
  return CourseBox(race, 0.5, 1.0);
}

TAreaBox TRacePage::CourseBox(const TRaceRecord& race, double minPad, double spanFactor) {
  const TVenueDef* v = FindVenue(race.fVenue);
  TAreaBox b{90, 180, -90, -180};
  if (!v) return {-1, -1, 1, 1};
  auto add = [&b](const TCourseMark& m) {
    b.fLatMin = std::min(b.fLatMin, m.fLat);
    b.fLatMax = std::max(b.fLatMax, m.fLat);
    b.fLonMin = std::min(b.fLonMin, m.fLon);
    b.fLonMax = std::max(b.fLonMax, m.fLon);
  };
  add(v->fStart);
  for (const TCourseMark& m : v->fMarks) add(m);
  const double pad =
      std::max(minPad, spanFactor * std::max(b.fLatMax - b.fLatMin, b.fLonMax - b.fLonMin));
  return {std::max(-89.0, b.fLatMin - pad), b.fLonMin - pad, std::min(89.0, b.fLatMax + pad),
          b.fLonMax + pad};
}

THttpAnswer TRacePage::CourseJson(const TRaceRecord& race) {
  const TVenueDef* v = FindVenue(race.fVenue);
  const TAreaBox area = RaceArea(race);
  std::string out = "{\"race\":" + JsonString(race.fName) + ",\"venue\":" +
                    JsonString(race.fVenue) + ",\"description\":" +
                    JsonString(v ? v->fDescription : std::string()) + ",\"start\":\"" +
                    IsoTime(race.fStart) + "\",\"close\":\"" + IsoTime(race.fClose) +
                    "\",\"area\":[" + LatLon(area.fLatMin, area.fLonMax) + "," +
                    LatLon(area.fLatMax, area.fLonMin) + "],\"startLine\":" +
                    (v ? LatLon(v->fStart.fLat, v->fStart.fLon) : "null") + ",\"gates\":[";
  std::vector<TGateRecord> gates = fStore.RaceGates(race.fId);
  std::sort(gates.begin(), gates.end(),
            [](const TGateRecord& a, const TGateRecord& b) { return a.fSeq < b.fSeq; });
  bool first = true;
  for (const TGateRecord& g : gates) {
    // The buoys where every client puts them.
    TGate gate;
    gate.fGateID = g.fGateID;
    gate.fOrientation = g.fOrientation;
    gate.fLineLen = g.fLineLen;
    if (!gate.SetCenter(static_cast<float>(g.fLat), static_cast<float>(g.fLon))) continue;
    out += first ? "" : ",";
    first = false;
    out += "{\"seq\":" + std::to_string(g.fSeq) + ",\"name\":" + JsonString(g.fName) +
           ",\"center\":" + LatLon(g.fLat, g.fLon) + ",\"line\":[" +
           LatLon(gate.fBuoy1.y, gate.fBuoy1.x) + "," + LatLon(gate.fBuoy2.y, gate.fBuoy2.x) +
           "]}";
  }
  return Json(out + "]}", "course " + race.fName);
}

THttpAnswer TRacePage::CoastJson(const TRaceRecord& race, const std::string& rawQuery) {
  int zoom = kCoastMinZoom;
  std::smatch m;
  static const std::regex kZoom("z=([0-9]{1,2})");
  if (std::regex_match(rawQuery, m, kZoom)) zoom = std::stoi(m[1]);
  zoom = std::clamp(zoom, kCoastMinZoom, kCoastMaxZoom);
  const TCoastlineSet* set = fLand ? fLand->Coastlines() : nullptr;
  if (!set) return Json("{\"type\":\"FeatureCollection\",\"features\":[]}", "coast not loaded");
  const auto key = std::make_pair(race.fVenue, zoom);
  {
    std::lock_guard<std::mutex> lock(fCoastMutex);
    auto it = fCoasts.find(key);
    if (it != fCoasts.end()) return Json(it->second, "coast " + race.fVenue);
  }
  std::string geo = CoastGeoJson(CoastlineForZoom(*set, zoom), RaceArea(race), zoom);
  std::lock_guard<std::mutex> lock(fCoastMutex);
  if (fCoasts.size() >= kMaxCachedCoasts) fCoasts.clear();
  fCoasts[key] = geo;
  return Json(std::move(geo), "coast " + race.fVenue + " z" + std::to_string(zoom));
}

std::string TRacePage::LiveJson(const TRaceRecord& race) {
  TLive* live = nullptr;
  auto fresh = [](const TLive& l, double nowMs) {
    return !l.fJson.empty() && nowMs >= l.fMilliseconds && nowMs - l.fMilliseconds < kLiveMaxAgeMs;
  };
  {
    std::lock_guard<std::mutex> lock(fLiveMutex);
    if (fLive.size() > kMaxLiveRaces) {
      // Races nobody watched for a minute go (their next watcher reads their tracks again).
      for (auto it = fLive.begin(); it != fLive.end();) {
        std::unique_lock<std::mutex> idle(it->second->fBuild, std::try_to_lock);
        const bool stale = idle.owns_lock() &&
                           Clock().Milliseconds() - it->second->fMilliseconds > 60000.0;
        idle.unlock();
        it = stale ? fLive.erase(it) : std::next(it);
      }
    }
    auto& slot = fLive[race.fId];
    if (!slot) slot = std::make_unique<TLive>();
    live = slot.get();
    if (fresh(*live, Clock().Milliseconds())) return live->fJson;
  }
  std::unique_lock<std::mutex> build(live->fBuild, std::try_to_lock);
  if (!build.owns_lock()) {
    {
      std::lock_guard<std::mutex> lock(fLiveMutex);
      if (!live->fJson.empty()) return live->fJson;  // another thread is building the next one
    }
    build.lock();
    std::lock_guard<std::mutex> lock(fLiveMutex);
    if (fresh(*live, Clock().Milliseconds())) return live->fJson;
  }
  std::string json = BuildLive(race, live->fTracks);
  std::lock_guard<std::mutex> lock(fLiveMutex);
  live->fJson = json;
  live->fMilliseconds = Clock().Milliseconds();
  return json;
}

void TRacePage::UpdateTrack(int64_t boatId, TDateTime now, TTrack& track) {
  const double spanDays = fConfig.fTrackMinutes / 1440.0;
  const double spacingDays = spanDays / static_cast<double>(std::max<size_t>(2, fConfig.fMaxTrackPoints));
  // The store answers reports at or after a time: the next one is a millisecond on.
  const TDateTime since =
      track.fLastReport > 0 ? track.fLastReport + 0.001 / 86400.0 : now - spanDays;
  for (const TPositionReport& r : fStore.ReportsSince(boatId, since)) {
    track.fLastReport = std::max(track.fLastReport, r.fTime);
    if (r.fStatus != rsAccepted) continue;
    if (!track.fPoints.empty() && r.fTime - track.fPoints.back().first < spacingDays) continue;
    track.fPoints.push_back({r.fTime, {r.fLat, r.fLon}});
  }
  auto old = std::find_if(track.fPoints.begin(), track.fPoints.end(),
                          [&](const auto& p) { return p.first >= now - spanDays; });
  track.fPoints.erase(track.fPoints.begin(), old);
}

std::string TRacePage::BuildLive(const TRaceRecord& race, std::map<int64_t, TTrack>& tracks) {
  const TDateTime now = NowUTC();
  // The ranking exactly as the public ranking answer gives it, read with the client's reader.
  const TRegattaRequest rankingRequest = BuildGetRankingRequest(fService.Settings(), race.fName);
  const std::string query = rankingRequest.fURL.substr(rankingRequest.fURL.find('?') + 1);
  const THttpAnswer ranking = fService.Handle("/tarv/getranking.txt", query);
  std::map<std::string, int64_t> ids;
  std::set<int64_t> entered;
  for (const TEntryRecord& e : fStore.RaceEntries(race.fId)) {
    ids[e.fBoat.fName] = e.fBoat.fId;
    entered.insert(e.fBoat.fId);
  }
  for (auto it = tracks.begin(); it != tracks.end();) {  // boats that left the race
    it = entered.count(it->first) ? std::next(it) : tracks.erase(it);
  }
  std::string boats;
  std::istringstream lines(ranking.fBody);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TBoatLine b;
    if (line.empty() || !ReadBoatLine(line, b)) continue;
    std::string track;
    auto id = ids.find(b.fName);
    if (id != ids.end()) {
      TTrack& t = tracks[id->second];
      UpdateTrack(id->second, now, t);
      for (const auto& p : t.fPoints) {
        track += (track.empty() ? "" : ",") + LatLon(p.second.first, p.second.second);
      }
    }
    // The track ends where the boat is.
    track += (track.empty() ? "" : ",") + LatLon(b.fLat, b.fLon);
    boats += boats.empty() ? "" : ",";
    boats += "{\"rank\":" + std::to_string(b.f8) + ",\"name\":" + JsonString(b.fName) +
             ",\"pos\":" + LatLon(b.fLat, b.fLon) + ",\"cog\":" + Num(b.fCourse, 0) +
             ",\"sog\":" + Num(b.fSpeed, 1) + ",\"gates\":" + std::to_string(b.f11) +
             ",\"gateCount\":" + std::to_string(b.f12) + ",\"dist\":" + Num(b.f13, 2) +
             ",\"finished\":" + (b.fFinished == "T" ? "true" : "false") +
             ",\"finish\":" + JsonString(b.fFinishTime) + ",\"track\":[" + track + "]}";
  }
  // The server's wind on a square grid over the course, where the page first looks.
  std::string wind;
  const TAreaBox a = CourseBox(race, 0.02, 0.1);
  const int n = std::max(2, fConfig.fWindPointsPerSide);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double lat = a.fLatMin + (a.fLatMax - a.fLatMin) * (i + 0.5) / n;
      const double lon = a.fLonMin + (a.fLonMax - a.fLonMin) * (j + 0.5) / n;
      TWindSample w;
      if (!fWind.WindAt(lat, lon, now, w)) continue;
      wind += (wind.empty() ? "{\"pos\":" : ",{\"pos\":") + LatLon(lat, lon) + ",\"from\":" +
              Num(w.fFromDeg, 0) + ",\"kn\":" + Num(w.fSpeedKn, 1) + "}";
    }
  }
  return "{\"race\":" + JsonString(race.fName) + ",\"state\":\"" + RaceState(race, now) +
         "\",\"now\":\"" + IsoTime(now) + "\",\"elapsed\":" +
         Num((now - race.fStart) * 86400.0, 0) + ",\"remaining\":" +
         Num(std::max(0.0, (race.fClose - now) * 86400.0), 0) + ",\"boats\":[" + boats +
         "],\"wind\":[" + wind + "]}";
}
