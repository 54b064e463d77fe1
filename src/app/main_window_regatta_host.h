/*
 * Passes the regatta window's calls on to the main window. Commands and data go from the regatta
 * window through the interface to the form, and answers come back as return values or through
 * reference parameters. The adapter keeps no state but a reference to the form, so pause and sound
 * settings are read afresh at each question.
 */
#pragma once
// The main window as the regatta window's host: the adapter lives with the main window, so the
// regatta window knows only its IRegattaHost interface and never includes the main window.
//
//   TFormTARVAccount regatta;
//   TFormSailboatApp form(&regatta, &carta);
//   TMainWindowRegattaHost host(form);
//   regatta.SetHost(&host);

#include "app/form_sailboat_app.h"
#include "regatta/ui/regatta_host.h"

class TMainWindowRegattaHost final : public IRegattaHost {
 public:
  // The form is neither owned nor copied, so it must outlive this object.
  explicit TMainWindowRegattaHost(TFormSailboatApp& form) : f(form) {}

  void setBoatLatLon(double aLat, double aLon) override { f.setBoatLatLon(aLat, aLon); }
  bool importBoatVars(double& aLat, double& aLon, double& aSOG, double& aCap, double& aTWS,
                      double& aTWD, double& aTWA, int& aSailNumber) override {
    return f.importBoatVars(aLat, aLon, aSOG, aCap, aTWS, aTWD, aTWA, aSailNumber);
  }
  void DoResetBoat() override { f.DoResetBoat(); }
  void doUpdateWindFromTARV() override { f.doUpdateWindFromTARV(); }
  void LogTARVmsgBox(const QString& aMsg) override { f.LogTARVmsgBox(aMsg); }
  void SetBoatnameLabels(const QString& aBoatname) override { f.SetBoatName(aBoatname); }
  // Also refreshes the coins label, even while paused.
  void SetCoinsCount(int aCoins) override { f.SetCoins(aCoins); }
  // The form asks the regatta window for the race state during this call, so that state must be up
  // to date first.
  void updateRegattaLabels() override { f.updateRegattaLabels(); }
  void updateRegattaTimerLabel() override { f.updateRegattaTimerLabel(); }
  void updateRegattaClassifLabel() override { f.updateRegattaClassifLabel(); }
  void SetSimulationState(bool bPaused) override { f.SetSimulationState(bPaused); }
  bool IsSimulationPaused() const override { return f.Settings().pause; }
  bool PlaySoundsEnabled() const override { return f.Settings().playSounds; }
  void addPtToCurrentTrack() override { f.addPtToCurrentTrack(); }
  // The main window's own one-second timer releases a character once a minute already.
  void addRandomAnimatedCharacter() override {}
  void ClearFriendsBoats() override { f.ClearFriendsBoats(); }
  // The position arrives as float: between 64 and 128 degrees its steps are about 0.0000076
  // degree, or some 0.85 m of latitude or of longitude at the equator.
  void AddFriendBoat(const QString& aBoatname, float aLat, float aLon, float aSpd,
                     float aCap) override {
    f.AddFriendBoat(aBoatname, aLat, aLon, aSpd, aCap);
  }
  int FriendsCount() const override { return f.FriendsCount(); }
  void AddPointToBoatTrack(const QString& aTrackname, bool bIsMyBoat, TDateTime aPosTime,
                           double aLat, double aLon, const QString& aPointText,
                           QRgb aDefaultColor) override {
    // The interface has no counterpart for the form's vector argument, so a zero vector is passed.
    f.AddPointToBoatTrack(aTrackname, bIsMyBoat, aPosTime, aLat, aLon, aPointText, b2Vec2(0, 0),
                          aDefaultColor);
  }
  void FullRebuildCarta() override { f.FullRebuildCarta(); }
  void ClearGates() override { f.ClearGates(); }
  void AddGate(float aLat, float aLon, int aOrientation, int aLineLen, int aGateID, int aType,
               int aGateSeq, const QString& aGateToken, const QString& aName) override {
    f.AddGate(aLat, aLon, aOrientation, aLineLen, aGateID, aType, aGateSeq, aGateToken, aName);
  }
  void CreateGatesB2dBodies() override { f.CreateGatesB2dBodies(); }
  void AddCoin(int aFaceValue, const QString& aSig) override { f.AddCoin(aFaceValue, aSig); }
  // Showing alone does not bring an already visible window forward, hence the raise and the
  // activation.
  void ShowMainWindow() override {
    f.show();
    f.raise();
    f.activateWindow();
  }

 private:
  TFormSailboatApp& f;
};
