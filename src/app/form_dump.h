#pragma once
// The world dump window: a memo and a "Back" button that shows the main window again.

#include <QPlainTextEdit>
#include <QWidget>

class TFormDump : public QWidget {
 public:
  explicit TFormDump(QWidget* mainWindow);
  void SetLines(const QStringList& lines);
  QPlainTextEdit* Memo;

 private:
  QWidget* fMainWindow;
};
