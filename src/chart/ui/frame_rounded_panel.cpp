/*
 * Draws the chart panels and places them over the chart, and supplies the message boxes and the
 * colour button they use. Subclasses append controls to fBody below the caption; a panel starts
 * hidden and appears through ShowOverChart. The message boxes return at once and delete themselves
 * on closing, so a Yes is acted on in a callback, not by the caller.
 */
#include "chart/ui/frame_rounded_panel.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include "chart/cht_isochrone_set.h"

namespace {
constexpr double kCornerRadius = 10;
const QColor kPanelFill(0xDC, 0xDC, 0xDC);     // gainsboro
const QColor kPanelOutline(0x69, 0x69, 0x69);  // dim grey
constexpr int kMarginFromChart = 10;
}  // namespace

TFrameRoundedPanel::TFrameRoundedPanel(const QString& aCaption, QWidget* parent) : QFrame(parent) {
  setAttribute(Qt::WA_StyledBackground, false);
  // The background stays unfilled so that the corners outside paintEvent's rounded shape show what
  // lies beneath.
  setAutoFillBackground(false);
  fBody = new QVBoxLayout(this);
  fBody->setContentsMargins(12, 8, 12, 12);
  labCaption = new QLabel(aCaption, this);
  labCaption->setObjectName("labCaption");
  QFont f = labCaption->font();
  f.setBold(true);
  labCaption->setFont(f);
  labCaption->setAlignment(Qt::AlignHCenter);
  fBody->addWidget(labCaption);
  // An explicit hide keeps the panel from appearing along with its parent.
  hide();
}

void TFrameRoundedPanel::SetCaption(const QString& aCaption) { labCaption->setText(aCaption); }
QString TFrameRoundedPanel::Caption() const { return labCaption->text(); }

void TFrameRoundedPanel::ShowOverChart(QWidget* aChart) {
  QWidget* host = aChart->parentWidget() ? aChart->parentWidget() : aChart;
  // setParent hides a widget, so show has to follow. A chart at (200, 30) in its parent puts the
  // panel at (210, 40).
  if (parentWidget() != host) setParent(host);
  const QPoint at = host == aChart ? QPoint(0, 0) : aChart->geometry().topLeft();
  adjustSize();
  move(at + QPoint(kMarginFromChart, kMarginFromChart));
  show();
  raise();
}

void TFrameRoundedPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(kPanelOutline, 1));
  p.setBrush(kPanelFill);
  // The half pixel inset centres the one pixel outline on the edge pixels, so none of it is cut
  // off.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

QMessageBox* AskYesNo(QWidget* aNear, const QString& aText, std::function<void()> onYes) {
  auto* box = new QMessageBox(QMessageBox::Question, QObject::tr("Confirm"), aText,
                              QMessageBox::Yes | QMessageBox::No, aNear);
  // With No as the default, a stray Enter does not run onYes.
  box->setDefaultButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [onYes = std::move(onYes)](int result) {
    if (result == QMessageBox::Yes && onYes) onYes();
  });
  box->open();
  return box;
}

QMessageBox* ShowPanelError(QWidget* aNear, const QString& aText) {
  auto* box =
      new QMessageBox(QMessageBox::Warning, QObject::tr("Error"), aText, QMessageBox::Ok, aNear);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}

TPaletteColorButton::TPaletteColorButton(QWidget* parent) : QPushButton(parent) {
  setMinimumSize(40, 22);
  connect(this, &QPushButton::clicked, this, [this] { NextColor(); });
  SetColor(fColor);
}

void TPaletteColorButton::SetColor(uint32_t aColor) {
  fColor = aColor;
  // The top byte is masked off and the rest padded to six digits: 0xFF0000FF gives "#0000ff".
  // fColor keeps all 32 bits.
  setStyleSheet(QString("background-color: #%1; border: 1px solid #696969; border-radius: 4px;")
                    .arg(aColor & 0xFFFFFF, 6, 16, QChar('0')));
}

void TPaletteColorButton::NextColor() {
  constexpr int n = int(std::size(chart::IsochronePalette));
  // Tag moves before it is used, so a fresh button goes to entry 1 on its first click, and the
  // last entry wraps to 0. SetColor leaves Tag alone.
  Tag = Tag + 1 >= n ? 0 : Tag + 1;
  SetColor(chart::IsochronePalette[Tag]);
}
