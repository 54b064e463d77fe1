/*
 * Shows lines of text in a read-only memo, in a window of its own without a parent. Closing it
 * only hides it, so the same object can be filled and shown again.
 */
#include "app/form_dump.h"

#include <QPushButton>
#include <QVBoxLayout>

TFormDump::TFormDump(QWidget* mainWindow) : QWidget(nullptr, Qt::Window), fMainWindow(mainWindow) {
  setObjectName("FormDump");
  setWindowTitle(tr("Form Dump"));
  resize(600, 500);
  auto* layout = new QVBoxLayout(this);
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  auto* back = new QPushButton(tr("Back"), this);
  layout->addWidget(Memo);
  layout->addWidget(back);
  connect(back, &QPushButton::clicked, this, [this] {
    if (fMainWindow) fMainWindow->show();
    close();
  });
}

void TFormDump::SetLines(const QStringList& lines) { Memo->setPlainText(lines.join('\n')); }
