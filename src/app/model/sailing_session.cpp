/*
 * Keeps the sailing totals, the manual wind and the times of periodic work. It never reads the
 * clock: callers pass the time in. The Take methods answer true when something is due and record
 * that in the same call, so the caller must act on the answer.
 */
#include "app/model/sailing_session.h"

#include <cmath>

#include "util/number_format.h"
#include "util/units.h"

bool TSailingSession::LogDistance(double& accumulatorMetres) {
  if (accumulatorMetres <= kLogStepMetres) return false;
  fOdometerNM += static_cast<float>(accumulatorMetres / kMetresPerNauticalMile);
  accumulatorMetres = 0;
  return true;
}

std::string TSailingSession::OdometerText() const { return FloatToStr(fOdometerNM); }

bool TSailingSession::Retrieve(const std::string& odometerText, const std::string& coinsText) {
  // Parsed into locals first, so if either text is bad both stored values stay as they were.
  double odometer = 0;
  int coins = 0;
  if (!TryStrToFloat(odometerText, odometer) || !TryStrToInt(coinsText, coins)) return false;
  fOdometerNM = static_cast<float>(odometer);
  fCoins = coins;
  return true;
}

void TSailingSession::SetManualWind(float x, float y) {
  fHasManualWind = true;
  fManualWindX = x;
  fManualWindY = y;
}

double TSailingSession::ManualWindTWD() const {
  // The air moving to (x, y) comes from the opposite side: atan2 of east over north of -w.
  return std::atan2(double(fManualWindX), -double(fManualWindY));
}

TWindSource TSailingSession::WindSource(bool regattaHasWind) const {
  if (regattaHasWind) return TWindSource::Regatta;
  return fHasManualWind ? TWindSource::Manual : TWindSource::Calm;
}

bool TSailingSession::TakeCharacterRelease(TDateTime now) {
  if (now - fTimeLastCharacter < kOneMinute) return false;
  fTimeLastCharacter = now;
  return true;
}

bool TSailingSession::TakeTerrainCheck(TDateTime now, bool paused, bool hiResLoaded) {
  // A refusal leaves the stored time alone, so a check that falls due during a pause happens at
  // the first call after it.
  if ((now - fTimeLastTerrainCheck) * kSecondsPerDay < kTerrainCheckSeconds || paused ||
      !hiResLoaded)
    return false;
  fTimeLastTerrainCheck = now;
  return true;
}

bool TSailingSession::MovedFromTerrainImport(double lat, double lon) const {
  const double dLat = (fTerrainImportLat - lat) * 60;  // nautical miles
  // Degrees of longitude shrink with latitude: at 60 degrees, 0.1 degree is 0.1 * 60 * 0.5 = 3
  // nautical miles.
  const double dLon = std::cos(lat * M_PI / 180.0) * (fTerrainImportLon - lon) * 60;
  return dLat * dLat + dLon * dLon > kTerrainMoveNM * kTerrainMoveNM;
}

void TSailingSession::TerrainImported(double lat, double lon) {
  fTerrainImportLat = lat;
  fTerrainImportLon = lon;
}

void TSailingSession::ForgetTerrainImport() {
  // Zero lies so far back that the next check is due at once.
  fTimeLastTerrainCheck = 0;
  fTerrainImportLat = 0;
  fTerrainImportLon = 0;
}

bool TSailingSession::TakeMessageClose(TDateTime now, bool boardShown) {
  // Zero means that no closing is pending.
  if (fTimeCloseMessage == 0 || !boardShown || now <= fTimeCloseMessage) return false;
  fTimeCloseMessage = 0;
  return true;
}

float TSailingSession::TakeFPS(TDateTime now) {
  const double elapsed = (now - fLastFPS) * kSecondsPerDay;
  const int frames = fFrameCount - fLastFPSFrameCount;
  // While fLastFPS is 0 the call only sets the starting point and returns 0. Later, 120 frames in
  // 2 s give 60.
  const float fps =
      (frames > 0 && elapsed > 0 && fLastFPS != 0) ? static_cast<float>(frames / elapsed) : 0;
  fLastFPS = now;
  fLastFPSFrameCount = fFrameCount;
  return fps;
}
