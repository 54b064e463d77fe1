#pragma once
// The sail tensions at the top right: the main sail's and the bow sail's (named as the boat
// names it; "-" with no bow sail up).

#include <QFrame>
#include <QLabel>

class TSailboat;

class TSailTensionPanel final : public QFrame {
 public:
  explicit TSailTensionPanel(QWidget* parent);
  void ShowTensions(const TSailboat& b);

 private:
  QLabel *labJibSailnameLabel, *labMainTension, *labJibTension;
};
