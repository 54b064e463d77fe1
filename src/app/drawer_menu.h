#pragma once
// The drawer menu (from the tool bar's menu button): the account, pause, reset, the regattas,
// the options, the messages, a dolphin, tilt steering and the about box. The window says what
// the entries do.

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <functional>

class TDrawerMenu final : public QFrame {
 public:
  explicit TDrawerMenu(QWidget* parent);
  std::function<void()> OnAccount, OnPause, OnReset, OnRegattas, OnOptions, OnMessages, OnDolphin,
      OnAbout;
  std::function<void(bool on)> OnTiltSteering;

  // Paused, the pause entry reads "Resume".
  void ShowPaused(bool paused);
  // Tilt steering off again (no sensor on this device).
  void UncheckTiltSteering() { cbTiltSteering->setChecked(false); }

 private:
  QPushButton* labPauseBoat;
  QCheckBox* cbTiltSteering;
};
