#include "chart/ui/string_list_hint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kFontSize = 10;
// Room right of the widest line, and the gaps around each line, pixels.
constexpr float kExtraWidth = 50, kLineGap = 2, kExtraHeight = 3, kTop = 2;
}  // namespace

void TStringListHint::SetText(const QStringList& aText) {
  if (aText == fText) return;
  fText = aText;
  fValidBack = false;
}

void TStringListHint::SetText(const QString& aText) {
  QString t = aText;
  t.replace("\r\n", "\n");
  SetText(t.split('\n'));
}

void TStringListHint::SetBackColor(QRgb c) {
  if (c != fBackColor) fValidBack = false;
  fBackColor = c;
}

void TStringListHint::SetForeColor(QRgb c) {
  if (c != fForeColor) fValidBack = false;
  fForeColor = c;
}

void TStringListHint::SetFrame(bool b) {
  if (b != fFrame) fValidBack = false;
  fFrame = b;
}

void TStringListHint::Layout(qreal dpr) {
  if (fValidBack || fChanging) return;
  QFont font;
  font.setPointSizeF(kFontSize);
  const QFontMetricsF fm(font);
  qreal widest = 0;
  for (const QString& s : fText) widest = std::max(widest, fm.horizontalAdvance(s));
  const float lineHeight = float(fm.boundingRect("M").height()) + kLineGap;
  fWidth = float(widest) + kExtraWidth;
  fHeight = float(fText.size()) * lineHeight + kExtraHeight;
  fHintBMP =
      QImage(std::max(1, int(std::ceil(fWidth * dpr))), std::max(1, int(std::ceil(fHeight * dpr))),
             QImage::Format_ARGB32_Premultiplied);
  fHintBMP.setDevicePixelRatio(dpr);
  fHintBMP.fill(QColor::fromRgba(fBackColor));
  QPainter p(&fHintBMP);
  p.setFont(font);
  p.setPen(QColor::fromRgba(fForeColor));
  if (fFrame) p.drawRect(QRectF(0.5, 0.5, fWidth - 1, fHeight - 1));
  for (int i = 0; i < fText.size(); ++i)
    p.drawText(QRectF(0, i * lineHeight + kTop, fWidth, lineHeight), Qt::AlignLeft | Qt::AlignTop,
               fText[i]);
  p.end();
  fValidBack = true;
}

void TStringListHint::Paint(QPainter& aCanvas) {
  // A box with nothing to say (a tool just chosen, its text and place not yet set) is not drawn:
  // it showed as an empty dark box in the chart's corner.
  if (!fVisible || JoinedText().trimmed().isEmpty()) return;
  const qreal dpr = aCanvas.device() ? aCanvas.device()->devicePixelRatioF() : 1;
  Layout(dpr);
  if (fHintBMP.isNull()) return;
  aCanvas.drawImage(QRectF(fPosition, QSizeF(fWidth, fHeight)), fHintBMP);
}
