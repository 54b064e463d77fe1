#include "chart/ui/frame_edit_chart_visibility.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "chart/ui/fmx_log_carta.h"

TFrameEditChartVisibility::TFrameEditChartVisibility(QWidget* parent)
    : TFrameRoundedPanel("Chart Visibility", parent) {
  setObjectName("FrameEditChartVisibility");
  cbGridVisible = new QCheckBox("Grid", this);
  cbGridVisible->setObjectName("cbGridVisible");
  cbWindsVisible = new QCheckBox("Winds", this);
  cbWindsVisible->setObjectName("cbWindsVisible");
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  fBody->addWidget(cbGridVisible);
  fBody->addWidget(cbWindsVisible);
  fBody->addWidget(btnClose, 0, Qt::AlignRight);

  connect(cbGridVisible, &QCheckBox::toggled, this, [this](bool b) {
    if (fReading || !fChart) return;
    fChart->SetShowGrid(b);
    // The control only stores the switch; redraw so the grid comes or goes now.
    fChart->FullRebuildNeeded();
  });
  connect(cbWindsVisible, &QCheckBox::toggled, this, [this](bool b) {
    if (fReading || !fChart) return;
    chart::TWindDisplay d = fChart->Model().WindDisplay();
    d.fWindShowGrids = b;
    fChart->Model().SetWindDisplay(d);
  });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

void TFrameEditChartVisibility::OpenVisibilityFrame(TfmxLogCarta* aChart) {
  fChart = aChart;
  fReading = true;
  cbGridVisible->setChecked(aChart->ShowGrid());
  cbWindsVisible->setChecked(aChart->Model().WindDisplay().fWindShowGrids);
  fReading = false;
  ShowOverChart(aChart);
}
