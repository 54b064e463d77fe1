#pragma once
// The isochrone-set editor: name, one colour or many, lines or points, colour and opacity.

#include "chart/ui/frame_object_editor.h"

class QLineEdit;
class QRadioButton;
namespace chart {
class TChtIsochroneSet;
}

class TFrameEditIsochroneParams : public TFrameObjectEditor {
 public:
  explicit TFrameEditIsochroneParams(QWidget* parent = nullptr);
  void OpenIsochroneEditor(TfmxLogCarta* aChart, chart::TChtIsochroneSet* aSet, bool bIsNew);
  // The object being edited; null when the editor is closed.
  chart::TChtIsochroneSet* IsochroneSet() const;

  QLineEdit* edName;
  QRadioButton *radiobtnMultipleColors, *radiobtnSingleColor, *radiobtnLines, *radiobtnPoints;
  TPaletteColorButton* btnColor;
  QSlider* tbOpacity;

 protected:
  bool OkClicked() override;
};
