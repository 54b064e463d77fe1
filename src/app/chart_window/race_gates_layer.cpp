#include "app/chart_window/race_gates_layer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "chart/ui/fmx_log_carta.h"

namespace {
constexpr double kNameGapPx = 4;
constexpr double kBuoyRadiusPx = 2.5;
constexpr int kNameFontPx = 12;
}  // namespace

TRaceGatesLayer::TRaceGatesLayer(TfmxLogCarta* aChart, QWidget* aPanel)
    : QWidget(aChart), fChart(aChart) {
  // A child of the chart: over it, and under the window's overlays (menu, console, bars).
  setObjectName("RaceGatesLayer");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  QFont f = font();
  f.setPixelSize(kNameFontPx);
  setFont(f);
  fReadout = new QLabel(aPanel);
  fReadout->setObjectName("labNextGate");
  fReadout->setStyleSheet("background: rgba(0, 0, 0, 150); color: #ffd700; padding: 2px 5px;");
  fReadout->hide();
}

void TRaceGatesLayer::Refresh() {
  if (RaceSource) fLast = RaceSource();
  fCourse.SetRace(fLast.raceKey);
  fCourse.SetGates(fLast.gates);
  UpdateReadout();
  update();
}

void TRaceGatesLayer::GateCrossed(int aGateID) {
  fCourse.GateCrossed(aGateID);
  UpdateReadout();
  update();
}

void TRaceGatesLayer::UpdateReadout() {
  const auto r = fLast.haveBoat ? fCourse.NextGateFrom(fLast.boat) : std::nullopt;
  if (!r) {
    fReadout->hide();
    return;
  }
  fReadout->setText(QString::fromStdString(NextGateText(*r)));
  PlaceReadout();
  fReadout->show();
  fReadout->raise();
}

void TRaceGatesLayer::PlaceReadout() {
  // By its top right corner: a longer text grows to the left, not off the chart.
  fReadout->adjustSize();
  fReadout->move(fReadoutRight - fReadout->width(), fReadoutTop);
}

void TRaceGatesLayer::Place(int aReadoutRight, int aReadoutTop) {
  setGeometry(fChart->rect());
  fReadoutRight = aReadoutRight;
  fReadoutTop = aReadoutTop;
  PlaceReadout();
  fReadout->raise();
}

std::vector<TRaceGatesLayer::TDrawnGate> TRaceGatesLayer::Layout() const {
  std::vector<TDrawnGate> out;
  const TGate* next = fCourse.NextGate();
  const QFontMetricsF fm(font());
  for (const TGate& g : fCourse.Gates()) {
    TDrawnGate d;
    const QPointF a = fChart->LatLonToScreen({g.fBuoy1.y, g.fBuoy1.x});
    const QPointF b = fChart->LatLonToScreen({g.fBuoy2.y, g.fBuoy2.x});
    const QPointF mid = (a + b) / 2;
    QPointF half = (b - a) / 2;
    const double len = std::hypot(half.x(), half.y()) * 2;
    if (len < kMinDrawnLengthPx) {
      // Along the gate's own direction; a gate of no length at all is drawn east-west.
      half = len > 1e-9 ? half * (kMinDrawnLengthPx / len) : QPointF(kMinDrawnLengthPx / 2, 0);
    }
    d.line = QLineF(mid - half, mid + half);
    d.name = QString::fromStdString(g.fName);
    if (g.fGateSeq > 0) d.name = QString::number(g.fGateSeq) + (d.name.isEmpty() ? "" : " ") + d.name;
    const double right = std::max(d.line.x1(), d.line.x2());
    const double top = std::min(d.line.y1(), d.line.y2());
    d.nameBox = QRectF(right + kNameGapPx, top - fm.height(), fm.horizontalAdvance(d.name),
                       fm.height());
    d.next = &g == next;
    out.push_back(d);
  }
  return out;
}

void TRaceGatesLayer::paintEvent(QPaintEvent*) {
  if (fCourse.Gates().empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const TDrawnGate& d : Layout()) {
    const QColor c = QColor::fromRgba(d.next ? kNextGateColor : kGateColor);
    p.setPen(QPen(c, d.next ? 3 : 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(d.line);
    p.setBrush(c);
    p.drawEllipse(d.line.p1(), kBuoyRadiusPx, kBuoyRadiusPx);
    p.drawEllipse(d.line.p2(), kBuoyRadiusPx, kBuoyRadiusPx);
    if (!d.name.isEmpty()) p.drawText(d.nameBox, Qt::AlignLeft | Qt::AlignVCenter, d.name);
  }
}
