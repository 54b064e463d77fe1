#include "chart/ui/frame_edit_mark_parameters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "chart/cht_marks.h"
#include "chart/ui/fmx_log_carta.h"
#include "chart/ui/frame_chart_calls.h"
#include "chart/ui/frame_edit_point.h"
#include "chart/ui/qpainter_canvas.h"

using chart::TChtURLObject;

namespace {
constexpr int kIconItemHeight = 35;
constexpr int kPreviewSize = 40;
}  // namespace

TFrameEditMarkParameters::TFrameEditMarkParameters(QWidget* parent)
    : TFrameObjectEditor(
          "Edit mark", "Delete this mark ?",
          [](TfmxLogCarta* c, chart::TChtObject* o) { c->Model().DeleteMark(o); }, parent) {
  setObjectName("FrameEditMarkParameters");
  edObjectName = NameBox("edObjectName", this);
  AddRow("Name", edObjectName);
  edURL = new QLineEdit(this);
  edURL->setObjectName("edURL");
  AddRow("URL", edURL);

  LBIcons = new QListWidget(this);
  LBIcons->setObjectName("LBIcons");
  LBIcons->setIconSize(QSize(24, 24));
  LBIcons->setMinimumHeight(3 * kIconItemHeight);
  imgMarkIcon = new QLabel(this);
  imgMarkIcon->setObjectName("imgMarkIcon");
  imgMarkIcon->setFixedSize(kPreviewSize, kPreviewSize);
  imgMarkIcon->setAlignment(Qt::AlignCenter);
  // One item per icon of the library, in the table's order, its picture that icon's bitmap.
  const std::vector<QImage> bitmaps = MakeMarkIcons();
  QFont small = LBIcons->font();
  small.setPointSize(7);
  for (int i = 0; i < chart::IconNameCount(); ++i) {
    auto* item = new QListWidgetItem(QString::fromLatin1(chart::IconName(i)), LBIcons);
    item->setFont(small);
    item->setForeground(Qt::black);
    item->setSizeHint(QSize(0, kIconItemHeight));
    const int b = chart::IconBitmapIndex(chart::IconName(i));
    if (b >= 0 && size_t(b) < bitmaps.size())
      item->setIcon(QIcon(QPixmap::fromImage(bitmaps[size_t(b)])));
  }
  auto* icons = new QHBoxLayout;
  icons->addWidget(LBIcons, 1);
  icons->addWidget(imgMarkIcon, 0, Qt::AlignTop);
  fBody->addLayout(icons);
  btnTypePosition = new QPushButton("Position...", this);
  btnTypePosition->setObjectName("btnTypePosition");
  fBody->addWidget(btnTypePosition);
  AddButtonRow("OK");

  connect(LBIcons, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // The icons are small; the preview shows the chosen one at the preview's size.
    imgMarkIcon->setPixmap(item ? item->icon()
                                      .pixmap(kPreviewSize)
                                      .scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation)
                                : QPixmap());
  });
  connect(btnTypePosition, &QPushButton::clicked, this, [this] {
    if (!Holds() || !PointEditor) return;
    TChtURLObject* m = Mark();
    EditPositionWith(PointEditor(), fChart, this, m->LatC, m->LonC,
                     [this](double lat, double lon) { PositionEdited(lat, lon); });
  });
}

chart::TChtURLObject* TFrameEditMarkParameters::Mark() const {
  return static_cast<chart::TChtURLObject*>(Edited());
}

void TFrameEditMarkParameters::OpenMarkEditor(TfmxLogCarta* aChart, TChtURLObject* aMark,
                                              bool bIsNew) {
  edObjectName->setText(QString::fromStdString(aMark->Name));
  edURL->setText(QString::fromStdString(aMark->URL));
  // An icon name not in the library leaves the selection as it was.
  const auto hits = LBIcons->findItems(QString::fromStdString(aMark->BMPName),
                                       Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (!hits.isEmpty()) {
    LBIcons->setCurrentItem(hits.first());
    LBIcons->scrollToItem(hits.first());
  }
  Open(aChart, aMark, bIsNew, "Edit new mark", "Edit mark");
}

bool TFrameEditMarkParameters::OkClicked() {
  TChtURLObject* m = Mark();
  m->Name = edObjectName->text().toStdString();
  m->URL = DocumentSafeURL(edURL->text());
  const QListWidgetItem* item = LBIcons->currentItem();
  m->BMPName = item ? item->text().toStdString() : std::string();
  m->fBMP = item ? chart::IconBitmapIndex(m->BMPName) : -1;
  fChart->Model().ObjetosChanged = true;
  fChart->Model().SignalMarkChanged(m);
  fChart->FullRebuildNeeded();
  return true;
}

void TFrameEditMarkParameters::PositionEdited(double aLat, double aLon) {
  if (!Holds()) return;
  TChtURLObject* m = Mark();
  m->SetPosition(float(aLat), float(aLon));
  fChart->Model().ObjetosChanged = true;
  fChart->FullRebuildNeeded();
  ShowOverChart(fChart);
}
