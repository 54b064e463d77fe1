#include "app/monitor_bar.h"

#include <QGridLayout>

#include "app/label_formats.h"
#include "app/panel_widgets.h"
#include "sim/sailboat.h"

TMonitorBar::TMonitorBar(QWidget* parent) : QFrame(parent) {
  setObjectName("layoutMonitor");
  auto* mv = new QGridLayout(this);
  mv->setContentsMargins(6, 4, 6, 4);
  labOdometer = MakeLabel(this, "labOdometer", "0.0");
  labCoins = MakeLabel(this, "labCoins", "0");
  labFPS = MakeLabel(this, "labFPS", "fps: 0", 11);
  labKeelAngle = MakeLabel(this, "labKeelAngle", "-");
  LabRegattaName = MakeLabel(this, "LabRegattaName", "");
  labRegattaTimer = MakeLabel(this, "labRegattaTimer", "");
  labRegattaClassif = MakeLabel(this, "labRegattaClassif", "");
  btnMonitorToggle = MakeButton(this, "btnMonitorToggle", "<");
  mv->addWidget(MakeLabel(this, "capOdo", tr("log nm"), 10), 0, 0);
  mv->addWidget(labOdometer, 0, 1);
  mv->addWidget(MakeLabel(this, "capCoins", tr("coins"), 10), 1, 0);
  mv->addWidget(labCoins, 1, 1);
  mv->addWidget(MakeLabel(this, "capKeel", tr("leeway"), 10), 2, 0);
  mv->addWidget(labKeelAngle, 2, 1);
  mv->addWidget(labFPS, 3, 0, 1, 2);
  // Race name and timer have rows of their own, and the rank one below them: sharing a row, a
  // long timer ran into the rank.
  mv->addWidget(LabRegattaName, 4, 0, 1, 2);
  mv->addWidget(labRegattaTimer, 5, 0, 1, 2);
  mv->addWidget(labRegattaClassif, 6, 0, 1, 2);
  mv->addWidget(btnMonitorToggle, 0, 2, 7, 1);
  connect(btnMonitorToggle, &QToolButton::clicked, this, [this] { SlideOut(!Shown()); });
}

void TMonitorBar::ShowOdometer(float nauticalMiles) {
  labOdometer->setText(FormatLabel("%6.1f", nauticalMiles));
}

void TMonitorBar::ShowCoins(int coins) { labCoins->setText(QString::number(coins)); }

void TMonitorBar::ShowFPS(float fps) { labFPS->setText(FormatFPS(fps)); }

void TMonitorBar::ShowKeelAngle(const TSailboat& b, bool released) {
  labKeelAngle->setText(released ? FormatLabel("%3.1f\u00B0", b.State().leeway) : QString("-"));
}

void TMonitorBar::ShowRace(bool inRace, const QString& name) {
  if (!inRace) {
    LabRegattaName->clear();
    labRegattaClassif->clear();
    labRegattaTimer->clear();
  } else {
    LabRegattaName->setText(name);
  }
}

void TMonitorBar::ShowRaceTimer(const QString& text) {
  if (text == labRegattaTimer->text()) return;
  const bool longer = text.size() > labRegattaTimer->text().size();
  labRegattaTimer->setText(text);
  if (longer) Fit();
}

void TMonitorBar::ShowRaceRank(bool inRace, int rank) {
  labRegattaClassif->setText(inRace && rank != 0 ? QString::number(rank) : QString());
  Fit();
}

void TMonitorBar::SlideOut(bool show) {
  if (show) {
    SlideTo(this, QPoint(kShownLeft, y()));
    btnMonitorToggle->setProperty("style", "priortoolbutton");
    btnMonitorToggle->setText("<");
  } else {
    SlideTo(this, QPoint(-btnMonitorToggle->x(), y()));
    btnMonitorToggle->setProperty("style", "nexttoolbutton");
    btnMonitorToggle->setText(">");
  }
}

void TMonitorBar::Fit() {
  const QPoint at = pos();
  adjustSize();
  move(at);
}
