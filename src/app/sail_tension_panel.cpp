#include "app/sail_tension_panel.h"

#include <QGridLayout>

#include "app/label_formats.h"
#include "app/panel_widgets.h"
#include "sim/sailboat.h"

TSailTensionPanel::TSailTensionPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("layoutTensions");
  auto* tl = new QGridLayout(this);
  tl->setContentsMargins(6, 3, 6, 3);
  labJibSailnameLabel = MakeLabel(this, "labJibSailnameLabel", "Jib:", 11);
  labMainTension = MakeLabel(this, "labMainTension", "-", 11);
  labJibTension = MakeLabel(this, "labJibTension", "-", 11);
  tl->addWidget(MakeLabel(this, "capMainT", "Main:", 11), 0, 0);
  tl->addWidget(labMainTension, 0, 1);
  tl->addWidget(labJibSailnameLabel, 1, 0);
  tl->addWidget(labJibTension, 1, 1);
}

void TSailTensionPanel::ShowTensions(const TSailboat& b) {
  const TSailboat::TState st = b.State();
  labJibSailnameLabel->setText(QString::fromStdString(b.getBowSailName()) + ":");
  labMainTension->setText(FormatLabel("%5.0f", st.mainSail.tension));
  labJibTension->setText(b.BowSailType() != bstMainOnly ? FormatLabel("%5.0f", st.bowSail.tension)
                                                        : QString("-"));
}
