#include "app/wind_panel.h"

#include <QGridLayout>
#include <cmath>

#include "app/label_formats.h"
#include "app/panel_widgets.h"
#include "sim/sailboat.h"
#include "util/text_forms.h"

TWindPanel::TWindPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("rectWindInfo");
  auto* wg = new QGridLayout(this);
  wg->setContentsMargins(8, 4, 8, 4);
  labTWS = MakeLabel(this, "labTWS", "0", 18, true);
  labTWD = MakeLabel(this, "labTWD", "0", 18, true);
  labWindCardinal = MakeLabel(this, "labWindCardinal", "N", 14);
  labAWS = MakeLabel(this, "labAWS", "-", 16);
  labAWD = MakeLabel(this, "labAWD", "-", 16);
  wg->addWidget(MakeLabel(this, "capTWS", tr("TWS kn"), 10), 0, 0);
  wg->addWidget(MakeLabel(this, "capTWD", tr("TWD"), 10), 0, 1);
  wg->addWidget(MakeLabel(this, "capCard", "", 10), 0, 2);
  wg->addWidget(labTWS, 1, 0);
  wg->addWidget(labTWD, 1, 1);
  wg->addWidget(labWindCardinal, 1, 2);
  wg->addWidget(MakeLabel(this, "capAWS", tr("AWS kn"), 10), 2, 0);
  wg->addWidget(MakeLabel(this, "capAWD", tr("AWD"), 10), 2, 1);
  wg->addWidget(labAWS, 3, 0);
  wg->addWidget(labAWD, 3, 1);
}

void TWindPanel::ShowWind(const TSailboat& b, bool released) {
  const TSailboat::TState st = b.State();
  labTWS->setText(FormatLabel("%4.1f", st.TWS));
  labTWD->setText(FormatLabel("%3.0f\u00B0", st.TWD));
  labWindCardinal->setText(
      QString::fromStdString(CompassPointName(static_cast<int32_t>(std::trunc(st.TWD)))));
  if (released) {
    labAWS->setText(FormatLabel("%4.1f", st.AWS));
    labAWD->setText(FormatLabel("%3.0f\u00B0", st.AWD));
  } else {
    labAWS->setText("-");
    labAWD->setText("-");
  }
}
