#pragma once
// The live race page: anyone with a browser watches a race. "/races" lists the current and
// recent races; "/race/<name>" is the page (our plain JavaScript on Leaflet, both served from
// files read at start); the page reads the course, the coastline of the area and, once a second,
// the live state of the race from "/race/<name>/course.json", "coast.json?z=<zoom>" and
// "live.json".
//
// Live positions are polled, not streamed: each worker of the HTTP front serves one connection
// at a time, so a stream per watcher would hold a worker per watcher; a poll is a short answer
// from one snapshot per race, built at most once a second whoever asks. The snapshot carries
// what the public ranking answer carries (names, accepted positions, courses, speeds, gates) and
// the boats' recent accepted track: no token, e-mail, home port or address.
//
// Every data request counts against its client address (a token bucket); the files are answered
// from memory.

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

  // The race's live state as the page reads it (shared by every watcher for up to a second).
  std::string LiveJson(const TRaceRecord& race);

 private:
  struct TFile {
    std::string fType, fBody;
  };
  void ReadFiles(const std::string& folder, const std::string& prefix);
  THttpAnswer RacesPage();
  THttpAnswer CourseJson(const TRaceRecord& race);
  THttpAnswer CoastJson(const TRaceRecord& race, const std::string& rawQuery);
  // The recent accepted track of a boat, one point per spacing, read from the store a report at
  // a time: each snapshot asks only for the reports since the one before.
  struct TTrack {
    TDateTime fLastReport = 0;
    std::vector<std::pair<TDateTime, std::pair<double, double>>> fPoints;  // time, lat, lon
  };
  std::string BuildLive(const TRaceRecord& race, std::map<int64_t, TTrack>& tracks);
  void UpdateTrack(int64_t boatId, TDateTime now, TTrack& track);
  // The box of the start and every mark, widened by the larger of minPad degrees and
  // spanFactor times its larger side.
  static TAreaBox CourseBox(const TRaceRecord& race, double minPad, double spanFactor);
  // The box the page's coastline covers: the course with room for the land around it.
  static TAreaBox RaceArea(const TRaceRecord& race);

  TRegattaService& fService;
  IRegattaStore& fStore;
  const IWindSource& fWind;
  TLandChecker* fLand;
  TRacePageConfig fConfig;
  std::map<std::string, TFile> fFiles;  // by URL path
  TRateLimiter fDataRequests;

  // One snapshot per race. While one thread builds a new one, the others answer the last one.
  struct TLive {
    double fMilliseconds = -1e18;  // Clock().Milliseconds() when built
    std::string fJson;             // empty until the first is built
    std::mutex fBuild;             // held by the thread building; guards fTracks
    std::map<int64_t, TTrack> fTracks;  // by boat id
  };
  std::mutex fLiveMutex;  // the map and each snapshot's time and text
  std::map<int64_t, std::unique_ptr<TLive>> fLive;
  std::mutex fCoastMutex;
  std::map<std::pair<std::string, int>, std::string> fCoasts;  // by venue and zoom
};
