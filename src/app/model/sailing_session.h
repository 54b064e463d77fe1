#pragma once
// The sailing session's state and rules that are not widgets: the log (nautical miles sailed),
// the coins, the wind the player gave by hand, when the coastline around the boat is imported
// again, the once-a-minute work, the message board's closing time and the frame rate. No Qt:
// the main window shows what it holds and applies what it decides.
//
// Times are TDateTime days (util/date_time.h), as the window's clock gives them.

#include <string>

#include "util/date_time.h"

// Where the boat's true wind comes from at a wind refresh.
enum class TWindSource {
  Regatta,  // the regatta window's wind (the server's forecast)
  Manual,   // the wind the player set with the wind keys, while the regatta window has none
  Calm,     // neither: no wind
};

class TSailingSession {
 public:
  // --- The log
  // The scene adds the metres sailed to an accumulator; a tenth of a mile or more of them goes
  // into the log, so that the log label changes in tenths of a mile and not every frame.
  static constexpr double kLogStepMetres = 185.2;
  // Moves the accumulated metres into the log once they are more than a log step (the
  // accumulator goes back to 0); true when the log changed.
  bool LogDistance(double& accumulatorMetres);
  float OdometerNM() const { return fOdometerNM; }
  void SetOdometerNM(float nm) { fOdometerNM = nm; }

  // --- Coins
  int Coins() const { return fCoins; }
  void SetCoins(int coins) { fCoins = coins; }

  // --- Kept between runs: the log and the coins as the window state writes them
  std::string OdometerText() const;
  // Both texts numbers: the log and the coins take them (true). Otherwise neither changes: a
  // damaged entry does not zero the log.
  bool Retrieve(const std::string& odometerText, const std::string& coinsText);

  // --- Wind
  // The wind keys start from the scene's own starting wind when the sea is calm (a calm wind
  // would only be scaled or turned): 20 knots blowing east, from 90 degrees.
  static constexpr float kStartingWindX = 10.29f, kStartingWindY = 0;  // m/s, where the air moves
  static constexpr double kStartingWindTWD = 1.5707963267948966;      // radians
  static constexpr float kCalmWindSpeed = 1e-6f;                       // m/s
  static bool IsCalm(float windSpeed) { return windSpeed < kCalmWindSpeed; }
  // The wind the player set with the wind keys: it holds while the regatta window has none,
  // which would otherwise leave the boat becalmed for good.
  void SetManualWind(float x, float y);
  bool HasManualWind() const { return fHasManualWind; }
  float ManualWindX() const { return fManualWindX; }
  float ManualWindY() const { return fManualWindY; }
  // The direction the manual wind comes from, radians clockwise from north (the scene's TWD).
  double ManualWindTWD() const;
  // The regatta window's wind first, then the manual wind, else calm.
  TWindSource WindSource(bool regattaHasWind) const;
  // The wind is asked for again once a minute.
  bool WindUpdateDue(TDateTime now) const { return now - fTimeLastWindUpdate >= kOneMinute; }
  void WindUpdated(TDateTime now) { fTimeLastWindUpdate = now; }

  // --- Scene characters: one released a minute (true once a minute, restarting the minute)
  bool TakeCharacterRelease(TDateTime now);

  // --- The coastline around the boat in the physics world
  // Checked every 20 s while sailing, and only once the high-resolution coastline is loaded;
  // true restarts the 20 s.
  static constexpr double kTerrainCheckSeconds = 20;
  bool TakeTerrainCheck(TDateTime now, bool paused, bool hiResLoaded);
  // Imported again once the boat is more than 0.1 nm from the last import's place.
  static constexpr double kTerrainMoveNM = 0.1;
  bool MovedFromTerrainImport(double lat, double lon) const;
  void TerrainRebuildStarted() { ++fTerrainRebuildCount; }
  void TerrainImported(double lat, double lon);
  // A boat moved elsewhere (or reset): the next frame checks, and the next check imports.
  void ForgetTerrainImport();
  int TerrainRebuildCount() const { return fTerrainRebuildCount; }
  double TerrainImportLat() const { return fTerrainImportLat; }
  double TerrainImportLon() const { return fTerrainImportLon; }

  // --- The message board: closed 5 s after the last message (0: no close pending)
  static constexpr double kMessageSeconds = 5;
  void MessageShown(TDateTime now) { fTimeCloseMessage = now + kMessageSeconds * kOneSecond; }
  // True once when the shown board's time is over (the close is then no longer pending).
  bool TakeMessageClose(TDateTime now, bool boardShown);
  TDateTime MessageCloseTime() const { return fTimeCloseMessage; }

  // --- Frames
  void FramePainted() { ++fFrameCount; }
  int FrameCount() const { return fFrameCount; }
  // The frames per second since the last call (0 at the first call, or without frames).
  float TakeFPS(TDateTime now);

 private:
  float fOdometerNM = 0;
  int fCoins = 0;
  bool fHasManualWind = false;
  float fManualWindX = 0, fManualWindY = 0;
  TDateTime fTimeLastWindUpdate = 0, fTimeLastCharacter = 0, fTimeLastTerrainCheck = 0;
  double fTerrainImportLat = 0, fTerrainImportLon = 0;
  int fTerrainRebuildCount = 0;
  TDateTime fTimeCloseMessage = 0;
  int fFrameCount = 0, fLastFPSFrameCount = 0;
  TDateTime fLastFPS = 0;
};
