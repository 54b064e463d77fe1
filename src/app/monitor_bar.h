#pragma once
// The monitor bar at the left: the log, the coins, the frame rate, the leeway and the race's
// name, clock and rank. It slides out of view to its toggle button and back. It is no layout's
// child: it takes the size its labels need whenever a text grows, at the place it slid to.

#include <QFrame>
#include <QLabel>
#include <QToolButton>

class TSailboat;

class TMonitorBar final : public QFrame {
 public:
  // The bar's left edge when shown.
  static constexpr int kShownLeft = 30;
  explicit TMonitorBar(QWidget* parent);

  void ShowOdometer(float nauticalMiles);
  void ShowCoins(int coins);
  void ShowFPS(float fps);
  // The leeway once the boat sails; "-" moored.
  void ShowKeelAngle(const TSailboat& b, bool released);
  // Out of a race the three race labels are empty.
  void ShowRace(bool inRace, const QString& name);
  void ShowRaceTimer(const QString& text);
  void ShowRaceRank(bool inRace, int rank);

  bool Shown() const { return x() >= kShownLeft; }
  void SlideOut(bool show);
  // Its size again from its labels, staying where it is.
  void Fit();

  QLabel* OdometerLabel() const { return labOdometer; }
  QLabel* CoinsLabel() const { return labCoins; }
  QLabel* KeelAngleLabel() const { return labKeelAngle; }
  QLabel* RaceNameLabel() const { return LabRegattaName; }
  QLabel* RaceTimerLabel() const { return labRegattaTimer; }
  QLabel* RaceRankLabel() const { return labRegattaClassif; }

 private:
  QLabel *labOdometer, *labCoins, *labFPS, *labKeelAngle, *LabRegattaName, *labRegattaTimer,
      *labRegattaClassif;
  QToolButton* btnMonitorToggle;
};
