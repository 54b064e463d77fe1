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
  chart::TChtRoute* RouteTrack() const { return fRouteTrack; }

  QLineEdit* edName;
  TPaletteColorButton* btnColor;
  QSlider* tbOpacity;
  QLabel* labInfo;

 protected:
  void OkClicked() override;
  void CancelClicked() override;
  void DeleteClicked() override;

 private:
  chart::TChtRoute* fRouteTrack = nullptr;
};
