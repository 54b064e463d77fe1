#pragma once
// The part the object editors share: the chart and the object they edit, whether it is new,
// and the OK / Cancel / Delete row with its Cancel (a new object goes) and Delete (asked first).

#include <string>

#include "chart/ui/frame_rounded_panel.h"

class QBoxLayout;
class QLineEdit;
class QSlider;
class TfmxLogCarta;
class TFrameEditPoint;
namespace chart {
class TChtObject;
}

class TFrameObjectEditor : public TFrameRoundedPanel {
 public:
  // How the chart deletes this editor's kind of object.
  using TDeleteOp = std::function<void(TfmxLogCarta*, chart::TChtObject*)>;
  TFrameObjectEditor(const QString& aCaption, const QString& aDeleteQuestion, TDeleteOp aDelete,
                     QWidget* parent = nullptr);
  QPushButton *btnOk, *btnCancel, *btnDelete;
  // The shared position editor, for the editors that own a position.
  std::function<TFrameEditPoint*()> PointEditor;

 protected:
  // Stores the chart, the object and its newness, sets the caption and shows the panel.
  void Open(TfmxLogCarta* aChart, chart::TChtObject* aObj, bool bIsNew, const QString& aNewCaption,
            const QString& aCaption);
  // Adds the OK / Cancel / Delete row at the bottom and connects it to the handlers.
  void AddButtonRow(const QString& aOkText);
  // OK: stores the controls in the object (still on the chart); false keeps the editor open.
  virtual bool OkClicked() = 0;
  // Whether the object is still on the chart: it may have been deleted elsewhere meanwhile.
  bool Holds() const;
  // Lets go of the object and hides.
  void Close();
  chart::TChtObject* Edited() const { return fEdited; }
  // A labelled row in the body.
  void AddRow(const QString& aLabel, QWidget* aControl, QWidget* aAfter = nullptr);

  TfmxLogCarta* fChart = nullptr;
  bool fIsNew = false;

 private:
  void CancelClicked();
  void DeleteClicked();
  chart::TChtObject* fEdited = nullptr;
  QString fDeleteQuestion;
  TDeleteOp fDelete;
};

// A box for an object's name. The chart document separates its fields with ";", so a name
// holding one would shift the fields after it and the whole document would no longer open:
// the box does not take it.
QLineEdit* NameBox(const char* aName, QWidget* parent);
// A link as the document can keep it: a ";" becomes its URL escape "%3B", the same address.
std::string DocumentSafeURL(const QString& aURL);

// An opacity bar 0..255.
QSlider* OpacityBar(const char* aName, QWidget* parent);
