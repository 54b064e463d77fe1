#pragma once
// The short note a new player finds over the sail view at the first start: how to release, trim
// and steer, and what the regatta window is for. Dismissed once, it stays away: the dismissal is
// written to the window-state file at once (a crash before closing would otherwise bring it
// back).

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

class TFirstRunHint : public QFrame {
 public:
  // iniFile: the window-state file that remembers the dismissal.
  TFirstRunHint(QWidget* parent, const QString& iniFile);
  // True when the player has dismissed the note in this or an earlier run.
  bool Dismissed() const;
  // Shows the note unless it was dismissed.
  void ShowIfNew();
  void Dismiss();
  // Centred in the upper part of the parent, clear of the boat in the middle.
  void Place(int parentWidth, int parentHeight);

  QPushButton* btnGotIt;

 private:
  QString fIniFile;
};
