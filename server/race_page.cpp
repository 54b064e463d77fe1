/*
 * Answers the HTTP requests of the race pages with HTML, JSON or files held in memory. Handle
 * takes a request in a fixed order: stored files first, then the check of the path, then the
 * address's token, then the race by name, then the builder of the part asked for. The course and
 * coast builders work per request, the coast keeping its text by venue and zoom; the live and
 * tracks builders run through Snapshot, which lets watchers of a race share one text. Two mutexes
 * guard the shared maps, and a third in each watched race guards its building.
 */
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
// The tracks change slowly (a point every 20 s): the page reads them at load and now and then,
// and draws the live positions on their ends in between.
constexpr double kTracksMaxAgeMs = 10000.0;
// A venue has at most 11 zooms (4 to 14), so this holds 23 full venues; CoastJson empties the
// whole cache when it is reached.
constexpr size_t kMaxCachedCoasts = 256;
// A soft limit: reaching it makes Watched look for idle races to drop, and the map still grows
// past it when none is idle.
constexpr size_t kMaxWatchedRaces = 64;
constexpr size_t kMaxListedRaces = 200;
constexpr size_t kMaxRaceName = 100;

// Race names are the venue's letters and digits, "_" and "-" and the start time.
bool RaceNameChars(const std::string& name) {
  // An empty name is what "/race/" leaves, so that path ends as not found.
  if (name.empty() || name.size() > kMaxRaceName) return false;
  // The loop variable is unsigned because std::isalnum is undefined for negative char values,
  // which bytes above 127 could give.
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

std::string Num(double v, int decimals) { return FormatFloat(v, decimals); }
// A point as the page wants it: [latitude, longitude east-positive].
std::string LatLon(double lat, double lonWest) {
  // The program counts longitudes west-positive, so the sign turns here: latitude 45.5 with
  // longitude 12.25 goes out as 45.5 and -12.25. Five decimals are about a metre of latitude.
  return "[" + Num(lat, 5) + "," + Num(-lonWest, 5) + "]";
}
// In this pattern "nn" is minutes, as "mm" is the month, and the quoted T and Z are literal.
// Nothing is converted, so t must already be UTC for the Z to be true.
std::string IsoTime(TDateTime t) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"Z\"", t); }

// The body must be finished JSON: text values go through JsonString before they get here.
THttpAnswer Json(std::string body, const std::string& log) {
  THttpAnswer a;
  a.fContentType = "application/json; charset=utf-8";
  a.fBody = std::move(body);
  a.fLog = log;
  return a;
}
// Title and body are put into the markup as they stand, so a caller escapes any outside text
// first, as NotFound and RacesPage do with XmlEscape.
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
  // The bounds are half open: a race is "racing" from exactly fStart and "closed" from exactly
  // fClose.
  return now < r.fStart ? "scheduled" : now < r.fClose ? "racing" : "closed";
}
std::string ContentType(const std::string& name) {
  // The comparison is case-sensitive, so "logo.PNG" gets the empty type, which makes ReadFiles
  // pass the file over.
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
  // The files are read only here and fFiles is not changed afterwards, which is why Handle and
  // PageFile look in it without a lock. A file changed on disk shows after a restart.
  ReadFiles(config.fWebDir, "/web/");
  ReadFiles(config.fLeafletDir, "/leaflet/");
  // ReadFiles does not go into subfolders, so the images need a call of their own.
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
  // A missing folder is no error: its files are just absent from the map, and FileCount shows it.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string type = ContentType(name);
    if (type.empty() || !entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    // The test is on the input stream, which fails when the file could not be opened. An empty
    // file sets the fail bit of body instead, so it is still stored, with an empty text.
    if (in) fFiles[prefix + name] = TFile{type, body.str()};
  }
}

THttpAnswer TRacePage::PageFile(const std::string& path, const std::string& log,
                                int cacheSeconds) {
  auto file = fFiles.find(path);
  if (file == fFiles.end()) return NotFound("the race page is not installed");
  THttpAnswer a;
  a.fContentType = file->second.fType;
  a.fBody = file->second.fBody;
  a.fCacheSeconds = cacheSeconds;
  a.fLog = log;
  return a;
}

THttpAnswer TRacePage::Handle(const std::string& path, const std::string& rawQuery,
                              const std::string& clientAddress) {
  // Files cost no token. The race page's HTML is left out because it belongs under a race name:
  // asked for directly, it falls through with an empty name and is not found.
  if (fFiles.count(path) && path != "/web/race.html") return PageFile(path, "file", 3600);
  // "/races", or "/race/<name>" and its data "/race/<name>/<part>.json".
  std::string name, part;
  if (path.rfind("/race/", 0) == 0) {
    // The prefix "/race/" is 6 characters. "/race/abc/live.json" leaves "abc/live.json", so name
    // is "abc" and part "live.json"; without a slash the whole rest is the name and part stays
    // empty, which means the page itself.
    const std::string rest = path.substr(6);
    const size_t slash = rest.find('/');
    name = rest.substr(0, slash);
    part = slash == std::string::npos ? "" : rest.substr(slash + 1);
  }
  static const std::set<std::string> kParts = {"", "course.json", "coast.json", "live.json",
                                               "tracks.json"};
  // Malformed paths end here, before a token is spent and before the store is asked.
  if (path != "/races" && (!RaceNameChars(name) || !kParts.count(part)))
    return NotFound("no such page");
  int retry = 0;
  // The token is taken before Watched, which may query the store, so guessing at unknown race
  // names uses up the address's allowance too.
  if (!fDataRequests.Take(clientAddress, retry)) {
    THttpAnswer a;
    a.fStatus = 429;
    a.fRetryAfterSeconds = retry;
    a.fBody = "too many requests, try again in " + std::to_string(retry) + " s\n";
    a.fLog = "page requests throttled";
    return a;
  }
  if (path == "/races") return RacesPage();
  TWatched* watched = Watched(name);
  if (!watched) return NotFound("unknown race " + name);
  const TRaceRecord& race = watched->fRace;
  if (part == "course.json") return CourseJson(race);
  if (part == "coast.json") return CoastJson(race, rawQuery);
  if (part == "live.json") {
    return Json(Snapshot(*watched, &TWatched::fLive, kLiveMaxAgeMs, [&] { return BuildLive(race); }),
                "live " + race.fName);
  }
  if (part == "tracks.json") {
    // fTrackPoints is touched only inside this builder, which Snapshot runs while holding the
    // race's fBuild; calling BuildTracks from elsewhere needs the same lock.
    return Json(Snapshot(*watched, &TWatched::fTracks, kTracksMaxAgeMs,
                         [&] { return BuildTracks(race, watched->fTrackPoints); }),
                "tracks " + race.fName);
  }
  // Only the empty part is left at this point. The page gets 0 cache seconds, unlike the 3600 of
  // the stored files.
  return PageFile("/web/race.html", "page " + race.fName, 0);
}

THttpAnswer TRacePage::RacesPage() {
  const TDateTime now = NowUTC();
  // Times are in days, so the hours are divided by 24: the default 24 hours gives now - 1.
  std::vector<TRaceRecord> races = fStore.CurrentRaces(now - fConfig.fRecentHours / 24.0);
  // Newest first: current races above those that ended.
  std::sort(races.begin(), races.end(),
            [](const TRaceRecord& a, const TRaceRecord& b) { return a.fStart > b.fStart; });
  // The cut comes after the sort, so the races dropped are those that started earliest.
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
  // The box starts inside out, so the first point added sets all four sides.
  TAreaBox b{90, 180, -90, -180};
  // An unknown venue gets a box of two degrees a side around latitude and longitude 0, so callers
  // always have an area to work with.
  if (!v) return {-1, -1, 1, 1};
  auto add = [&b](const TCourseMark& m) {
    b.fLatMin = std::min(b.fLatMin, m.fLat);
    b.fLatMax = std::max(b.fLatMax, m.fLat);
    b.fLonMin = std::min(b.fLonMin, m.fLon);
    b.fLonMax = std::max(b.fLonMax, m.fLon);
  };
  add(v->fStart);
  for (const TCourseMark& m : v->fMarks) add(m);
  // With RaceArea's 0.5 and 1.0, a course of 0.2 by 0.3 degrees is padded by 0.5 to 1.2 by 1.3,
  // and one of 2 by 1 by its larger side, 2, to 6 by 5. The same pad goes on all sides.
  const double pad =
      std::max(minPad, spanFactor * std::max(b.fLatMax - b.fLatMin, b.fLonMax - b.fLonMin));
  return {std::max(-89.0, b.fLatMin - pad), b.fLonMin - pad, std::min(89.0, b.fLatMax + pad),
          b.fLonMax + pad};
}

THttpAnswer TRacePage::CourseJson(const TRaceRecord& race) {
  const TVenueDef* v = FindVenue(race.fVenue);
  const TAreaBox area = RaceArea(race);
  // The area is given as its south-west then north-east corner: with west-positive longitudes the
  // western edge is fLonMax, so it pairs with fLatMin. Without a venue the start line is null and
  // the description empty, while the gates still come from the store.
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
  // A flag decides the comma because the first gate may be skipped below; its position in the list
  // would not tell.
  bool first = true;
  for (const TGateRecord& g : gates) {
    // The buoys where every client puts them.
    TGate gate;
    gate.fGateID = g.fGateID;
    gate.fOrientation = g.fOrientation;
    gate.fLineLen = g.fLineLen;
    // A gate whose centre is refused is left out, so the sequence numbers sent may have gaps. In
    // the buoys y is the latitude and x the west-positive longitude.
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
  // The whole query must match: "z=9" gives 9, while "z=9&a=1" or no query keeps the lowest zoom.
  // Two digits at most keep std::stoi in range.
  if (std::regex_match(rawQuery, m, kZoom)) zoom = std::stoi(m[1]);
  // Clamping before the key is made bounds the cache entries per venue: z=99 shares the entry of
  // 14, z=2 that of 4.
  zoom = std::clamp(zoom, kCoastMinZoom, kCoastMaxZoom);
  const TCoastlineSet* set = fLand ? fLand->Coastlines() : nullptr;
  // This returns before the cache is touched, so the empty collection is not kept for the venue.
  if (!set) return Json("{\"type\":\"FeatureCollection\",\"features\":[]}", "coast not loaded");
  // The venue can stand for the race because RaceArea depends on nothing else of it; if the area
  // came to depend on more, the key would have to as well.
  const auto key = std::make_pair(race.fVenue, zoom);
  {
    std::lock_guard<std::mutex> lock(fCoastMutex);
    auto it = fCoasts.find(key);
    if (it != fCoasts.end()) return Json(it->second, "coast " + race.fVenue);
  }
  // The text is built outside the lock so that requests for other coasts do not wait. Two threads
  // may build the same key at once; the later one overwrites the earlier.
  std::string geo = CoastGeoJson(CoastlineForZoom(*set, zoom), RaceArea(race), zoom);
  std::lock_guard<std::mutex> lock(fCoastMutex);
  if (fCoasts.size() >= kMaxCachedCoasts) fCoasts.clear();
  fCoasts[key] = geo;
  return Json(std::move(geo), "coast " + race.fVenue + " z" + std::to_string(zoom));
}

TRacePage::TWatched* TRacePage::Watched(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(fWatchedMutex);
    auto it = fWatched.find(name);
    if (it != fWatched.end()) return it->second.get();
  }
  // The store is asked without the mutex, so a slow lookup does not hold up polls of other races.
  // Unknown names are not remembered.
  const auto race = fStore.FindRaceByName(name);
  if (!race) return nullptr;
  std::lock_guard<std::mutex> lock(fWatchedMutex);
  if (fWatched.size() >= kMaxWatchedRaces) {
    // Races nobody watched for a minute go (their next watcher reads their tracks again).
    const double nowMs = Clock().Milliseconds();
    for (auto it = fWatched.begin(); it != fWatched.end();) {
      std::unique_lock<std::mutex> idle(it->second->fBuild, std::try_to_lock);
      const bool stale = idle.owns_lock() && nowMs - it->second->fLive.fMilliseconds > 60000.0 &&
                         nowMs - it->second->fTracks.fMilliseconds > 60000.0;
      idle.unlock();
      it = stale ? fWatched.erase(it) : std::next(it);
    }
  }
  auto& slot = fWatched[name];
  // Another thread may have added the race while the store was asked; its entry is kept, since its
  // pointer may be in use. fRace is filled only here, so a later change of the race in the store
  // is not seen while the entry lives.
  if (!slot) {
    slot = std::make_unique<TWatched>();
    slot->fRace = *race;
  }
  return slot.get();
}

std::string TRacePage::Snapshot(TWatched& race, TSnapshot TWatched::*which, double maxAgeMs,
                                const std::function<std::string()>& build) {
  TSnapshot& snap = race.*which;
  auto fresh = [&] {
    const double nowMs = Clock().Milliseconds();
    // A stamp later than the present counts as not fresh, so a clock that went back cannot hold an
    // old text in place.
    return !snap.fJson.empty() && nowMs >= snap.fMilliseconds &&
           nowMs - snap.fMilliseconds < maxAgeMs;
  };
  {
    std::lock_guard<std::mutex> lock(fWatchedMutex);
    if (fresh()) return snap.fJson;
  }
  // Both snapshots of a race share fBuild, so a tracks build also makes live polls take their last
  // text. The lock order is fBuild, then fWatchedMutex: code holding fWatchedMutex may try fBuild
  // but must not wait for it, or the two could deadlock.
  std::unique_lock<std::mutex> building(race.fBuild, std::try_to_lock);
  if (!building.owns_lock()) {
    {
      std::lock_guard<std::mutex> lock(fWatchedMutex);
      if (!snap.fJson.empty()) return snap.fJson;  // another thread is building the next one
    }
    // There is no earlier text to give, so this thread waits. It checks again afterwards because
    // the holder may have built this very snapshot, or only the other one.
    building.lock();
    std::lock_guard<std::mutex> lock(fWatchedMutex);
    if (fresh()) return snap.fJson;
  }
  // The build runs under fBuild alone, leaving fWatchedMutex free for readers. The stamp is taken
  // afterwards, so the age counts from the end of the build.
  std::string json = build();
  std::lock_guard<std::mutex> lock(fWatchedMutex);
  snap.fJson = json;
  snap.fMilliseconds = Clock().Milliseconds();
  return json;
}

void TRacePage::UpdateTrack(int64_t boatId, TDateTime now, TTrack& track) {
  const double spanDays = fConfig.fTrackMinutes / 1440.0;
  // With the defaults, 30 minutes over 90 points is one point per 20 s. The floor of 2 keeps a
  // setting of 0 from dividing by zero.
  const double spacingDays = spanDays / static_cast<double>(std::max<size_t>(2, fConfig.fMaxTrackPoints));
  // The store answers reports at or after a time: the next one is a millisecond on.
  const TDateTime since =
      track.fLastReport > 0 ? track.fLastReport + 0.001 / 86400.0 : now - spanDays;
  for (const TPositionReport& r : fStore.ReportsSince(boatId, since)) {
    // The mark moves on for reports that were not accepted as well, so they are not read again at
    // the next build.
    track.fLastReport = std::max(track.fLastReport, r.fTime);
    if (r.fStatus != rsAccepted) continue;
    // The distance is measured from the last point kept, not the last report: at a 20 s spacing,
    // reports at 0, 15 and 30 s keep 0 and 30.
    if (!track.fPoints.empty() && r.fTime - track.fPoints.back().first < spacingDays) continue;
    track.fPoints.push_back({r.fTime, {r.fLat, r.fLon}});
  }
  // Points older than the span go from the front; when all are too old, find_if gives the end and
  // the track empties.
  auto old = std::find_if(track.fPoints.begin(), track.fPoints.end(),
                          [&](const auto& p) { return p.first >= now - spanDays; });
  track.fPoints.erase(track.fPoints.begin(), old);
}

std::string TRacePage::BuildTracks(const TRaceRecord& race, std::map<int64_t, TTrack>& tracks) {
  const TDateTime now = NowUTC();
  std::set<int64_t> entered;
  std::string boats;
  for (const TEntryRecord& e : fStore.RaceEntries(race.fId)) {
    entered.insert(e.fBoat.fId);
    // A boat seen for the first time gets an empty track here, which makes UpdateTrack read the
    // full span.
    TTrack& t = tracks[e.fBoat.fId];
    UpdateTrack(e.fBoat.fId, now, t);
    std::string points;
    for (const auto& p : t.fPoints) {
      points += (points.empty() ? "" : ",") + LatLon(p.second.first, p.second.second);
    }
    // The track ends where the boat is.
    points += (points.empty() ? "" : ",") + LatLon(e.fBoat.fLat, e.fBoat.fLon);
    boats += (boats.empty() ? "{\"name\":" : ",{\"name\":") + JsonString(e.fBoat.fName) +
             ",\"track\":[" + points + "]}";
  }
  for (auto it = tracks.begin(); it != tracks.end();) {  // boats that left the race
    it = entered.count(it->first) ? std::next(it) : tracks.erase(it);
  }
  return "{\"race\":" + JsonString(race.fName) + ",\"minutes\":" + Num(fConfig.fTrackMinutes, 0) +
         ",\"boats\":[" + boats + "]}";
}

std::string TRacePage::BuildLive(const TRaceRecord& race) {
  const TDateTime now = NowUTC();
  // The ranking exactly as the public ranking answer gives it, read with the client's reader.
  const TRegattaRequest rankingRequest = BuildGetRankingRequest(fService.Settings(), race.fName);
  // Without a '?' find gives npos, and npos + 1 wraps to 0, so the whole URL is taken.
  const std::string query = rankingRequest.fURL.substr(rankingRequest.fURL.find('?') + 1);
  const THttpAnswer ranking = fService.Handle("/tarv/getranking.txt", query);
  std::string boats;
  std::istringstream lines(ranking.fBody);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TBoatLine b;
    // Lines that ReadBoatLine refuses are skipped, so whatever else the answer holds adds no boat.
    if (line.empty() || !ReadBoatLine(line, b)) continue;
    boats += boats.empty() ? "" : ",";
    boats += "{\"rank\":" + std::to_string(b.f8) + ",\"name\":" + JsonString(b.fName) +
             ",\"pos\":" + LatLon(b.fLat, b.fLon) + ",\"cog\":" + Num(b.fCourse, 0) +
             ",\"sog\":" + Num(b.fSpeed, 1) + ",\"gates\":" + std::to_string(b.f11) +
             ",\"gateCount\":" + std::to_string(b.f12) + ",\"dist\":" + Num(b.f13, 2) +
             (b.fFinished == "T" ? ",\"finished\":true,\"finish\":" + JsonString(b.fFinishTime)
                                 : std::string()) +
             "}";
  }
  // The server's wind on a square grid over the course, where the page first looks.
  std::string wind;
  const TAreaBox a = CourseBox(race, 0.02, 0.1);
  const int n = std::max(2, fConfig.fWindPointsPerSide);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // The points are cell centres, not corners: with n = 5 they lie at 0.1, 0.3, 0.5, 0.7 and
      // 0.9 of each side.
      const double lat = a.fLatMin + (a.fLatMax - a.fLatMin) * (i + 0.5) / n;
      const double lon = a.fLonMin + (a.fLonMax - a.fLonMin) * (j + 0.5) / n;
      TWindSample w;
      // A point without wind is left out, so the page can get fewer than n * n entries and relies
      // on each one's own position.
      if (!fWind.WindAt(lat, lon, now, w)) continue;
      wind += (wind.empty() ? "{\"pos\":" : ",{\"pos\":") + LatLon(lat, lon) + ",\"from\":" +
              Num(w.fFromDeg, 0) + ",\"kn\":" + Num(w.fSpeedKn, 1) + "}";
    }
  }
  // Days times 86400 are seconds. Elapsed is negative before the start (-600 ten minutes ahead),
  // while remaining stops at 0 after the close; the poll interval is never under 1 s, whatever the
  // setting.
  return "{\"race\":" + JsonString(race.fName) + ",\"poll\":" +
         Num(std::max(1.0, fConfig.fPollSeconds), 1) + ",\"state\":\"" + RaceState(race, now) +
         "\",\"now\":\"" + IsoTime(now) + "\",\"elapsed\":" +
         Num((now - race.fStart) * 86400.0, 0) + ",\"remaining\":" +
         Num(std::max(0.0, (race.fClose - now) * 86400.0), 0) + ",\"boats\":[" + boats +
         "],\"wind\":[" + wind + "]}";
}
