#pragma once
// The chart tool window's wind download: asks the wind server for the forecast grid around a
// position, inflates the zlib answer and reads it as a wind cube. The window connects the console
// and hands the cube to its chart (OnWindCube); the simulation is paused while a download the
// player asked for runs, and resumed when it ends.
//
// The request is "/getwindgrid.cgi?lat=<%7.3f>&lon=<east-positive %7.3f>" under the regatta
// server's URL prefix, with the user agent "Tolvar/1.0", through the program's HTTP client; one
// download at a time.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "regatta/regatta_settings.h"
#include "util/date_time.h"
#include "wind/wind_cube.h"

class THttpClient;
struct THttpGetAnswer;

class TWindGridDownload {
 public:
  TWindGridDownload() = default;
  ~TWindGridDownload();
  TWindGridDownload(const TWindGridDownload&) = delete;
  TWindGridDownload& operator=(const TWindGridDownload&) = delete;

  // The wind server: host, scheme and trusted certificate of the regatta settings.
  TRegattaSettings fSettings;
  std::function<void(const QString& line)> OnConsoleLine;
  std::function<void(std::unique_ptr<TWindCube> cube)> OnWindCube;
  // The simulation's pause state (the main window's): read, and set to pause and resume.
  std::function<bool()> IsSimulationPaused;
  std::function<void(bool pause)> SetSimulationPaused;

  // The client the downloads go through (null: the program's shared one).
  THttpClient* fHttp = nullptr;
  bool fDownloadingWG = false;    // a download is running
  TDateTime fLastDownloadWG = 0;  // last download the player asked for
  bool fSuspendedBox2D = false;   // this download paused the simulation

  // "get Winds " and "Update Winds": nothing when the last such request is less than 5 seconds
  // old; otherwise a download for (lat, lon) (degrees, longitude west-positive), the simulation
  // paused while it runs, and the console line "Wind update started...". True when a download
  // started; one that cannot start leaves the simulation running.
  bool UserDownload(double aLat, double aLon);
  // A download for (lat, lon) without the 5-second rule (the routing's); false while one runs.
  bool RequestDownload(double aLat, double aLon);
  // How a request is started: unset, the HTTP client (StartGet); the window puts its own here
  // (it reads the server settings first) and tests a recorder that needs no network.
  std::function<bool(double aLat, double aLon)> fStartDownload;
  // Starts the GET for (lat, lon) with fSettings.
  bool StartGet(double aLat, double aLon);
  // Hands a finished download's answer over as the client does (status, content type, body).
  void AnswerArrived(int aStatus, const QString& aContentType, const QByteArray& aBody);

  // Where a routing without a cube asks for winds (degrees, longitude west-positive): the middle
  // of start and destination; for a route longer than 30 degrees in either direction, the middle
  // of the area from start - 0.1 d to start + 0.9 d, d being the route with each component cut to
  // 30 degrees at most.
  static void RoutingDownloadCenter(double startLat, double startLon, double destLat,
                                    double destLon, double& aLat, double& aLon);

  // The zlib body to a cube; null with error set ("Wind cube nil" when the text is no cube).
  // Inflated text is limited to 256 MB: a larger answer is refused, not read.
  static std::unique_ptr<TWindCube> DecodeWindGrid(const QByteArray& zlibBytes, QString& error);

 private:
  void DownloadFinished(const THttpGetAnswer& aAnswer);
  // The simulation resumes when this download paused it.
  void ResumeSimulation();
  void Console(const QString& line) {
    if (OnConsoleLine) OnConsoleLine(line);
  }
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
