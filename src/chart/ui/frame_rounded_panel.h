#pragma once
// What every chart panel shares: the rounded gainsboro panel with its caption on top, the way
// it is put over the chart, the Yes/No question asked before a deletion, the error box, and
// the colour button that steps through the isochrone palette.

#include <QFrame>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QMessageBox;
#include <QVBoxLayout>

class TFrameRoundedPanel : public QFrame {
 public:
  explicit TFrameRoundedPanel(const QString& aCaption, QWidget* parent = nullptr);
  QLabel* labCaption;
  void SetCaption(const QString& aCaption);
  QString Caption() const;
  // Moves the panel onto the chart's parent (the chart itself when it has none), near the
  // chart's top-left corner, shows it and brings it to the front.
  void ShowOverChart(QWidget* aChart);

 protected:
  void paintEvent(QPaintEvent*) override;
  QVBoxLayout* fBody;  // the controls go here, under the caption
};

// Asks aText with the buttons Yes and No in a window-modal box over aNear; onYes runs only
// when the answer is Yes. Returns at once; the answer arrives later on this thread.
QMessageBox* AskYesNo(QWidget* aNear, const QString& aText, std::function<void()> onYes);
// A failure told to the user in a box over aNear (returns at once).
QMessageBox* ShowPanelError(QWidget* aNear, const QString& aText);

// A button showing a colour; a click takes the next colour of the isochrone palette, its
// index (Tag) carrying on where it stopped the last time the panel was open.
class TPaletteColorButton : public QPushButton {
 public:
  explicit TPaletteColorButton(QWidget* parent = nullptr);
  int Tag = 0;
  void SetColor(uint32_t aColor);
  uint32_t Color() const { return fColor; }

 private:
  void NextColor();
  uint32_t fColor = 0xFFFFFFFF;
};
