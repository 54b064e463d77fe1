#pragma once
// The live race page: anyone with a browser watches a race. "/races" lists the current and
// recent races; "/race/<name>" is the page (our plain JavaScript on Leaflet, both served from
// files read at start); the page reads the course and the coastline of the area once
// ("/race/<name>/course.json", "coast.json?z=<zoom>"), the tracks now and then ("tracks.json")
// and the live state every few seconds ("live.json").
//
// Live positions are polled, not streamed: each worker of the HTTP front serves one connection
// at a time, so a stream per watcher would hold a worker per watcher; a poll is a short answer
// from one snapshot per race, built at most once a second whoever asks. The snapshot tells the
// page when to ask again (every 2 s by default; never more often than once a second). It carries
// what the public ranking answer carries (names, accepted positions, courses, speeds, gates); the
// tracks answer the boats' recent accepted positions: no token, e-mail, home port or address.
//
// Every data request counts against its client address (a token bucket); the files are answered
// from memory.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/race_coast.h"
#include "server/rate_limiter.h"
#include "server/regatta_service.h"

class TLandChecker;

struct TRacePageConfig {
  std::string fWebDir;                                  // race.html, race.js, race.css
  std::string fLeafletDir = "/usr/share/javascript/leaflet";  // Debian's libjs-leaflet
  TRateLimit fDataPerAddress{30, 120};  // a watcher polls 60 a minute and loads a coast now and then
  double fRecentHours = 24;             // "/races" shows races closed up to this long ago
  double fTrackMinutes = 30;            // the track behind each boat
  size_t fMaxTrackPoints = 90;
  int fWindPointsPerSide = 5;           // the wind arrows: a square grid over the race area
  // How often the page asks for the live state. Boats report once a minute in a race, and every
  // poll is a request like any other: 2 s halves the requests of 1 s and shows a report no
  // more than 2 s late (the cost measured: server/README.md).
  double fPollSeconds = 2;
};

class TRacePage {
 public:
  TRacePage(TRegattaService& service, IRegattaStore& store, const IWindSource& wind,
            TLandChecker* land, const TRacePageConfig& config);

  // The path patterns (regular expressions) the HTTP front routes here.
  static const std::vector<std::string>& Routes();
  // How many files were read at start (the log says so; 0 means the page cannot work).
  size_t FileCount() const { return fFiles.size(); }

  THttpAnswer Handle(const std::string& path, const std::string& rawQuery,
                     const std::string& clientAddress);


 private:
  struct TFile {
    std::string fType, fBody;
  };
  void ReadFiles(const std::string& folder, const std::string& prefix);
  THttpAnswer RacesPage();
  THttpAnswer CourseJson(const TRaceRecord& race);
  THttpAnswer PageFile(const std::string& path, const std::string& log, int cacheSeconds);
  THttpAnswer CoastJson(const TRaceRecord& race, const std::string& rawQuery);
  // The box of the start and every mark, widened by the larger of minPad degrees and
  // spanFactor times its larger side.
  static TAreaBox CourseBox(const TRaceRecord& race, double minPad, double spanFactor);
  // The box the page's coastline covers: the course with room for the land around it.
  static TAreaBox RaceArea(const TRaceRecord& race);

  // The recent accepted track of a boat, one point per spacing, read from the store a report at
  // a time: each build asks only for the reports since the one before.
  struct TTrack {
    TDateTime fLastReport = 0;
    std::vector<std::pair<TDateTime, std::pair<double, double>>> fPoints;  // time, lat, lon
  };
  void UpdateTrack(int64_t boatId, TDateTime now, TTrack& track);
  std::string BuildLive(const TRaceRecord& race);
  std::string BuildTracks(const TRaceRecord& race, std::map<int64_t, TTrack>& tracks);

  // What the page polls, per watched race: a text rebuilt when older than its age; while one
  // thread builds the next, the others answer the last.
  struct TSnapshot {
    double fMilliseconds = -1e18;  // Clock().Milliseconds() when built
    std::string fJson;             // empty until the first is built
  };
  struct TWatched {
    TRaceRecord fRace;  // a poll asks the store nothing
    TSnapshot fLive, fTracks;
    std::mutex fBuild;                       // held by the thread building; guards fTrackPoints
    std::map<int64_t, TTrack> fTrackPoints;  // by boat id
  };
  // The race of that name, from the store the first time it is asked for; null when unknown.
  TWatched* Watched(const std::string& name);
  std::string Snapshot(TWatched& race, TSnapshot TWatched::*which, double maxAgeMs,
                       const std::function<std::string()>& build);

  TRegattaService& fService;
  IRegattaStore& fStore;
  const IWindSource& fWind;
  TLandChecker* fLand;
  TRacePageConfig fConfig;
  std::map<std::string, TFile> fFiles;  // by URL path
  TRateLimiter fDataRequests;
  std::mutex fWatchedMutex;  // the map and every snapshot
  std::map<std::string, std::unique_ptr<TWatched>> fWatched;
  std::mutex fCoastMutex;
  std::map<std::pair<std::string, int>, std::string> fCoasts;  // by venue and zoom
};
