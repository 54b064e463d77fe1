#pragma once
// The hidden debug panel (from the "test 2" spot at the bottom right): the rotation break,
// antialiasing, the scene's key buttons, the world dump and the single step.

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <functional>

class TDebugPanel final : public QFrame {
 public:
  explicit TDebugPanel(QWidget* parent);
  std::function<void()> OnRotBreak, OnDumpWorld, OnSingleStep;
  // A key button: the first character of its caption.
  std::function<void(QChar key)> OnKey;

  QLineEdit* RotBreakEdit() const { return edRotBreak; }
  bool Antialiasing() const { return cbAntialiasing->isChecked(); }

 private:
  QLineEdit* edRotBreak;
  QCheckBox* cbAntialiasing;
};
