#pragma once
// The part the object editors share: the chart they edit on, whether the object is new, and
// the OK / Cancel / Delete row.

#include "chart/ui/frame_rounded_panel.h"

class QBoxLayout;
class QSlider;
class TfmxLogCarta;
class TFrameEditPoint;

class TFrameObjectEditor : public TFrameRoundedPanel {
 public:
  explicit TFrameObjectEditor(const QString& aCaption, QWidget* parent = nullptr);
  QPushButton *btnOk, *btnCancel, *btnDelete;
  // The shared position editor, for the editors that own a position.
  std::function<TFrameEditPoint*()> PointEditor;

 protected:
  // Stores the chart, the object's newness and the caption of its kind, and shows the panel.
  void Open(TfmxLogCarta* aChart, bool bIsNew, const QString& aNewCaption,
            const QString& aCaption);
  // Adds the OK / Cancel / Delete row at the bottom and connects it to the handlers.
  void AddButtonRow(const QString& aOkText);
  virtual void OkClicked() = 0;
  virtual void CancelClicked() = 0;
  virtual void DeleteClicked() = 0;
  // A labelled row in the body.
  void AddRow(const QString& aLabel, QWidget* aControl, QWidget* aAfter = nullptr);

  TfmxLogCarta* fChart = nullptr;
  bool fIsNew = false;
};

// An opacity bar 0..255.
QSlider* OpacityBar(const char* aName, QWidget* parent);
