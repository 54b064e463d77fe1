#pragma once
// The message board: the regatta window's and the program's messages, each line stamped with
// its time once per second, with "clear" and "Close".

#include <QFrame>
#include <QPlainTextEdit>

class TMessageBoard final : public QFrame {
 public:
  explicit TMessageBoard(QWidget* parent);
  // Adds the line, scrolled into view, and shows the board over the other panels.
  void Add(const QString& line);
  QPlainTextEdit* Memo() const { return memoTARVmessages; }

 private:
  QPlainTextEdit* memoTARVmessages;
};
