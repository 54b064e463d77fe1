#pragma once
// The mark editor: name, link, icon (from the icon library, with a preview) and position.

#include "chart/ui/frame_object_editor.h"

class QLabel;
class QLineEdit;
class QListWidget;
namespace chart {
class TChtURLObject;
}

class TFrameEditMarkParameters : public TFrameObjectEditor {
 public:
  explicit TFrameEditMarkParameters(QWidget* parent = nullptr);
  void OpenMarkEditor(TfmxLogCarta* aChart, chart::TChtURLObject* aMark, bool bIsNew);
  // The object being edited; null when the editor is closed.
  chart::TChtURLObject* Mark() const;

  QLineEdit *edObjectName, *edURL;
  QListWidget* LBIcons;
  QLabel* imgMarkIcon;
  QPushButton* btnTypePosition;

 protected:
  bool OkClicked() override;

 private:
  void PositionEdited(double aLat, double aLon);
};
