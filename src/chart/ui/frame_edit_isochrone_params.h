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
  chart::TChtIsochroneSet* IsochroneSet() const { return fIsochrone; }

  QLineEdit* edName;
  QRadioButton *radiobtnMultipleColors, *radiobtnSingleColor, *radiobtnLines, *radiobtnPoints;
  TPaletteColorButton* btnColor;
  QSlider* tbOpacity;

 protected:
  void OkClicked() override;
  void CancelClicked() override;
  void DeleteClicked() override;

 private:
  chart::TChtIsochroneSet* fIsochrone = nullptr;
};
