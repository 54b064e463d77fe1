#pragma once
// The route and track editor (point collections too): name, colour, opacity, point count.

#include "chart/ui/frame_object_editor.h"

class QLabel;
class QLineEdit;
namespace chart {
class TChtRoute;
}

class TFrameEditRouteTrackParams : public TFrameObjectEditor {
 public:
  explicit TFrameEditRouteTrackParams(QWidget* parent = nullptr);
  void OpenRouteTrackEditor(TfmxLogCarta* aChart, chart::TChtRoute* aRouteOrTrack, bool bIsNew);
  // The object being edited; null when the editor is closed.
  chart::TChtRoute* RouteTrack() const;

  QLineEdit* edName;
  TPaletteColorButton* btnColor;
  QSlider* tbOpacity;
  QLabel* labInfo;

 protected:
  bool OkClicked() override;
};
