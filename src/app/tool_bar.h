#pragma once
// The tool bar at the top right: the menu, the account (the boat's name), the chart, the control
// panel, the 3D view, pause, reset and release. The window says what the buttons do.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <functional>

class TToolBar final : public QFrame {
 public:
  explicit TToolBar(QWidget* parent);
  std::function<void()> OnMenu, OnAccount, OnChart, OnPanel, On3D, OnPause, OnReset, OnRelease;

  // The boat's name on its label and on the account button.
  void SetBoatName(const QString& name);
  // Paused, the pause button starts the boat again.
  void ShowPaused(bool paused);

  QLabel* BoatNameLabel() const { return labBoatName; }
  QPushButton* PauseButton() const { return btnPause; }
  // "Wait.." until the high-resolution coastline is in, "Release boat" then; hidden once the
  // boat sails.
  QPushButton* ReleaseButton() const { return btnRelease; }
  QToolButton* ChartButton() const { return btnChart; }

 private:
  QToolButton *btnAccount, *btnMenu, *btnChart, *btnPanel, *btn3D;
  QLabel* labBoatName;
  QPushButton *btnPause, *btnRelease, *btnReset;
};
