#pragma once
// The chart tool window's ensemble panel: the spread of ETAs over the forecasts and each one's
// ETA, in the run colours of the tracks AddEnsembleToChart draws, over the chart's top corner.

#include <QFrame>

#include "routing/ensemble_routing.h"

class QLabel;

class TEnsemblePanel : public QFrame {
 public:
  explicit TEnsemblePanel(QWidget* parent);
  void ShowResult(const TEnsembleResult& aResult);

 private:
  QLabel* fText;
};
