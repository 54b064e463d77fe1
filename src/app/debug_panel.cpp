#include "app/debug_panel.h"

#include <QGridLayout>
#include <QPushButton>

#include "app/panel_widgets.h"

TDebugPanel::TDebugPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("pnlDbg");
  auto* g = new QGridLayout(this);
  auto button = [this](QAbstractButton* b, std::function<void()> TDebugPanel::*handler) {
    connect(b, &QAbstractButton::clicked, this, [this, handler] {
      if (this->*handler) (this->*handler)();
    });
  };
  cbAntialiasing = new QCheckBox(tr("Antialiasing"), this);
  cbAntialiasing->setObjectName("cbAntialiasing");
  cbAntialiasing->setChecked(true);
  g->addWidget(cbAntialiasing, 1, 0, 1, 2);
  edRotBreak = new QLineEdit("40", this);
  edRotBreak->setObjectName("edRotBreak");
  auto* confirmR = new QPushButton(tr("Confirm"), this);
  g->addWidget(MakeLabel(this, "capRot", tr("rot break")), 2, 0);
  g->addWidget(edRotBreak, 2, 1);
  g->addWidget(confirmR, 2, 2);
  button(confirmR, &TDebugPanel::OnRotBreak);
  int i = 0;
  for (const char* t :
       {"A", "D", "S", "W", "I", "J", "K", "U", "C", "F", "G", ".", "/", "X", "Z"}) {
    auto* b = MakeButton(this, "btnTecla", t);
    g->addWidget(b, 3 + i / 8, i % 8);
    ++i;
    const QChar key = QString(t)[0];
    connect(b, &QToolButton::clicked, this, [this, key] {
      if (OnKey) OnKey(key);
    });
  }
  auto* dump = MakeButton(this, "btnDumpWorld", tr("Dump World"));
  g->addWidget(dump, 5, 0, 1, 2);
  button(dump, &TDebugPanel::OnDumpWorld);
  auto* single = MakeButton(this, "btnSingleStep", tr("Single Step"));
  g->addWidget(single, 5, 2, 1, 2);
  button(single, &TDebugPanel::OnSingleStep);
  adjustSize();
  hide();
}
