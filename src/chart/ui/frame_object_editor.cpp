#include "chart/ui/frame_object_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "chart/ui/fmx_log_carta.h"

TFrameObjectEditor::TFrameObjectEditor(const QString& aCaption, QWidget* parent)
    : TFrameRoundedPanel(aCaption, parent) {}

void TFrameObjectEditor::Open(TfmxLogCarta* aChart, bool bIsNew, const QString& aNewCaption,
                              const QString& aCaption) {
  fChart = aChart;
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
  connect(btnOk, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClicked(); });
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

QSlider* OpacityBar(const char* aName, QWidget* parent) {
  auto* tb = new QSlider(Qt::Horizontal, parent);
  tb->setObjectName(aName);
  tb->setRange(0, 255);
  return tb;
}
