/*
 * Builds a column of push buttons and one check box, and passes each click or toggle on to a
 * public std::function member. The owner fills in those members and shows the frame, which starts
 * hidden.
 */
#include "app/drawer_menu.h"

#include <QVBoxLayout>

TDrawerMenu::TDrawerMenu(QWidget* parent) : QFrame(parent) {
  setObjectName("drawerMenu");
  auto* v = new QVBoxLayout(this);
  // The handler is a pointer to member, looked up at click time, so one assigned after
  // construction still works. While it is empty the click does nothing.
  auto add = [&](const QString& text, std::function<void()> TDrawerMenu::*handler) {
    auto* b = new QPushButton(text, this);
    v->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, handler] {
      if (this->*handler) (this->*handler)();
    });
    return b;
  };
  add(tr("your account"), &TDrawerMenu::OnAccount);
  labPauseBoat = add(tr("Pause boat"), &TDrawerMenu::OnPause);
  labPauseBoat->setObjectName("labPauseBoat");
  add(tr("Reset boat"), &TDrawerMenu::OnReset);
  add(tr("Regattas"), &TDrawerMenu::OnRegattas);
  add(tr("Options"), &TDrawerMenu::OnOptions);
  add(tr("Messages"), &TDrawerMenu::OnMessages);
  add(tr("Dolphin"), &TDrawerMenu::OnDolphin);
  cbTiltSteering = new QCheckBox(tr("Tilt steering"), this);
  cbTiltSteering->setObjectName("cbTiltSteering");
  v->addWidget(cbTiltSteering);
  connect(cbTiltSteering, &QCheckBox::toggled, this, [this](bool on) {
    if (OnTiltSteering) OnTiltSteering(on);
  });
  add(tr("About TARV"), &TDrawerMenu::OnAbout);
  adjustSize();
  hide();
}

void TDrawerMenu::ShowPaused(bool paused) {
  labPauseBoat->setText(paused ? tr("Resume") : tr("Pause boat"));
}
