#include "app/tool_bar.h"

#include <QHBoxLayout>

#include "app/panel_widgets.h"

TToolBar::TToolBar(QWidget* parent) : QFrame(parent) {
  setObjectName("toolbar");
  auto* tb = new QHBoxLayout(this);
  tb->setContentsMargins(6, 3, 6, 3);
  btnMenu = MakeButton(this, "btnMenu", QString::fromUtf8("\u2630"));
  btnAccount = MakeButton(this, "btnAccount", tr("MyBoat"));
  labBoatName = MakeLabel(this, "labBoatName", tr("MyBoat"), 14, true);
  btnChart = MakeButton(this, "btnChart", tr("Chart"));
  btnPanel = MakeButton(this, "btnPanel", tr("Panel"));
  btn3D = MakeButton(this, "btn3D", tr("3D"));
  btnPause = new QPushButton(tr("Pause"), this);
  btnPause->setObjectName("btnPause");
  btnReset = new QPushButton(tr("Reset game"), this);
  btnReset->setObjectName("btnReset");
  btnRelease = new QPushButton(tr("Wait.."), this);
  btnRelease->setObjectName("btnRelease");
  for (QWidget* w :
       std::initializer_list<QWidget*>{btnMenu, btnAccount, labBoatName, btnChart, btnPanel, btn3D,
                                       btnPause, btnReset, btnRelease})
    tb->addWidget(w);
  auto wire = [this](QAbstractButton* b, std::function<void()> TToolBar::*handler) {
    connect(b, &QAbstractButton::clicked, this, [this, handler] {
      if (this->*handler) (this->*handler)();
    });
  };
  wire(btnMenu, &TToolBar::OnMenu);
  wire(btnAccount, &TToolBar::OnAccount);
  wire(btnChart, &TToolBar::OnChart);
  wire(btnPanel, &TToolBar::OnPanel);
  wire(btn3D, &TToolBar::On3D);
  wire(btnPause, &TToolBar::OnPause);
  wire(btnReset, &TToolBar::OnReset);
  wire(btnRelease, &TToolBar::OnRelease);
}

void TToolBar::SetBoatName(const QString& name) {
  labBoatName->setText(name);
  btnAccount->setText(name);
}

void TToolBar::ShowPaused(bool paused) {
  btnPause->setText(paused ? tr("Start") : tr("Pause"));
  btnPause->setProperty("style", paused ? "playtoolbutton" : "pausetoolbutton");
}
