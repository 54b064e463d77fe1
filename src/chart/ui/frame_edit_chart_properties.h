#pragma once
// "Wind properties": how the chart draws the forecast wind (glyph, texts, squares, outlines,
// field, opacity, glyph size). Each change goes to the chart at once.

#include "chart/ui/frame_rounded_panel.h"

class QCheckBox;
class QRadioButton;
class QSlider;
class TfmxLogCarta;

class TFrameEditChartProperties : public TFrameRoundedPanel {
 public:
  explicit TFrameEditChartProperties(QWidget* parent = nullptr);
  void OpenWindPropertiesFrame(TfmxLogCarta* aChart);

  QRadioButton *rbArrows, *rbLines, *rbBarbs, *rbNada;
  QCheckBox *cbWindTextWindspeed, *cbWindTextWindDir, *cbWindTextBestVMC, *cbShowPressureText;
  QCheckBox *cbWindsPaintRectangle, *cbWindOutlines, *cbWindField;
  QSlider *tbWindsOpacity, *tbWindArrowSizeFactor;
  QPushButton* btnClose;

 private:
  void LoadFromChart();
  // Applies one change to the chart's wind display (nothing while loading).
  template <class F>
  void Change(F aEdit);
  bool fReading = false;
  TfmxLogCarta* fChart = nullptr;
};
