#pragma once
// The zoom buttons at the right edge: "+" (closer), "-" (farther) and "Z" (to the other end).

#include <QFrame>
#include <QToolButton>
#include <functional>
#include <vector>

class TZoomColumn final : public QFrame {
 public:
  explicit TZoomColumn(QWidget* parent);
  // The caption of the pressed button ('+', '-' or 'Z').
  std::function<void(QChar caption)> OnZoom;
  std::vector<QToolButton*> Buttons() const { return fButtons; }

 private:
  std::vector<QToolButton*> fButtons;
};
