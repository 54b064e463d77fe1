#include "app/zoom_column.h"

#include <QVBoxLayout>

#include "app/panel_widgets.h"

TZoomColumn::TZoomColumn(QWidget* parent) : QFrame(parent) {
  setObjectName("zoomColumn");
  auto* zc = new QVBoxLayout(this);
  zc->setContentsMargins(0, 0, 0, 0);
  for (const char* t : {"+", "-", "Z"}) {
    auto* b = MakeButton(this, "btnZoom", t);
    b->setMinimumSize(32, 32);
    zc->addWidget(b);
    fButtons.push_back(b);
    const QChar caption = t[0];
    connect(b, &QToolButton::clicked, this, [this, caption] {
      if (OnZoom) OnZoom(caption);
    });
  }
}
