#pragma once
// What the regatta window asks of the main window: the boat's state and position, the scene's
// competitors, gates and coins, the message board and labels. The main window's adapter
// (main_window_regatta_host.h) implements it; tests give a recording stand-in.

#include <QRgb>
#include <QString>

#include "util/date_time.h"

class IRegattaHost {
 public:
  virtual ~IRegattaHost() = default;

  // The boat jumps to this position (degrees, longitude west-positive).
  virtual void setBoatLatLon(double aLat, double aLon) = 0;
  // The boat's position (degrees, longitude west-positive), speed over ground (knots), course
  // (degrees), true wind speed (knots), direction and angle (degrees) and bow sail number 1..4.
  virtual bool importBoatVars(double& aLat, double& aLon, double& aSOG, double& aCap, double& aTWS,
                              double& aTWD, double& aTWA, int& aSailNumber) = 0;
  // The boat put back upright and still after a grounding.
  virtual void DoResetBoat() = 0;
  // The main window reads getCurrentWind and sets the simulation's true wind.
  virtual void doUpdateWindFromTARV() = 0;
  virtual void LogTARVmsgBox(const QString& aMsg) = 0;
  // The logged-in boat's name on the main window.
  virtual void SetBoatnameLabels(const QString& aBoatname) = 0;
  // The coin count of the account, then its label.
  virtual void SetCoinsCount(int aCoins) = 0;
  virtual void updateRegattaLabels() = 0;
  virtual void updateRegattaTimerLabel() = 0;
  virtual void updateRegattaClassifLabel() = 0;
  virtual void SetSimulationState(bool bPaused) = 0;
  virtual bool IsSimulationPaused() const = 0;
  // The "Sounds" option.
  virtual bool PlaySoundsEnabled() const = 0;
  virtual void addPtToCurrentTrack() = 0;
  virtual void addRandomAnimatedCharacter() = 0;
  virtual void ClearFriendsBoats() = 0;
  virtual void AddFriendBoat(const QString& aBoatname, float aLat, float aLon, float aSpd,
                             float aCap) = 0;
  virtual int FriendsCount() const = 0;
  virtual void AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                                   double aLat, double aLon, const QString& aPointText,
                                   QRgb aDefaultColor) = 0;
  virtual void FullRebuildCarta() = 0;
  virtual void ClearGates() = 0;
  virtual void AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID,
                       int aType, int aGateSeq, const QString& aGateToken,
                       const QString& aName) = 0;
  virtual void CreateGatesB2dBodies() = 0;
  virtual void AddCoin(int aFaceValue, const QString& aSig) = 0;
  // "Close" and "Return to Boat": the main window comes to the front.
  virtual void ShowMainWindow() = 0;
};
