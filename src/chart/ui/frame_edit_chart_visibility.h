#pragma once
// "Chart Visibility": the grid and the wind grids on or off.

#include "chart/ui/frame_rounded_panel.h"

class QCheckBox;
class TfmxLogCarta;

class TFrameEditChartVisibility : public TFrameRoundedPanel {
 public:
  explicit TFrameEditChartVisibility(QWidget* parent = nullptr);
  void OpenVisibilityFrame(TfmxLogCarta* aChart);

  QCheckBox *cbGridVisible, *cbWindsVisible;
  QPushButton* btnClose;

 private:
  bool fReading = false;
  TfmxLogCarta* fChart = nullptr;
};
