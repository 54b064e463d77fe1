/*
 * Stacks a read-only text box over a row of two buttons and starts hidden; Add brings the board
 * back, and Close only hides it, so the lines stay until they are cleared.
 */
#include "app/message_board.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TMessageBoard::TMessageBoard(QWidget* parent) : QFrame(parent) {
  setObjectName("rectTARVmessages");
  auto* v = new QVBoxLayout(this);
  memoTARVmessages = new QPlainTextEdit(this);
  memoTARVmessages->setObjectName("memoTARVmessages");
  memoTARVmessages->setReadOnly(true);
  memoTARVmessages->setStyleSheet("background: rgba(0,0,0,120); color: #ffe680;");
  auto* h = new QHBoxLayout;
  auto* clear = new QPushButton(tr("clear"), this);
  auto* close = new QPushButton(tr("Close"), this);
  h->addWidget(clear);
  h->addStretch();
  h->addWidget(close);
  v->addWidget(memoTARVmessages);
  v->addLayout(h);
  connect(clear, &QPushButton::clicked, memoTARVmessages, &QPlainTextEdit::clear);
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
  resize(380, 180);
  hide();
}

void TMessageBoard::Add(const QString& line) {
  memoTARVmessages->appendPlainText(line);
  // Done after the append, because the new line can raise the scroll bar's maximum.
  memoTARVmessages->verticalScrollBar()->setValue(memoTARVmessages->verticalScrollBar()->maximum());
  show();
  raise();
}
