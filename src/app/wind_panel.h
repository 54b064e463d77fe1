#pragma once
// The wind instruments at the top left: true wind speed and direction with its compass point,
// and the apparent wind once the boat sails.

#include <QFrame>
#include <QLabel>

class TSailboat;

class TWindPanel final : public QFrame {
 public:
  explicit TWindPanel(QWidget* parent);
  // Moored (not released), the apparent wind shows "-": the boat makes none of its own.
  void ShowWind(const TSailboat& b, bool released);

  QLabel* TWSLabel() const { return labTWS; }
  QLabel* TWDLabel() const { return labTWD; }
  QLabel* CardinalLabel() const { return labWindCardinal; }
  QLabel* AWSLabel() const { return labAWS; }
  QLabel* AWDLabel() const { return labAWD; }

 private:
  QLabel *labTWS, *labTWD, *labWindCardinal, *labAWS, *labAWD;
};
