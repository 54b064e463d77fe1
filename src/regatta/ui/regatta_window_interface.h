#pragma once
// What the main window asks of the regatta (account) window. The regatta window implements it;
// TOfflineRegattaWindow stands in when there is none: never logged in, no wind, so the boat lies
// becalmed unless wind is given by hand (the debug keys A/D/S/W).

#include <QString>
#include <functional>

#include "util/date_time.h"

class IRegattaWindow {
 public:
  virtual ~IRegattaWindow() = default;
  // Shows the login or the account page.
  virtual void goToInitialLogin() = 0;
  // The player's boat name; may be empty.
  virtual QString getBoatname() const = 0;
  // True wind speed (knots) and the direction it comes from (degrees); false when no wind is
  // known.
  virtual bool getCurrentWind(float& aTWS, float& aTWD) = 0;
  virtual bool getIsLogged() const = 0;
  // Calls the main window's setBoatLatLon with the stored start position, only when both its
  // latitude and longitude are non-zero.
  virtual void setBoatLatLon() = 0;
  virtual void gotoTARVmessages() = 0;
  virtual void gotoRegattas() = 0;
  virtual void goToAboutBox() = 0;
  virtual void playCrashSound() = 0;
  virtual void playHornSound() = 0;
  virtual void playCoinSound() = 0;
  // The race the player is in (the regatta labels).
  virtual bool fIsInRace() const = 0;
  virtual QString fRegattaName() const = 0;
  virtual TDateTime fRegattaStart() const = 0;  // UTC
  virtual int fRegattaClassif() const = 0;
  // Writes the window's state on program close.
  virtual void SaveState() {}
  // The boat crossed a regatta gate in the physics world (the gate's id and token).
  virtual void DoGetGateCrossed(int aGateID, const QString& aGateToken) {
    (void)aGateID;
    (void)aGateToken;
  }
  // A scene sound by the program's file name ("swans.mp3", "seaBirds.mp3", "ship.mp3").
  virtual void playSound(const QString& aFilename) { (void)aFilename; }
};

class TOfflineRegattaWindow final : public IRegattaWindow {
 public:
  // Plays a sound by the program's file name (set by the main window when it has sounds).
  std::function<void(const QString& aFilename)> fPlay;
  void goToInitialLogin() override {}
  QString getBoatname() const override { return {}; }
  bool getCurrentWind(float&, float&) override { return false; }
  bool getIsLogged() const override { return false; }
  void setBoatLatLon() override {}
  void gotoTARVmessages() override {}
  void gotoRegattas() override {}
  void goToAboutBox() override {}
  void playCrashSound() override { Play("crashBoat.mp3"); }
  void playHornSound() override { Play("horn.mp3"); }
  void playCoinSound() override { Play("coin.mp3"); }
  void playSound(const QString& aFilename) override { Play(aFilename); }
  bool fIsInRace() const override { return false; }
  QString fRegattaName() const override { return {}; }
  TDateTime fRegattaStart() const override { return 0; }
  int fRegattaClassif() const override { return 0; }

 private:
  void Play(const QString& aFilename) {
    if (fPlay) fPlay(aFilename);
  }
};
