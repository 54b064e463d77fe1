#include "app/chart_window/ensemble_panel.h"

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

#include "routing/ensemble_chart.h"
#include "app/chart_window/form_carta_tolvar.h"

TEnsemblePanel::TEnsemblePanel(QWidget* parent) : QFrame(parent), fText(new QLabel(this)) {
  setObjectName("EnsemblePanel");
  setAutoFillBackground(true);
  setStyleSheet("#EnsemblePanel { background: rgba(20, 30, 50, 210); border-radius: 6px; }"
                "QLabel { color: white; }");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(fText);
  fText->setTextFormat(Qt::RichText);
}

void TEnsemblePanel::ShowResult(const TEnsembleResult& aResult) {
  const std::vector<std::string> lines = EnsembleSummaryLines(aResult);
  QString html = "<b>Ensemble</b><br>" + QString::fromStdString(lines.front()).toHtmlEscaped();
  for (size_t i = 1; i < lines.size(); ++i) {
    // The swatch in the colour of the forecast's track.
    const QColor c = QColor::fromRgba(RunColor(static_cast<uint32_t>(i - 1)));
    html += "<br><span style='color:" + c.name() + "'>&#9632;</span> " +
            QString::fromStdString(lines[i]).toHtmlEscaped();
  }
  fText->setText(html);
  adjustSize();
  show();
  raise();
}

void TFormCartaTolvar::ShowEnsemble(const TEnsembleResult& aResult) {
  AddEnsembleToChart(ChartModel(), aResult);
  if (!fEnsemblePanel) fEnsemblePanel = new TEnsemblePanel(fCarta1);
  fEnsemblePanel->ShowResult(aResult);
  fEnsemblePanel->move(8, 8);
}
