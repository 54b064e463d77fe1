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

void TSailTensionPanel::ShowTensions(TSailboat& b) {
  labJibSailnameLabel->setText(QString::fromStdString(b.getBowSailName()) + ":");
  labMainTension->setText(FormatLabel("%5.0f", b.mainSailSegments.getSailTension()));
  TZelSail* bow = b.CurrentBowSail();
  labJibTension->setText(bow ? FormatLabel("%5.0f", bow->getSailTension()) : QString("-"));
}
