/*
 * Carries the life cycle common to the object editors. A subclass builds its rows, ends with
 * AddButtonRow, and later fills its controls and calls Open, which remembers the object. OK goes
 * to the subclass's OkClicked; Cancel and Delete are handled here with the delete function given
 * to the constructor. The object is held as a plain pointer, so the button handlers ask Holds
 * before touching it.
 */
#include "chart/ui/frame_object_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"

TFrameObjectEditor::TFrameObjectEditor(const QString& aCaption, const QString& aDeleteQuestion,
                                       TDeleteOp aDelete, QWidget* parent)
    : TFrameRoundedPanel(aCaption, parent),
      fDeleteQuestion(aDeleteQuestion),
      fDelete(std::move(aDelete)) {}

void TFrameObjectEditor::Open(TfmxLogCarta* aChart, chart::TChtObject* aObj, bool bIsNew,
                              const QString& aNewCaption, const QString& aCaption) {
  fChart = aChart;
  fEdited = aObj;
  fIsNew = bIsNew;
  SetCaption(bIsNew ? aNewCaption : aCaption);
  ShowOverChart(aChart);
}

void TFrameObjectEditor::AddButtonRow(const QString& aOkText) {
  btnOk = new QPushButton(aOkText, this);
  btnOk->setObjectName("btnOk");
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnDelete = new QPushButton("Delete", this);
  btnDelete->setObjectName("btnDelete");
  auto* row = new QHBoxLayout;
  row->addWidget(btnDelete);
  row->addStretch();
  row->addWidget(btnOk);
  row->addWidget(btnCancel);
  fBody->addLayout(row);
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // Holds is tested first: for an object that is gone, OkClicked is skipped and the panel just
    // closes.
    if (!Holds() || OkClicked()) Close();
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClicked(); });
}

bool TFrameObjectEditor::Holds() const { return ChartHolds(fChart, fEdited); }

void TFrameObjectEditor::Close() {
  fEdited = nullptr;
  hide();
}

void TFrameObjectEditor::CancelClicked() {
  // A new object is already on the chart while it is edited, so cancelling has to take it off
  // again, without a question.
  if (fIsNew && Holds()) fDelete(fChart, fEdited);
  Close();
}

void TFrameObjectEditor::DeleteClicked() {
  // The answer arrives after Close has cleared fEdited, so the question keeps its own copies of
  // the chart, the object and the delete function, and asks StillOn before deleting.
  if (!Holds()) return;
  // The editor hides right after asking, whatever the answer will be.
  AskYesNo(fChart, fDeleteQuestion, [chart = fChart, asked = TAskedObject(fEdited), del = fDelete] {
    if (asked.StillOn(chart)) del(chart, asked.fObj);
  });
  Close();
}

void TFrameObjectEditor::AddRow(const QString& aLabel, QWidget* aControl, QWidget* aAfter) {
  auto* row = new QHBoxLayout;
  auto* l = new QLabel(aLabel, this);
  l->setMinimumWidth(60);
  row->addWidget(l);
  row->addWidget(aControl, 1);
  if (aAfter) row->addWidget(aAfter);
  fBody->addLayout(row);
}

QLineEdit* NameBox(const char* aName, QWidget* parent) {
  auto* ed = new QLineEdit(parent);
  ed->setObjectName(aName);
  // The pattern has to match the whole text, so one ";" anywhere blocks the input. The box owns
  // the validator.
  ed->setValidator(new QRegularExpressionValidator(QRegularExpression("[^;]*"), ed));
  return ed;
}

std::string DocumentSafeURL(const QString& aURL) {
  // replace works in place, hence the copy. "a;b" becomes "a%3Bb", and storing that again changes
  // nothing.
  return QString(aURL).replace(";", "%3B").toStdString();
}

QSlider* OpacityBar(const char* aName, QWidget* parent) {
  auto* tb = new QSlider(Qt::Horizontal, parent);
  tb->setObjectName(aName);
  tb->setRange(0, 255);
  return tb;
}
