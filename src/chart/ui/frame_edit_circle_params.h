#pragma once
// The range-ring editor: name, radius (or ring spacing), single or concentric rings, the
// number of rings and which to emphasise, colour, opacity and centre.

#include "chart/ui/frame_object_editor.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
namespace chart {
class TChtCircle;
}

class TFrameEditCircleParams : public TFrameObjectEditor {
 public:
  explicit TFrameEditCircleParams(QWidget* parent = nullptr);
  void OpenCircleEditor(TfmxLogCarta* aChart, chart::TChtCircle* aCircle, bool bIsNew);
  // The object being edited; null when the editor is closed.
  chart::TChtCircle* Circle() const;

  QLineEdit *edCircleName, *edRadius;
  QRadioButton *radiobtnSingle, *radiobtnMultiple;
  QLabel* labRadiusSpacing;
  QWidget* layoutMultipleCircles;
  QSpinBox *edNumCircles, *edEmphasizeEach;
  TPaletteColorButton* btnCircleColor;
  QSlider* tbCircleOpacity;
  QPushButton* btnTypePosition;

 protected:
  bool OkClicked() override;

 private:
  void KindChanged();
  void PositionEdited(double aLat, double aLon);
};
